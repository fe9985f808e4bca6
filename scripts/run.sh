#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) and starts it. QV_JOBS: the build's parallel jobs (one per
# core where unset).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${QV_SKIP_DEPS:-0}" != "1" ]; then bash scripts/install-deps.sh; fi

JOBS="${QV_JOBS:-$(nproc)}"
echo "Configuring and building the program in build/ (${JOBS} jobs)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "${JOBS}" --target quorvane

# The program is a window: without a display to show it on, Qt would abort. A platform chosen through
# QT_QPA_PLATFORM (vnc, offscreen) needs none.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Built but not started: the window needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set); run bash scripts/run.sh again from a terminal in your desktop session." >&2
    exit 1
fi

echo "Starting build/Quorvane.app/Contents/MacOS/quorvane"
exec build/Quorvane.app/Contents/MacOS/quorvane "$@"

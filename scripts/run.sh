#!/usr/bin/env bash
# Installs what is missing, builds the program (optimised) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${QV_SKIP_DEPS:-0}" != "1" ]; then bash scripts/install-deps.sh; fi

echo "Configuring and building the program in build/"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target quorvane

echo "Starting build/Quorvane.app/Contents/MacOS/quorvane"
exec build/Quorvane.app/Contents/MacOS/quorvane "$@"

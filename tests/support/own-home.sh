#!/bin/sh
# Runs a test program in a home of its own: HOME and the XDG base folders point into a fresh temporary folder,
# removed when the program ends, so that neither the program nor anything it starts (the window, Xvfb, openbox, a
# file chooser) reads or writes the files of the user who runs the tests. The system-wide folders are the system's
# own defaults, which are only read. The program runs in one locale, C.UTF-8, whatever the user's is: Qt writes dates
# in the words of the process's locale, and the tests that need another locale set it themselves.
# Usage: own-home.sh PROGRAM [ARGUMENT...]
set -u
home="$(mktemp -d "${TMPDIR:-/tmp}/qv-test-home.XXXXXXXX")" || exit 1
cleanup() { rm -rf "$home"; }
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_STATE_HOME="$home/.local/state"
export XDG_RUNTIME_DIR="$home/runtime"
export XDG_CONFIG_DIRS=/etc/xdg
export XDG_DATA_DIRS=/usr/local/share:/usr/share
export LC_ALL=C.UTF-8

"$@"

#!/bin/sh
# Checks that the tests keep out of the files of the user who runs them.
#  1. CTest starts every test through the launcher that gives it a home of its own.
#  2. The launcher does give it one: with HOME and every XDG folder pointing at folders that stand for the user's
#     (read-only; root may still write, so they are looked at afterwards), a program started through it that writes
#     into its HOME and each of its XDG folders leaves the user's empty, is shown none of them, and its home is
#     removed once it ends.
# Usage: check_own_home.sh BUILD_DIR LAUNCHER
set -eu
build="$1"
launcher="$2"
self="tests_keep_out_of_home"

guard="$(mktemp -d "${TMPDIR:-/tmp}/qv-guarded-home.XXXXXXXX")"
cleanup() {
  chmod -R u+w "$guard" 2>/dev/null || true
  rm -rf "$guard"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# A listing of the tests, written where the user's files are not.
ctest --test-dir "$build" --show-only=json-v1 >"$guard/tests.json"
status=0
python3 - "$guard/tests.json" "$launcher" "$self" <<'PY' || status=$?
import json, sys
listing, launcher, self = sys.argv[1:4]
outside = []
for test in json.load(open(listing))["tests"]:
    command = test.get("command") or []
    if test["name"] != self and (not command or command[0] != launcher):
        outside.append("%s: %s" % (test["name"], " ".join(command[:2])))
if outside:
    print("Tests started without a home of their own:\n  " + "\n  ".join(outside))
    sys.exit(1)
PY
rm "$guard/tests.json"

for folder in home config data cache state runtime; do mkdir "$guard/$folder"; done
chmod 0555 "$guard/home" "$guard/config" "$guard/data" "$guard/cache" "$guard/state"
chmod 0500 "$guard/runtime"

# The program writes into each folder it is given and tells what it was given, one per line, HOME first.
given="$(HOME="$guard/home" XDG_CONFIG_HOME="$guard/config" XDG_DATA_HOME="$guard/data" XDG_CACHE_HOME="$guard/cache" \
  XDG_STATE_HOME="$guard/state" XDG_RUNTIME_DIR="$guard/runtime" \
  XDG_CONFIG_DIRS="$guard/config" XDG_DATA_DIRS="$guard/data:/usr/local/share:/usr/share" \
  "$launcher" sh -c '
    for folder in "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"; do
      echo written >"$folder/written-by-a-test" || exit 1
      printf "%s\n" "$folder"
    done
    printf "%s\n" "$XDG_CONFIG_DIRS" "$XDG_DATA_DIRS" | tr ":" "\n"')" || {
  echo "A program started through $launcher could not write into the home it was given."
  status=1
}

written="$(find "$guard" -mindepth 2)"
if [ -n "$written" ]; then
  echo "A program started through $launcher wrote into the user's folders:"
  echo "$written"
  status=1
fi
shown="$(printf "%s\n" "$given" | grep -F "$guard" || true)"
if [ -n "$shown" ]; then
  echo "A program started through $launcher was given the user's folders:"
  echo "$shown"
  status=1
fi
home="$(printf "%s\n" "$given" | head -n 1)"
if [ -n "$home" ] && [ -e "$home" ]; then
  echo "$launcher left the home it gave behind: $home"
  status=1
fi
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
echo "Every test is started in a home of its own, and the user's HOME and XDG folders stayed empty."

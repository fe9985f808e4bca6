#!/bin/sh
# Checks that the tests keep out of the files of the user who runs them.
#  1. CTest starts every test through the launcher that gives it a home of its own.
#  2. The tests named, run through CTest with HOME and every XDG folder pointing at empty folders that they may not
#     touch (read-only; root may still write, so the folders are looked at afterwards), leave those folders empty.
# Usage: check_own_home.sh BUILD_DIR LAUNCHER TEST_REGEX
set -eu
build="$1"
launcher="$2"
tests="$3"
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

HOME="$guard/home" XDG_CONFIG_HOME="$guard/config" XDG_DATA_HOME="$guard/data" XDG_CACHE_HOME="$guard/cache" \
  XDG_STATE_HOME="$guard/state" XDG_RUNTIME_DIR="$guard/runtime" \
  XDG_CONFIG_DIRS="$guard/config" XDG_DATA_DIRS="$guard/data:/usr/local/share:/usr/share" \
  ctest --test-dir "$build" --no-tests=error --output-on-failure -j 2 -R "$tests" -E "^$self\$" || status=$?

written="$(find "$guard" -mindepth 2)"
if [ -n "$written" ]; then
  echo "The tests wrote into the user's folders:"
  echo "$written"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "The tests did not all keep to a home of their own, or failed with HOME and the XDG folders where they may not write."
  exit "$status"
fi
echo "HOME and the XDG folders stayed empty."

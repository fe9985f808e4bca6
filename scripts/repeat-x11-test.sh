#!/usr/bin/env bash
# Runs the X11 typing test (the real window on an X display of its own) again and again through CTest, and stops at
# the first failure. With --busy, every core also runs two busy loops for the whole time, as on a loaded machine.
# Usage: bash scripts/repeat-x11-test.sh [RUNS] [--busy]   (default 30 runs; build-test/ must be built)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=30
busy=0
for argument in "$@"; do
  case "$argument" in
    --busy) busy=1 ;;
    *[!0-9]* | "") echo "usage: $0 [RUNS] [--busy]" >&2; exit 2 ;;
    *) runs="$argument" ;;
  esac
done

loops=()
stop_loops() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${loops[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_loops EXIT
if [ "$busy" = 1 ]; then
  for _ in $(seq $((2 * $(nproc)))); do
    (while :; do :; done) &
    loops+=("$!")
  done
  echo "Two busy loops on each of $(nproc) cores."
fi

for run in $(seq "$runs"); do
  start=$SECONDS
  if ! (cd build-test && ctest -R '^quorvane_typeahead_x11_test$' --output-on-failure --no-tests=error >"../build-test/x11-test-run.log" 2>&1); then
    cat build-test/x11-test-run.log
    echo "Run $run of $runs FAILED ($((SECONDS - start)) s); its output is above and in build-test/x11-test-run.log."
    exit 1
  fi
  echo "Run $run of $runs passed ($((SECONDS - start)) s, load $(cut -d' ' -f1 /proc/loadavg))."
done
echo "All $runs runs passed."

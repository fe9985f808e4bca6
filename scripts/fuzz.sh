#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (with AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs one target, or all of them, for the given number of seconds each.
#
#   bash scripts/fuzz.sh [TARGET] [SECONDS]      TARGET: a name such as fuzz_hex_text, or "all" (the default)
#
# New corpus entries and crashing inputs go to fuzz-out/<target>/ (ignored by git); the seeds in
# tests/fuzz/corpus/<target>/ are read, never changed. With all targets, QV_FUZZ_JOBS (default 3) run at once.
# A crashing input replays without libFuzzer too: build-test/tests/fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGET="${1:-all}"
SECONDS_EACH="${2:-60}"
JOBS="${QV_FUZZ_JOBS:-3}"
BUILD=build-fuzz
OUT=fuzz-out

TARGETS=$(sed -n 's/^qv_add_fuzz_target(\(fuzz_[a-z_]*\) .*/\1/p' tests/fuzz/CMakeLists.txt)
if [ "$TARGET" != "all" ] && ! grep -qx "$TARGET" <<<"$TARGETS"; then
    echo "unknown target $TARGET; one of:" $TARGETS >&2
    exit 2
fi
[ "$TARGET" = "all" ] || TARGETS="$TARGET"

LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
echo "Configuring and building the fuzz targets in $BUILD/"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_FUZZ=ON \
    -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF "${LAUNCHER[@]}" >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" -j "${QV_BUILD_JOBS:-4}" --target $TARGETS

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

# Each run leaves its own verdict beside its log: the fuzzer's exit status in "status", and a "started" mark older
# than any input it saves. The verdict is read from those files, not from the shell's record of a background job,
# which is lost when its process id has been reused by the time it is asked for.
run_one() {
    local name=$1
    local status=0
    mkdir -p "$OUT/$name/corpus" "$OUT/$name/crashes"
    rm -f "$OUT/$name/status"
    touch "$OUT/$name/started"
    "$BUILD/tests/fuzz/$name" -max_total_time="$SECONDS_EACH" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$OUT/$name/crashes/" "$OUT/$name/corpus" "tests/fuzz/corpus/$name" >"$OUT/$name/log" 2>&1 \
        || status=$?
    echo "$status" >"$OUT/$name/status"
}

# Inputs this run saved in the target's crash folder; slow units are reported by libFuzzer but are no failure.
new_findings() {
    find "$OUT/$1/crashes" -type f -newer "$OUT/$1/started" ! -name 'slow-unit-*' | wc -l
}

echo "Fuzzing for ${SECONDS_EACH}s each: " $TARGETS
for name in $TARGETS; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
    run_one "$name" &
done
wait

failed=()
for name in $TARGETS; do
    log="$OUT/$name/log"
    status=$(cat "$OUT/$name/status" 2>/dev/null || echo "no status")
    findings=$(new_findings "$name")
    # A run that ended before its first report has neither line; that alone must not end the summary.
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -1 || true)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" 2>/dev/null | tail -1 || true)
    printf '%-28s %12s runs   %s\n' "$name" "${runs:-?}" "${cov:-no coverage line}"
    if [ "$status" != 0 ] || [ "$findings" -gt 0 ]; then
        echo "  $name: exit status $status, $findings new input(s) in $OUT/$name/crashes/" >&2
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "FINDINGS in: ${failed[*]} (inputs in $OUT/<target>/crashes/, output in $OUT/<target>/log)" >&2
    exit 1
fi
echo "No findings."

#!/usr/bin/env bash
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them through CTest. QV_JOBS: the build's
# parallel jobs and the tests run at once (one per core where unset).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${QV_SKIP_DEPS:-0}" != "1" ]; then bash scripts/install-deps.sh; fi

JOBS="${QV_JOBS:-$(nproc)}"
echo "Configuring and building the tests in build-test/ (sanitizers on, ${JOBS} jobs)"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BUILD_TESTS=ON
cmake --build build-test -j "${JOBS}"

echo "Running the tests"
cd build-test
ctest --output-on-failure --no-tests=error -j "${JOBS}"

#!/usr/bin/env bash
# Runs a test program with the sanitizers' settings. The leak checker's exit scan itself
# crashes now and then in programs that loaded the GL driver ("Tracer caught signal"), a
# fault of the sanitizer runtime after every test passed; such a run is repeated, so
# the leak scan is done again (at most three runs; then once without it) and a real failure
# still fails. A run whose cases were all skipped (a server half run alone, a missing driver
# feature) ends with status 77, which ctest reports as skipped.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

output=$(mktemp)
trap 'rm -f "$output"' EXIT

finish() {
    if [ "$1" -eq 0 ] && grep -q "^\[  PASSED  \] 0 tests" "$output" &&
        grep -q "^\[  SKIPPED \]" "$output"; then
        exit 77
    fi
    exit "$1"
}

for attempt in 1 2 3; do
    "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ] || ! grep -q "^Tracer caught signal" "$output" ||
        grep -q "^\[  FAILED  \]" "$output"; then
        finish "$status"
    fi
    echo "runTest.sh: the leak checker's exit scan crashed; running the program again"
done
# Every test passed in each run and only the leak scan could not be done: the program is
# run once more without it, so its own result decides.
echo "runTest.sh: the leak scan crashed in every run; running once more without it"
ASAN_OPTIONS=detect_leaks=0:strict_string_checks=1 "$@" 2>&1 | tee "$output"
finish "${PIPESTATUS[0]}"

#!/usr/bin/env bash
# fuzz/run.sh TARGET SECONDS [libFuzzer options...]: fuzzes one target for real.
#
# Builds TARGET (fuzz/<TARGET>Fuzz.cpp) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz, writes its seeds, and fuzzes for SECONDS with
# the corpus build/fuzz/corpus/TARGET (started from the seeds and fuzz/regressions/TARGET,
# kept between runs). Inputs that fail land in build/fuzz/artifacts/TARGET/; once fixed, each
# goes into fuzz/regressions/TARGET/, where the replay case of ./test.sh runs it from then on.
# FUZZ_LOG=1 shows the log of each input. Several targets may run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
    echo "usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]" >&2
    exit 2
fi
target="$1"
seconds="$2"
shift 2
if [ ! -f "fuzz/${target}Fuzz.cpp" ]; then
    echo "fuzz/run.sh: no target fuzz/${target}Fuzz.cpp" >&2
    exit 2
fi
source scripts/setup.sh
install_missing_packages
install_missing_packages "${FUZZ_PACKAGES[@]}"

tree=build/fuzz
# One configure at a time when several runs start together.
(
    flock 9
    if [ ! -f "$tree/build.ninja" ]; then
        configure_tree "$tree" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
            -DCMAKE_CXX_COMPILER=clang++ -DENV_SANITIZE=ON -DENV_FUZZ=ON -DENV_BENCHMARKS=OFF
    fi
) 9>build/.fuzz-configure.lock
cmake --build "$tree" --target "${target}Fuzz" fuzzReplay

work="$PWD/$tree"
corpus="$work/corpus/$target"
artifacts="$work/artifacts/$target"
seeds="$work/seeds/$target"
mkdir -p "$corpus" "$artifacts" "$seeds" "fuzz/regressions/$target"
"$work/fuzz/fuzzReplay" "$target" --write-seeds "$seeds"

export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
exec "$work/fuzz/${target}Fuzz" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" \
    "$corpus" "$seeds" "$PWD/fuzz/regressions/$target"

#!/usr/bin/env bash
# Runs every benchmark program of this folder on a release build and the same program in
# Lua 5.4 as pairs taken in turn (script, Lua, script, Lua, ...), so that both see the same
# load; prints the median processor time of each and the median of the pairs' ratios, and
# checks that both give the same result.
#
#   bench/scripts/run.sh [pairs] [program...]     (default: 5 pairs, every program)
#   bench/scripts/run.sh --instructions [program...]
#
# The second form counts machine instructions under callgrind instead: those of main() for
# the script, and those of a Lua run less an empty Lua run, with their ratio. Counts do not
# depend on the machine's load.
#
# BUILD names the build folder (default build/release, built here when missing). Lua and
# perf: source scripts/setup.sh && install_missing_packages "${BENCH_PACKAGES[@]}".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
build="${BUILD:-$top/build/release}"
mode=time
if [ "${1:-}" = "--instructions" ]; then
    mode=instructions
    shift
    pairs=0
else
    pairs="${1:-5}"
    shift || true
fi

if [ ! -x "$build/scriptRunner" ]; then
    (cd "$top" && source scripts/setup.sh &&
        configure_tree "$build" -DCMAKE_BUILD_TYPE=Release -DENV_SANITIZE=OFF -DENV_TESTS=OFF &&
        cmake --build "$build" --target scriptRunner -j3)
fi

programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
    for file in "$here"/*.cs; do
        programs+=("$(basename "$file" .cs)")
    done
fi

lua=""
if command -v lua5.4 >/dev/null 2>&1; then
    lua=lua5.4
fi

# Each prints "result<TAB>seconds": the processor time of main() alone.
runScript() {
    "$build/scriptRunner" "$here/$1.cs" | tail -n 1
}
runLua() {
    (cd "$here" && "$lua" -e "dofile('$1.lua') local t = os.clock() local r = main()
        io.write(tostring(r), '\t', string.format('%.6f', os.clock() - t), '\n')")
}

# median <numbers...>
median() {
    printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END {
        if (NR % 2) printf "%.6f", v[(NR + 1) / 2]; else printf "%.6f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The instructions counted in a callgrind output file (awk reads the listing to its end, so
# that the listing never meets a closed pipe).
instructionsIn() {
    callgrind_annotate "$1" 2>/dev/null |
        awk '/PROGRAM TOTALS/ && !found { gsub(",", "", $1); print $1; found = 1 }'
}

# Prints each program's instructions: the script's main() (Con::executeFunction, which runs
# it), Lua's run less an empty Lua run, their ratio, and whether the results agree.
countInstructions() {
    folder="$(mktemp -d)"
    trap 'rm -rf "$folder"' EXIT
    local luaEmpty=0
    if [ -n "$lua" ]; then
        valgrind --tool=callgrind --callgrind-out-file="$folder/empty.out" "$lua" -e "" \
            >/dev/null 2>&1
        luaEmpty="$(instructionsIn "$folder/empty.out")"
    fi
    printf "%-14s %15s %15s %8s\n" program script lua ratio
    local status=0
    for program in "${programs[@]}"; do
        local scriptResult luaResult scriptCount luaCount note=""
        scriptResult="$(cd "$here" && valgrind --tool=callgrind \
            --callgrind-out-file="$folder/$program.out" --toggle-collect='Con::executeFunction*' \
            "$build/scriptRunner" "$here/$program.cs" 2>/dev/null | tail -n 1 | cut -f1)"
        scriptCount="$(instructionsIn "$folder/$program.out")"
        if [ -z "$lua" ]; then
            printf "%-14s %15s %15s %8s\n" "$program" "$scriptCount" "-" "-"
            continue
        fi
        luaResult="$(cd "$here" && valgrind --tool=callgrind \
            --callgrind-out-file="$folder/$program.lua.out" "$lua" \
            -e "dofile('$program.lua') io.write(tostring(main()), '\n')" 2>/dev/null | tail -n 1)"
        luaCount=$(($(instructionsIn "$folder/$program.lua.out") - luaEmpty))
        if [ "$scriptResult" != "$luaResult" ]; then
            note="  results differ: $scriptResult / $luaResult"
            status=1
        fi
        printf "%-14s %15s %15s %8s%s\n" "$program" "$scriptCount" "$luaCount" \
            "$(awk -v a="$scriptCount" -v b="$luaCount" 'BEGIN { printf "%.2f", a / b }')" "$note"
    done
    return $status
}

if [ "$mode" = instructions ]; then
    countInstructions
    exit $?
fi

printf "%-14s %10s %10s %8s %14s\n" program script lua ratio "ratio range"
status=0
for program in "${programs[@]}"; do
    scriptTimes=() luaTimes=() ratios=() scriptResult="" luaResult=""
    for ((i = 0; i < pairs; i++)); do
        line="$(runScript "$program")"
        scriptResult="${line%%$'\t'*}"
        scriptTimes+=("${line##*$'\t'}")
        [ -n "$lua" ] || continue
        line="$(runLua "$program")"
        luaResult="${line%%$'\t'*}"
        luaTimes+=("${line##*$'\t'}")
        ratios+=("$(awk -v a="${scriptTimes[-1]}" -v b="${luaTimes[-1]}" 'BEGIN { printf "%.4f", a / b }')")
    done
    scriptMedian="$(median "${scriptTimes[@]}")"
    if [ -z "$lua" ]; then
        printf "%-14s %10.4f %10s %8s\n" "$program" "$scriptMedian" "-" "-"
        continue
    fi
    range="$(printf "%s\n" "${ratios[@]}" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }')"
    note=""
    if [ "$scriptResult" != "$luaResult" ]; then
        note="  results differ: $scriptResult / $luaResult"
        status=1
    fi
    printf "%-14s %10.4f %10.4f %8.2f %14s%s\n" "$program" "$scriptMedian" \
        "$(median "${luaTimes[@]}")" "$(median "${ratios[@]}")" "$range" "$note"
done
exit $status

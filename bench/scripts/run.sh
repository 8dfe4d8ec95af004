#!/usr/bin/env bash
# Runs every benchmark program of this folder on a release build and, where lua5.4 is
# installed, the same program in Lua 5.4; prints the processor time of each (the best of
# several runs) and the ratio to Lua, and checks that both give the same result.
#
#   bench/scripts/run.sh [runs] [program...]     (default: 3 runs, every program)
#
# BUILD names the build folder (default build/release, built here when missing). Lua and
# perf: source scripts/setup.sh && install_missing_packages "${BENCH_PACKAGES[@]}".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
top="$(cd "$here/../.." && pwd)"
build="${BUILD:-$top/build/release}"
runs="${1:-3}"
shift || true

if [ ! -x "$build/scriptRunner" ]; then
    (cd "$top" && source scripts/setup.sh &&
        configure_tree "$build" -DCMAKE_BUILD_TYPE=Release -DENV_SANITIZE=OFF -DENV_TESTS=OFF &&
        cmake --build "$build" --target scriptRunner -j4)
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

# best <command...>: runs the command $runs times; prints "result seconds" of the fastest.
best() {
    local fastest="" result="" line
    for ((i = 0; i < runs; i++)); do
        line="$("$@" | tail -n 1)"
        local value="${line%%$'\t'*}" seconds="${line##*$'\t'}"
        if [ -z "$fastest" ] || awk -v a="$seconds" -v b="$fastest" 'BEGIN { exit !(a < b) }'; then
            fastest="$seconds"
        fi
        result="$value"
    done
    echo "$result $fastest"
}

runLua() {
    (cd "$here" && "$lua" -e "dofile('$1.lua') local t = os.clock() local r = main()
        io.write(tostring(r), '\t', string.format('%.6f', os.clock() - t), '\n')")
}

printf "%-14s %10s %10s %8s\n" program script lua ratio
status=0
for program in "${programs[@]}"; do
    read -r scriptResult scriptSeconds < <(best "$build/scriptRunner" "$here/$program.cs")
    if [ -z "$lua" ]; then
        printf "%-14s %10s %10s %8s\n" "$program" "$scriptSeconds" "-" "-"
        continue
    fi
    read -r luaResult luaSeconds < <(best runLua "$program")
    ratio="$(awk -v a="$scriptSeconds" -v b="$luaSeconds" 'BEGIN { printf "%.2f", a / b }')"
    note=""
    if [ "$scriptResult" != "$luaResult" ]; then
        note="  results differ: $scriptResult / $luaResult"
        status=1
    fi
    printf "%-14s %10s %10s %8s%s\n" "$program" "$scriptSeconds" "$luaSeconds" "$ratio" "$note"
done
exit $status

#!/usr/bin/env python3
"""The link components of the engine libraries, read from the built archives.

A library needs another when one of its objects refers to a symbol that only the other
defines (weak definitions, the inline functions and templates every user compiles, do not
count). Libraries that need each other round a cycle form one component; each component of
more than one library is printed, with the needs between its members and a few symbols that
make each one (--symbols N). The program's library (--program, platformLinux by default)
starts every subsystem and implements the platform layer, so its own needs are left out, or
every library would stand in one component with it.

    scripts/linkComponents.py build/test [--symbols 3] [--program platformLinux]
"""
import argparse
import pathlib
import subprocess
import sys

STRONG = set("TDBRGSC")


def archives(build):
    found = {}
    for path in sorted(pathlib.Path(build, "engine").rglob("lib*.a")):
        found[path.name[3:-2]] = path
    return found


def symbols(archive):
    """(defined strongly, defined at all, referred to) of one archive."""
    strong, defined, undefined = set(), set(), set()
    out = subprocess.run(["nm", "-g", "--no-sort", str(archive)], capture_output=True,
                         text=True, check=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in "Uw":
            undefined.add(parts[1])
        elif len(parts) == 3:
            defined.add(parts[2])
            if parts[1] in STRONG:
                strong.add(parts[2])
    return strong, defined, undefined - defined


def needs(libraries):
    table = {name: symbols(path) for name, path in libraries.items()}
    provider = {}
    for name, (strong, _, _) in table.items():
        for symbol in strong:
            provider.setdefault(symbol, name)
    edges = {name: {} for name in table}
    for name, (_, _, undefined) in table.items():
        for symbol in undefined:
            to = provider.get(symbol)
            if to and to != name:
                edges[name].setdefault(to, []).append(symbol)
    return edges


def components(edges):
    """Tarjan's strongly connected components."""
    index, low, stack, on, result = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on.add(node)
        for to in edges[node]:
            if to not in index:
                visit(to)
                low[node] = min(low[node], low[to])
            elif to in on:
                low[node] = min(low[node], index[to])
        if low[node] == index[node]:
            part = []
            while True:
                top = stack.pop()
                on.discard(top)
                part.append(top)
                if top == node:
                    break
            result.append(sorted(part))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return result


def demangled(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return out.stdout.splitlines()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--symbols", type=int, default=0)
    parser.add_argument("--program", default="platformLinux")
    args = parser.parse_args()
    libraries = archives(args.build)
    if not libraries:
        sys.exit(f"linkComponents: no engine archives under {args.build}/engine")
    edges = needs(libraries)
    if args.program in edges:
        edges[args.program] = {}
    for part in components(edges):
        if len(part) < 2:
            continue
        print(f"component of {len(part)}: {' '.join(part)}")
        for name in part:
            for to in sorted(edges[name]):
                if to not in part:
                    continue
                used = sorted(edges[name][to])
                print(f"  {name} -> {to} ({len(used)} symbols)")
                for symbol in demangled(used[:args.symbols]):
                    print(f"      {symbol}")


if __name__ == "__main__":
    main()

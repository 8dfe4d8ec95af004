#!/usr/bin/env python3
"""The link components of the engine libraries, read from the built archives.

A library needs another when one of its objects refers to a symbol that only the other
defines (weak definitions, the inline functions and templates every user compiles, do not
count). Libraries that need each other round a cycle form one component; each component of
more than one library is printed, with the needs between its members and a few symbols that
make each one (--symbols N). The program's library (--program, platformLinux by default)
starts every subsystem and implements the platform layer, so its own needs are left out, or
every library would stand in one component with it.

With --check DOC the needs inside components are compared with the table DOC holds between
"<!-- link needs begin -->" and "<!-- link needs end -->" (rows "| from | to | ... |"): a need
the table does not list (a library joining a component, or a new need between members) is
printed and the program ends with status 1.

    scripts/linkComponents.py build/test [--symbols 3] [--program platformLinux] [--check DOC]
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


NEEDS_BEGIN = "<!-- link needs begin -->"
NEEDS_END = "<!-- link needs end -->"


def listed_needs(doc):
    """The (from, to) pairs of the needs table in the document."""
    text = pathlib.Path(doc).read_text()
    if NEEDS_BEGIN not in text or NEEDS_END not in text:
        sys.exit(f"linkComponents: no needs table between {NEEDS_BEGIN} and {NEEDS_END} in {doc}")
    table = text.split(NEEDS_BEGIN, 1)[1].split(NEEDS_END, 1)[0]
    pairs = set()
    for line in table.splitlines():
        cells = [cell.strip().strip("`") for cell in line.strip().strip("|").split("|")]
        if len(cells) < 2 or cells[0] in ("from", "") or set(cells[0]) <= set("-"):
            continue
        pairs.add((cells[0], cells[1]))
    return pairs


def unlisted_needs(edges, parts, listed):
    found = []
    for part in parts:
        for name in part:
            for to in sorted(edges[name]):
                if to in part and (name, to) not in listed:
                    found.append((name, to, sorted(edges[name][to])))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--symbols", type=int, default=0)
    parser.add_argument("--program", default="platformLinux")
    parser.add_argument("--check", metavar="DOC")
    args = parser.parse_args()
    libraries = archives(args.build)
    if not libraries:
        sys.exit(f"linkComponents: no engine archives under {args.build}/engine")
    edges = needs(libraries)
    if args.program in edges:
        edges[args.program] = {}
    parts = [part for part in components(edges) if len(part) > 1]
    for part in parts:
        print(f"component of {len(part)}: {' '.join(part)}")
        for name in part:
            for to in sorted(edges[name]):
                if to not in part:
                    continue
                used = sorted(edges[name][to])
                print(f"  {name} -> {to} ({len(used)} symbols)")
                for symbol in demangled(used[:args.symbols]):
                    print(f"      {symbol}")
    if args.check:
        unlisted = unlisted_needs(edges, parts, listed_needs(args.check))
        for name, to, used in unlisted:
            print(f"not in {args.check}: {name} -> {to}, for example")
            for symbol in demangled(used[:5]):
                print(f"      {symbol}")
        if unlisted:
            sys.exit(1)


if __name__ == "__main__":
    main()

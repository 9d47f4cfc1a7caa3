#!/usr/bin/env python3
"""Orders headers into chains for the header check.

A chain H1, H2, ... Hk is checked in one translation unit that includes each
in turn. Each header in it includes (directly or through others) the one
before it, so everything parsed before Hj is among what Hj includes itself:
Hj sees the same declarations as when it is compiled alone, and fails in the
chain exactly when it fails alone. A header with an #include after its first
line of code or under an #if, or that includes such a header, always stands
alone.

usage: header-chains.py <src folder> <header>...   (headers relative to it)
prints one chain per line: the headers, first to last.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"')


def read(src, h):
    """The project headers h includes; whether all its includes come first and unconditioned."""
    deps, chainable, depth, code = [], True, 0, False
    with open(os.path.join(src, h), encoding="utf-8", errors="replace") as f:
        text = re.sub(r"/\*.*?\*/", " ", f.read(), flags=re.S)
    for line in text.split("\n"):
        s = line.split("//")[0].strip()
        if not s:
            continue
        if re.match(r"#\s*if", s):
            depth += 1
        elif re.match(r"#\s*endif", s):
            depth -= 1
        if re.match(r"#\s*include", s):
            if depth > 0 or code:
                chainable = False
            m = INCLUDE.match(s)
            if m:
                for base in (os.path.dirname(h), ""):
                    cand = os.path.normpath(os.path.join(base, m.group(1)))
                    if os.path.isfile(os.path.join(src, cand)):
                        deps.append(cand)
                        break
        elif not s.startswith("#"):
            code = True
    return deps, chainable


def main():
    src, headers = sys.argv[1], sys.argv[2:]
    graph, closures = {}, {}

    def info(h):
        if h not in graph:
            graph[h] = read(src, h)
        return graph[h]

    def closure(h):
        if h not in closures:
            closures[h] = set()  # a cycle ends here
            c = {h}
            for d in info(h)[0]:
                c |= closure(d)
            closures[h] = c
        return closures[h]

    def chainable(h):
        return all(info(x)[1] for x in closure(h))

    chains = []
    for h in sorted(headers, key=lambda h: (len(closure(h)), h)):
        best = None
        if chainable(h):
            for c in chains:
                last = c[-1]
                if last != h and last in closure(h) and chainable(last) and (
                        best is None or len(closure(last)) > len(closure(best[-1]))):
                    best = c
        if best:
            best.append(h)
        else:
            chains.append([h])
    for c in chains:
        print(" ".join(c))


if __name__ == "__main__":
    main()

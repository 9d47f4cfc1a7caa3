#!/usr/bin/env python3
"""Times a Google Benchmark program of this tree against the same program built
at an earlier commit, alternating the two in one run, and prints per benchmark
the median of the per-round ratios ours / earlier.

  bench/against-commit.py <commit> MarkerDrag [--rounds 15] [--goal 1.05]

The earlier commit is checked out in a worktree beside this one (made once,
<worktree>-<commit> unless --tree names one) and only its bench target is built there (-j3). Counters
named allocations_per_* must be 0 in our runs. Exit status 1 when a goal is
missed.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.dirname(HERE)


def build(tree, target):
    build_dir = os.path.join(tree, "build")
    if not os.path.exists(os.path.join(build_dir, "build.ninja")):
        subprocess.run(["cmake", "-S", tree, "-B", build_dir, "-G", "Ninja", "-DBREV_BUILD_TESTS=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", build_dir, "-j3", target], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bench", target)


def earlier_tree(commit, path):
    sha = subprocess.run(["git", "-C", TREE, "rev-parse", "--short", commit], check=True,
                         capture_output=True, text=True).stdout.strip()
    path = path or TREE.rstrip("/") + "-" + sha
    if not os.path.exists(path):
        subprocess.run(["git", "-C", TREE, "worktree", "add", "--detach", path, sha], check=True,
                       stdout=subprocess.DEVNULL)
    return path


def run_once(program, min_time):
    out = subprocess.run([program, "--benchmark_format=json", f"--benchmark_min_time={min_time}"],
                         check=True, capture_output=True, text=True).stdout
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            runs[b["name"]] = b
    return runs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("commit")
    ap.add_argument("bench", help="file name in bench/ without .cpp, e.g. RenderCycle")
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--min-time", type=float, default=0.2)
    ap.add_argument("--goal", type=float, default=1.05)
    ap.add_argument("--tree", help="worktree of the earlier commit (made when missing)")
    args = ap.parse_args()

    target = "brev_bench_" + args.bench
    ours = build(TREE, target)
    theirs = build(earlier_tree(args.commit, args.tree), target)

    ratios, ours_t, theirs_t, allocs, units = {}, {}, {}, {}, {}
    for k in range(args.rounds):
        order = [(ours, True), (theirs, False)]
        if k & 1:
            order.reverse()
        got = {}
        for program, is_ours in order:
            got[is_ours] = run_once(program, args.min_time)
        for name, b in got[True].items():
            if name not in got[False]:
                continue
            a, e = b["real_time"], got[False][name]["real_time"]
            ratios.setdefault(name, []).append(a / e)
            ours_t.setdefault(name, []).append(a)
            theirs_t.setdefault(name, []).append(e)
            units[name] = b.get("time_unit", "ns")
            for key, value in b.items():
                if key.startswith("allocations_per_"):
                    allocs[name] = max(allocs.get(name, 0.0), float(value))

    load = os.getloadavg()
    print(f"{args.bench}: this tree against {args.commit}, {args.rounds} alternated rounds, "
          f"load {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    print(f"{'benchmark':<28} {'ours':>10} {'earlier':>10} {'ratio':>7} {'goal':>6}")
    missed = False
    for name, r in ratios.items():
        ratio = statistics.median(r)
        unit = units[name]
        bad = ratio > args.goal or allocs.get(name, 0.0) != 0.0
        missed |= bad
        print(f"{name:<28} {statistics.median(ours_t[name]):>8.1f}{unit} {statistics.median(theirs_t[name]):>8.1f}{unit}"
              f" {ratio:>7.3f} {args.goal:>6.2f} {'MISSED' if bad else 'met'}"
              + (f"  allocations {allocs[name]:g}" if name in allocs else ""))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())

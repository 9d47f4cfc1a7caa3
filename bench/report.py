#!/usr/bin/python3
"""Runs the benchmarks of bench/README.md's table and writes each row's
figures into its last column, with the cores it ran on and the load average
before and after: `make bench-report [ONLY=BatchRun,SafeSave]`.

A program's figures are its `RATIO <name> <value>` lines (PairedTiming.h's
printPair), else the numbers after "ratio" in its output (on its "median"
lines where it has any). Rows not run keep their figures."""

import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MEASURED = "measured (cores, load)"
# Programs run on several core counts (taskset to the last N cores).
CORE_COUNTS = {
    "BatchRun": [3, 7, 15],
    "BatchRunCompressed": [3, 7, 15],
    "EditorOpenCompressed": [3, 7, 15],
    "TimeStretchSheet": [3, 15],
    "DDPImageMD5": [3, 15],
}
# Not a benchmark.
SKIP = {"ResampleFileTool"}


def load():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def figures(output):
    ratios = re.findall(r"^RATIO (\S+) ([0-9.]+)$", output, re.M)
    if ratios:
        if len(ratios) == 1:
            return [ratios[0][1]]
        return ["%s %s" % (name.replace("_", " "), value) for name, value in ratios]
    lines = [l for l in output.splitlines() if re.search(r"\bratio\b", l)]
    # A program that prints each pair and then the median: the median.
    medians = [l for l in lines if "median" in l]
    found = []
    for line in medians or lines:
        found += re.findall(r"\bratio[^0-9\n]{0,3}([0-9]+\.[0-9]+)", line)
    return found[:6]


def run(binary, cores, timeout):
    total = os.cpu_count() or 1
    command = [binary]
    if cores and cores < total:
        command = ["taskset", "-c", "%d-%d" % (total - cores, total - 1)] + command
    before = load()
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=timeout,
                              env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        output, failed = done.stdout + done.stderr, done.returncode != 0
        status = "exit %d" % done.returncode
    except subprocess.TimeoutExpired:
        output, failed, status = "", True, "timed out after %d s" % timeout
    after = load()
    where = "%d cores, load %.1f-%.1f" % (cores or total, before, after)
    found = figures(output)
    if not found:
        return "not measured (%s; %s)" % (status if failed else "no ratio printed", where)
    # A program that misses its goal may end with a failing status: its figures stand.
    return "%s (%s%s)" % ("; ".join(found), where, "; " + status if failed else "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--only", default="", help="programs, separated by commas")
    parser.add_argument("--timeout", type=int, default=1800, help="seconds per run")
    parser.add_argument("--readme", default=os.path.join(HERE, "README.md"))
    args = parser.parse_args()
    only = {p for p in args.only.split(",") if p}
    with open(args.readme) as f:
        lines = f.read().split("\n")

    header = next(i for i, l in enumerate(lines) if l.startswith("| program |"))
    if not lines[header].rstrip().endswith("| %s |" % MEASURED):
        lines[header] = lines[header].rstrip() + " %s |" % MEASURED
        lines[header + 1] = lines[header + 1].rstrip() + "---|"
    columns = lines[header].count("|") - 1

    for i in range(header + 2, len(lines)):
        if not lines[i].startswith("| "):
            break
        cells = [c.strip() for c in lines[i].strip().strip("|").split(" | ")]
        cells += [""] * (columns - len(cells))
        program = cells[0].split()[0]
        if program in SKIP or (only and program not in only):
            continue
        binary = os.path.join(args.build, "bench", "brev_bench_" + program)
        if not os.access(binary, os.X_OK):
            print("%s: not built" % program, file=sys.stderr)
            continue
        runs = []
        for cores in CORE_COUNTS.get(program, [0]):
            print("%s %s: %s" % (time.strftime("%H:%M:%S"), program, "%d cores" % cores if cores else "all cores"),
                  file=sys.stderr, flush=True)
            runs.append(run(binary, cores, args.timeout))
        cells[columns - 1] = "; ".join(runs)
        lines[i] = "| " + " | ".join(cells) + " |"
        print("  " + cells[columns - 1], file=sys.stderr, flush=True)
        with open(args.readme, "w") as f:
            f.write("\n".join(lines))


if __name__ == "__main__":
    main()

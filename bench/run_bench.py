#!/usr/bin/env python3
"""Times t3dconv against cp on generated maps.

For each map, runs `cp MAP OUT` and `t3dconv MAP` alternately, and prints
the median wall time of each, their ratio, and t3dconv's peak resident
memory. Usage: run_bench.py BUILD_DIR [--quick] [--reps N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

# (name, shape, size): SIZE as make_map takes it, megabytes for realistic and
# longlines, thousands of actors, pairs or opening lines for the others
FULL = [
    ("realistic-100MB", "realistic", 100),
    ("realistic-400MB", "realistic", 400),
    ("pools-200k", "pools", 200),
    ("lightning-20k", "lightning", 20),
    ("unclosed-100k", "unclosed", 100),
    ("unclosedlamps-10k", "unclosedlamps", 100),
    ("unclosedlamps-20k", "unclosedlamps", 200),
    ("longlines-32MB", "longlines", 32),
]
QUICK = [
    ("realistic-1MB", "realistic", 1),
    ("pools-2k", "pools", 2),
    ("lightning-1k", "lightning", 1),
    ("unclosed-2k", "unclosed", 2),
    ("unclosedlamps-1k", "unclosedlamps", 10),
    ("longlines-1MB", "longlines", 1),
]


def run(argv):
    """Runs a command; returns (seconds, peak RSS in bytes)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed with status {proc.returncode}: {proc.stderr.read().decode()}")
    return elapsed, usage.ru_maxrss * 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--quick", action="store_true", help="tiny maps, one run: a smoke test")
    parser.add_argument("--reps", type=int, default=5)
    args = parser.parse_args()
    maps = QUICK if args.quick else FULL
    reps = 1 if args.quick else args.reps
    tool = os.path.join(args.build_dir, "t3dconv")
    make_map = os.path.join(args.build_dir, "bench", "make_map")
    data = os.path.join(args.build_dir, "bench-data")
    os.makedirs(data, exist_ok=True)

    print(f"{'map':18} {'MB':>7} {'cp s':>8} {'t3dconv s':>10} {'ratio':>6} {'peak MB':>8} {'peak/in':>8}")
    medians = {}
    for name, shape, size in maps:
        path = os.path.join(data, name + ".t3d")
        if not os.path.exists(path):
            subprocess.run([make_map, shape, str(size), "1", path], check=True)
        mb = os.path.getsize(path) / 1e6
        copy_out = os.path.join(data, name + ".copy")
        conv_out = os.path.join(data, name + "-Unreal.t3d")
        copies, converts, peaks = [], [], []
        for _ in range(reps):
            for out in (copy_out, conv_out):
                if os.path.exists(out):
                    os.unlink(out)
            copies.append(run(["cp", path, copy_out])[0])
            seconds, peak = run([tool, path])
            converts.append(seconds)
            peaks.append(peak)
        cp_s, tool_s = statistics.median(copies), statistics.median(converts)
        medians[name] = tool_s
        peak = max(peaks)
        print(f"{name:18} {mb:7.1f} {cp_s:8.3f} {tool_s:10.3f} {tool_s / cp_s:6.2f} "
              f"{peak / 1e6:8.1f} {peak / os.path.getsize(path):8.2f}")
        for out in (copy_out, conv_out):
            if os.path.exists(out):
                os.unlink(out)
    if "realistic-100MB" in medians and "realistic-400MB" in medians:
        print(f"scaling 100MB -> 400MB: {medians['realistic-400MB'] / medians['realistic-100MB']:.2f}x "
              f"time for 4x input")
    if "unclosedlamps-10k" in medians and "unclosedlamps-20k" in medians:
        print(f"scaling 10k -> 20k unclosed lamps: "
              f"{medians['unclosedlamps-20k'] / medians['unclosedlamps-10k']:.2f}x time for 2x input")


if __name__ == "__main__":
    main()

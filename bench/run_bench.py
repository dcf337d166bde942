#!/usr/bin/env python3
"""Times t3dconv against cp and a durable copy on generated maps.

For each map, runs in turn `cp MAP OUT`, `dd bs=1M conv=fsync` (a copy as
durable as t3dconv's output, which is synced before it replaces the old
one), `t3dconv MAP` and the dry run `t3dconv -n MAP`, and prints the median
wall time of the copies and the conversion, the conversion's ratio to each
copy, the dry run's CPU throughput (input bytes per CPU second, user and
system), and the peak resident memory against the input and against input
plus output. Usage: run_bench.py BUILD_DIR [--quick] [--reps N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

# (name, shape, size[, options]): SIZE as make_map takes it, megabytes for realistic,
# linked, longlines, emptylines and charlines, thousands of actors, pairs or
# opening lines (hundreds of lamps or blocks) for the others; the options
# go to every run of t3dconv (a summary, say)
FULL = [
    ("realistic-100MB", "realistic", 100),
    ("realistic-400MB", "realistic", 400),
    ("repeat-117MB", "repeat", 200),
    ("linked-120MB", "linked", 120),
    ("pools-200k", "pools", 200),
    ("lightning-20k", "lightning", 20),
    ("unclosed-100k", "unclosed", 100),
    ("unclosedlamps-10k", "unclosedlamps", 100),
    ("unclosedlamps-20k", "unclosedlamps", 200),
    ("unclosedmix-200k", "unclosedmix", 2000),
    ("longlines-32MB", "longlines", 32),
    ("emptylines-20MB", "emptylines", 20),
    ("emptylines-40MB", "emptylines", 40),
    ("charlines-40MB", "charlines", 40),
    ("packages-1M -s", "packages", 1000, ["-s"]),
]
QUICK = [
    ("realistic-1MB", "realistic", 1),
    ("repeat-1MB", "repeat", 2),
    ("linked-1MB", "linked", 1),
    ("pools-2k", "pools", 2),
    ("lightning-1k", "lightning", 1),
    ("unclosed-2k", "unclosed", 2),
    ("unclosedlamps-1k", "unclosedlamps", 10),
    ("unclosedmix-1k", "unclosedmix", 10),
    ("longlines-1MB", "longlines", 1),
    ("emptylines-1MB", "emptylines", 1),
    ("charlines-1MB", "charlines", 1),
    ("packages-10k -s", "packages", 10, ["-s"]),
]


def run(argv):
    """Runs a command; returns (seconds, peak RSS in bytes, CPU seconds)."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed with status {proc.returncode}: {proc.stderr.read().decode()}")
    return elapsed, usage.ru_maxrss * 1024, usage.ru_utime + usage.ru_stime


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

    print(f"{'map':18} {'MB':>7} {'cp s':>7} {'dd s':>7} {'t3dconv s':>9} {'/cp':>6} {'/dd':>5} "
          f"{'dry MB/s':>8} {'peak MB':>8} {'/in':>5} {'/in+out':>7}")
    medians = {}
    for name, shape, size, *rest in maps:
        options = rest[0] if rest else []
        path = os.path.join(data, name.split()[0] + ".t3d")
        if not os.path.exists(path):
            subprocess.run([make_map, shape, str(size), "1", path], check=True)
        in_bytes = os.path.getsize(path)
        copy_out = os.path.join(data, name.split()[0] + ".copy")
        conv_out = os.path.join(data, name.split()[0] + "-Unreal.t3d")
        copies, syncs, converts, dry_cpus, peaks = [], [], [], [], []
        out_bytes = 0
        for _ in range(reps):
            for out in (copy_out, conv_out):
                if os.path.exists(out):
                    os.unlink(out)
            copies.append(run(["cp", path, copy_out])[0])
            os.unlink(copy_out)
            syncs.append(run(["dd", f"if={path}", f"of={copy_out}", "bs=1M", "conv=fsync", "status=none"])[0])
            seconds, peak, _ = run([tool, *options, path])
            converts.append(seconds)
            peaks.append(peak)
            out_bytes = os.path.getsize(conv_out)
            _, peak, cpu = run([tool, "-n", *options, path])
            dry_cpus.append(cpu)
            peaks.append(peak)
        cp_s, dd_s, tool_s = statistics.median(copies), statistics.median(syncs), statistics.median(converts)
        dry_cpu = statistics.median(dry_cpus)
        medians[name] = tool_s
        peak = max(peaks)
        print(f"{name:18} {in_bytes / 1e6:7.1f} {cp_s:7.3f} {dd_s:7.3f} {tool_s:9.3f} {tool_s / cp_s:6.2f} "
              f"{tool_s / dd_s:5.2f} {in_bytes / 1e6 / max(dry_cpu, 1e-6):8.0f} {peak / 1e6:8.1f} "
              f"{peak / in_bytes:5.2f} {peak / (in_bytes + out_bytes):7.2f}")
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

#!/usr/bin/env python3
"""Measures the command line and prints every figure of the benchmarks with
its target: each as the median of the runs, with the lowest and highest
beside it. Called by bench/run.sh; exits 1 when a target is not met.

    report.py TREVALO OUT_DIR RUNS

OUT_DIR holds the benchmarks' CSV files (every repetition) and what
trevalo_bench_generate wrote.
"""
import csv
import glob
import json
import os
import statistics
import subprocess
import sys
import time

trevalo, out, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
failed = []


def spread(values, fmt="{:.2f}"):
    """median [lowest .. highest]"""
    return (fmt + " [" + fmt + " .. " + fmt + "]").format(
        statistics.median(values), min(values), max(values))


def verdict(ok, name):
    if not ok:
        failed.append(name)
    return "met" if ok else "NOT met"


# --- The benchmarks: every repetition's CPU time, in ns.
times = {}   # (family, arg) -> [ns per repetition, in the order run]
throughput = {}  # family -> [MB/s per repetition]
lines = {}   # (family, arg) -> lines (per component for the component lists)
scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
for path in sorted(glob.glob(os.path.join(out, "*.csv"))):
    with open(path, newline="") as f:
        text = f.read()
    # The CSV follows the console header lines; it starts at "name,".
    text = text[text.index("name,"):]
    for row in csv.DictReader(text.splitlines()):
        name = row["name"]
        if name.endswith(("_mean", "_median", "_stddev", "_cv")) or row.get("error_occurred") == "true":
            continue
        family, _, arg = name.partition("/")
        # A plain size (-N: a project of N modules), or named arguments.
        arg = (int(arg) if arg.lstrip("-").isdigit() else arg) if arg else 0
        key = (family, arg)
        times.setdefault(key, []).append(float(row["cpu_time"]) * scale[row["time_unit"]])
        if family.startswith("BM_Ovba") and row.get("bytes_per_second"):
            throughput.setdefault(family, []).append(float(row["bytes_per_second"]) / 1e6)
        if row.get("lines"):
            lines[key] = float(row["lines"])


def per_line(key):
    return [t / lines[key] for t in times[key]]


def ratios(a, b):
    """a / b, repetition by repetition."""
    n = min(len(a), len(b))
    return [a[i] / b[i] for i in range(n)]


print("CPU time per line (per component for the two component lists), in ns: median of")
print(f"{runs} runs [lowest .. highest]. 60k/1k divides the 60k-line figure by the 1k-line one")
print("(run by run); 200/3 the project of 200 modules by the project of 3 (about 68k and")
print("1k lines in modules of about 340 lines). Target for both: at most 1.3.")
print()
print("%-24s %9s %9s %9s %9s %9s  %-22s %-22s %s" % (
    "scenario", "1k", "10k", "60k", "3 mod.", "200 mod.", "60k/1k", "200/3", "linear"))
for family in sorted({k[0] for k in times}):
    if (family, 1000) not in lines or (family, 60000) not in lines:
        continue
    cells = []
    for arg in (1000, 10000, 60000, -3, -200):
        key = (family, arg)
        cells.append("%9.1f" % statistics.median(per_line(key)) if key in lines else "%9s" % "-")
    r = ratios(per_line((family, 60000)), per_line((family, 1000)))
    ok = statistics.median(r) <= 1.3
    many = "-"
    if (family, -3) in lines and (family, -200) in lines:
        r2 = ratios(per_line((family, -200)), per_line((family, -3)))
        many = spread(r2)
        ok = ok and statistics.median(r2) <= 1.3
    print("%-24s %s  %-22s %-22s %s" % (family, " ".join(cells), spread(r), many,
                                        verdict(ok, "linear cost of " + family)))

print()
for family, target in (("BM_FormatFactory", 3), ("BM_FormatAllOptions", 5)):
    a, b = (family, 60000), ("BM_ImportExport", 60000)
    if a in times and b in times:
        r = ratios(times[a], times[b])
        print("%-58s %s  (target <= %d: %s)" % (
            family[3:] + " / import and export, 60k lines, CPU:", spread(r), target,
            verdict(statistics.median(r) <= target, family + " against import and export")))

# Loading with the rendering against loading without it, run by run.
for (family, arg) in sorted(k for k in times if k[0] == "BM_LoadModule" and "render:0" in str(k[1])):
    on = (family, arg.replace("render:0", "render:1"))
    if on in times:
        r = ratios(times[on], times[(family, arg)])
        print("%-58s %s  (target <= 3: %s)" % (
            "load with rendering / without, %s:" % arg, spread(r),
            verdict(statistics.median(r) <= 3, "rendering cost, " + arg)))

for family in sorted(throughput):
    print("%-58s %s MB/s  (target >= 100: %s)" % (
        family[3:] + " on module text:", spread(throughput[family], "{:.0f}"),
        verdict(statistics.median(throughput[family]) >= 100, family)))

# --- The command line, wall time.
gen60k = os.path.join(out, "Gen60k.bas")
all_options = os.path.join(out, "all-options.ini")
factory = os.path.join(out, "factory.ini")


def run(args):
    """Wall time in seconds and peak resident memory in KB of one run."""
    start = time.perf_counter()
    p = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if p.returncode not in (0, 1):
        sys.exit("%s failed (%d): %s" % (" ".join(args), p.returncode, err))
    return elapsed, usage.ru_maxrss


peak = [run([trevalo, "format", "--settings", all_options, gen60k])[1] for _ in range(runs)]
size = os.path.getsize(gen60k)
limit_kb = (10 * size + 10 * 1024 * 1024) / 1024
print("%-58s %s KB  (target < %d KB: %s)" % (
    "peak memory, format with every option, 60k lines (%d bytes):" % size,
    spread(peak, "{:.0f}"), limit_kb,
    verdict(statistics.median(peak) < limit_kb, "peak memory")))

# Start-up: hyperfine runs the command without a shell, many times.
one = os.path.join(out, "One.bas")
startup_json = os.path.join(out, "startup.json")
subprocess.run(["hyperfine", "-N", "--warmup", "10", "--runs", str(max(50, runs)),
                "--export-json", startup_json, "--style", "none",
                "%s format --settings %s %s" % (trevalo, factory, one)],
               check=True, stdout=subprocess.DEVNULL)
with open(startup_json) as f:
    startup = [t * 1000 for t in json.load(f)["results"][0]["times"]]
print("%-58s %s ms  (target < 5 ms: %s)" % (
    "start-up, format of a one-line module (%d runs):" % len(startup),
    spread(startup), verdict(statistics.median(startup) < 5, "start-up")))

# Many files: -j 2 against -j 1 on 200 modules, run by run.
modules = sorted(glob.glob(os.path.join(out, "project200", "*.bas")))
help_text = subprocess.run([trevalo, "format", "--help"], capture_output=True, text=True).stdout
if " -j" in help_text or "--jobs" in help_text:
    r = []
    for _ in range(runs):
        t1 = run([trevalo, "format", "--settings", factory, "--check", "-j", "1"] + modules)[0]
        t2 = run([trevalo, "format", "--settings", factory, "--check", "-j", "2"] + modules)[0]
        r.append(t1 / t2)
    print("%-58s %s  (target >= 1.7: %s)" % (
        "format -j 1 / format -j 2, 200 modules, wall time:", spread(r),
        verdict(statistics.median(r) >= 1.7, "-j 2 against -j 1")))
else:
    print("%-58s %s" % ("format -j 1 / format -j 2, 200 modules:",
                        "not measured: this trevalo has no -j"))

print()
if failed:
    print("NOT met: " + "; ".join(failed) + ".")
else:
    print("Every target is met.")
sys.exit(1 if failed else 0)

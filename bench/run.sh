#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: prints the figures, the
# per-line cost at 60k lines against 1k lines for every scenario, the cost of
# a whole-file format against an import and export of the same module, the
# peak memory of `trevalo format` on the 60k-line module, and the throughput
# of the VBA storage's compression and decompression.
#
#   bench/run.sh [BUILD_DIR]      (default: build-bench in the source tree)
#
# BENCH_REPETITIONS (default 3) sets how often each benchmark runs; the
# median is taken.
set -euo pipefail

src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$src/build-bench}"
reps="${BENCH_REPETITIONS:-3}"

# What the build and the memory figure need, installed when missing.
need=()
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -x /usr/bin/time ] || need+=(time)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "installing ${need[*]}" >&2
    apt-get update -qq >/dev/null && apt-get install -y -qq "${need[@]}" >/dev/null
  else
    echo "missing packages: ${need[*]} (install them, then run again)" >&2
    exit 2
  fi
fi

# A new build folder leaves the tests out; an existing one keeps its choice.
tests=()
[ -f "$build/CMakeCache.txt" ] || tests=(-DTREVALO_TESTS=OFF)
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTREVALO_BENCH=ON "${tests[@]}" >/dev/null
cmake --build "$build" -j2 --target trevalo trevalo_bench_generate trevalo_bench_format \
  trevalo_bench_locator trevalo_bench_lists trevalo_bench_undo trevalo_bench_files \
  trevalo_bench_office trevalo_bench_render >/dev/null

out="$(mktemp -d "${TMPDIR:-/tmp}/trevalo-bench-results-XXXXXX")"
trap 'rm -rf "$out"' EXIT

for name in format locator lists undo files office render; do
  echo "== $name"
  "$build/bench/trevalo_bench_$name" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_out_format=csv \
    --benchmark_out="$out/$name.csv" | grep -v '_mean\|_stddev\|_cv' || true
done

# Peak memory of the command line on the 60k-line module, every option on.
"$build/bench/trevalo_bench_generate" "$src" "$out"
peak_kb="$(/usr/bin/time -v "$build/trevalo" format --settings "$out/all-options.ini" \
  "$out/Gen60k.bas" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}')"
file_bytes="$(stat -c %s "$out/Gen60k.bas")"

echo
echo "== Summary (medians of $reps runs, CPU time)"
cat "$out"/*.csv | awk -F, -v peak_kb="$peak_kb" -v file_bytes="$file_bytes" '
  function unq(s) { gsub(/"/, "", s); return s }
  # The header names the columns; user counters come last.
  /^name,/ { for (i = 1; i <= NF; i++) col[unq($i)] = i; next }
  {
    name = unq($1)
    if (name !~ /_median$/) next
    sub(/_median$/, "", name)
    n = split(name, part, "/")
    family = part[1]; arg = substr(name, length(part[1]) + 2)
    t = $col["cpu_time"]; unit = unq($col["time_unit"])
    scale = unit == "ms" ? 1e6 : unit == "us" ? 1e3 : unit == "s" ? 1e9 : 1
    ns = t * scale
    lines = $col["lines"]
    if (family ~ /^BM_Ovba/) mb_per_s[family] = $col["bytes_per_second"] / 1e6
    time_ns[family, arg] = ns
    if (lines > 0) per_line[family, arg] = ns / lines
    families[family] = 1
  }
  END {
    failed = 0
    print "CPU time per line (per component for the two component lists), in ns. 60k/1k"
    print "divides the 60k-line figure by the 1k-line one; 200/3 the project of 200 modules"
    print "by the project of 3 (about 68k and 1k lines in modules of about 340 lines)."
    printf "%-26s %9s %9s %9s %9s %9s %7s %7s  %s\n", "scenario", "1k", "10k", "60k", "3 mod.", "200 mod.", "60k/1k", "200/3", "target <= 1.3"
    for (f in families) order[++k] = f
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (order[j] < order[i]) { x = order[i]; order[i] = order[j]; order[j] = x }
    for (i = 1; i <= k; i++) {
      f = order[i]
      if (!((f, 1000) in per_line) || !((f, 60000) in per_line)) continue
      r = per_line[f, 60000] / per_line[f, 1000]
      ok = r <= 1.3
      small = (f, -3) in per_line ? sprintf("%9.1f", per_line[f, -3]) : sprintf("%9s", "-")
      many = (f, -200) in per_line ? sprintf("%9.1f", per_line[f, -200]) : sprintf("%9s", "-")
      rp = "      -"
      if (((f, -3) in per_line) && ((f, -200) in per_line)) {
        r2 = per_line[f, -200] / per_line[f, -3]
        rp = sprintf("%7.2f", r2)
        ok = ok && r2 <= 1.3
      }
      if (!ok) failed = 1
      printf "%-26s %9.1f %9.1f %9.1f %s %s %7.2f %s  %s\n", f, per_line[f, 1000], per_line[f, 10000], per_line[f, 60000], small, many, r, rp, ok ? "met" : "NOT met"
    }
    if (("BM_FormatAllOptions", 60000) in time_ns && ("BM_ImportExport", 60000) in time_ns) {
      r = time_ns["BM_FormatAllOptions", 60000] / time_ns["BM_ImportExport", 60000]
      printf "\nformat (every option) / import+export, 60k lines: %.1f  (target <= 20: %s)\n", r, r <= 20 ? "met" : "NOT met"
      if (r > 20) failed = 1
    }
    for (f in mb_per_s) {
      ok = mb_per_s[f] >= 100
      if (!ok) failed = 1
      printf "%s on module text: %.0f MB/s  (target >= 100 MB/s: %s)\n", f, mb_per_s[f], ok ? "met" : "NOT met"
    }
    limit_kb = (10 * file_bytes + 10 * 1024 * 1024) / 1024
    printf "peak memory of trevalo format, 60k lines (%d bytes), every option: %d KB  (target < %d KB: %s)\n", file_bytes, peak_kb, limit_kb, peak_kb < limit_kb ? "met" : "NOT met"
    if (peak_kb >= limit_kb) failed = 1
    # Loading with the rendering against loading without it.
    for (key in time_ns) {
      split(key, kp, SUBSEP)
      if (kp[1] != "BM_LoadModule" || kp[2] !~ /render:0/) continue
      on = kp[2]; sub(/render:0/, "render:1", on)
      if (!(("BM_LoadModule", on) in time_ns)) continue
      r = time_ns["BM_LoadModule", on] / time_ns[key]
      printf "load with rendering / without, %s: %.2f  (target <= 3: %s)\n", kp[2], r, r <= 3 ? "met" : "NOT met"
      if (r > 3) failed = 1
    }
    print failed ? "\nSome targets are NOT met." : "\nEvery target is met."
    exit failed
  }'

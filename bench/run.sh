#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them: prints the figures, the
# per-line cost at 60k lines against 1k lines for every scenario, the cost of
# a whole-file format against an import and export of the same module, the
# peak memory of `trevalo format` on the 60k-line module, its start-up time on
# a one-line module, `format -j 2` against `-j 1` on 200 modules, and the
# throughput of the VBA storage's compression and decompression. Every
# figure is the median of the runs with the lowest and highest beside it
# (bench/report.py), with its target.
#
#   bench/run.sh [BUILD_DIR]      (default: build-bench in the source tree)
#
# BENCH_REPETITIONS (default and least 5) sets how often each benchmark and
# each command runs. Run it on a quiet machine and not under nice: the
# figures are only as steady as the machine.
set -euo pipefail

src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$src/build-bench}"
reps="${BENCH_REPETITIONS:-5}"
[ "$reps" -ge 5 ] || reps=5

# What the build and the memory figure need, installed when missing.
need=()
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v python3 >/dev/null || need+=(python3)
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

echo "Machine: $(nproc) processors, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start;"
echo "nice $(nice). The machine may be shared: other work running shows as a wide spread."

# Repetitions run in random order among the benchmarks of one program, so a
# busy moment does not fall on one scenario only; the CSV keeps every one.
for name in format locator lists undo files office render; do
  echo "== $name"
  "$build/bench/trevalo_bench_$name" --benchmark_repetitions="$reps" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=true --benchmark_out_format=csv \
    --benchmark_out="$out/$name.csv" | grep -v '_mean\|_stddev\|_cv' || true
done

"$build/bench/trevalo_bench_generate" "$src" "$out"

echo
echo "== Summary"
status=0
python3 "$src/bench/report.py" "$build/trevalo" "$out" "$reps" || status=$?
echo "Load average $(cut -d' ' -f1-3 /proc/loadavg) at the end."
exit $status

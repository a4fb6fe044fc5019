#!/usr/bin/env bash
# Formats the same files with two trevalo programs and reports every output
# that differs: the bundled example, the benchmarks' generated modules (their
# folder as trevalo_bench_generate writes it) and the fuzz corpus, each with
# the factory settings and with every option on. For checking that a change
# meant to make formatting faster or smaller changes no result.
#
#   bench/compare_outputs.sh OLD_TREVALO NEW_TREVALO GENERATED_DIR
set -euo pipefail

old="$1" new="$2" gen="$3"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/trevalo-compare-XXXXXX")"
trap 'rm -rf "$work"' EXIT

files=("$src"/examples/Budget/*.bas "$src"/examples/Budget/*.cls "$src"/examples/Budget/*.frm
       "$gen"/Gen*.bas)
# A corpus file is four bytes of settings for the fuzz target, then the module.
mkdir "$work/corpus"
for f in "$src"/fuzz/corpus/*; do
  tail -c +5 "$f" > "$work/corpus/$(basename "$f")"
  files+=("$work/corpus/$(basename "$f")")
done

differ=0 same=0
for settings in "$gen/factory.ini" "$gen/all-options.ini"; do
  for f in "${files[@]}"; do
    a_status=0 b_status=0
    "$old" format --settings "$settings" "$f" > "$work/a" 2> "$work/a.err" || a_status=$?
    "$new" format --settings "$settings" "$f" > "$work/b" 2> "$work/b.err" || b_status=$?
    if [ $a_status != $b_status ] || ! cmp -s "$work/a" "$work/b" || ! cmp -s "$work/a.err" "$work/b.err"; then
      echo "DIFFERS: $f with $(basename "$settings")"
      differ=$((differ + 1))
    else
      same=$((same + 1))
    fi
  done
done
echo "$same the same, $differ different"
[ $differ = 0 ]

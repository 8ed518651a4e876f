#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (every object under
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one for a
# bounded time, all at once, from the seeds fuzz/make_seeds.py writes and
# the corpus earlier runs left in build/fuzz/corpus.
#
#   scripts/fuzz.sh                 60 s per target (the CI run)
#   scripts/fuzz.sh 1800            half an hour per target
#   QMV_FUZZ_TARGETS="fuzz_skew" scripts/fuzz.sh 600   only the targets named
#
# A single input that runs longer than QMV_FUZZ_INPUT_SECONDS (5) fails the
# run like a crash does, so that a path that has become slow shows. The
# inputs that fail are kept in build/fuzz/findings; rerun one with
# build/fuzz/bin/<target> <file>. Exits non-zero when any target finds
# something.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

seconds=${1:-60}
input_seconds=${QMV_FUZZ_INPUT_SECONDS:-5}
jobs=$(nproc)
tree=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQMV_FUZZ=ON \
  -DQMV_TESTS=OFF -DQMV_BENCH=OFF >/dev/null
cmake --build "$tree" -j "$jobs"

targets=${QMV_FUZZ_TARGETS:-$(find "$tree/bin" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x -printf '%f\n' | sort)}
python3 fuzz/make_seeds.py "$tree/seeds"
mkdir -p "$tree/findings" "$tree/logs"

pids=()
for t in $targets; do
  mkdir -p "$tree/corpus/$t"
  # Each target in a directory of its own: the export targets keep their
  # module directory (and its settings file) beside the program.
  "$tree/bin/$t" -max_total_time="$seconds" -timeout="$input_seconds" -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$tree/findings/$t-" \
    "$tree/corpus/$t" "$tree/seeds/$t" >"$tree/logs/$t.log" 2>&1 &
  pids+=("$!")
done

failed=0
i=0
for t in $targets; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "== $t found something:"
    grep -E 'ERROR|check failed|runtime error|Test unit written' "$tree/logs/$t.log" | head -20 || true
    echo "   log: $tree/logs/$t.log"
  fi
  # The last status line: inputs run, edges (cov) and features (ft) seen.
  last=$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE|INITED)' "$tree/logs/$t.log" | tail -1 || true)
  runs=$(grep -E 'stat::number_of_executed_units' "$tree/logs/$t.log" | awk '{print $2}' || true)
  cov=$(echo "$last" | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  echo "$t: ${runs:-?} runs, ${cov:-no status line}"
  i=$((i + 1))
done
exit $failed

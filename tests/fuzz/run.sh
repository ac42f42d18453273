#!/bin/sh
# Builds the fuzz targets with clang++ (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS seconds, starting
# from its seed corpus in corpus/<target>/.
#   tests/fuzz/run.sh SECONDS [BUILD_DIR]
# New inputs go to BUILD_DIR/fuzz-work/<target>/corpus, crashes to
# .../artifacts; the repository is never written. Exits non-zero when a
# target fails.
set -e
seconds=${1:?usage: run.sh SECONDS [BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build/fuzz}
mkdir -p "$build"
build=$(cd "$build" && pwd)
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found: fuzzing skipped"
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -DVORK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(cd "$here" && ls *_fuzz.cpp | sed 's/\.cpp$//')
cmake --build "$build" -j "$jobs" --target $targets
status=0
for t in $targets; do
  echo "$t: fuzzing for ${seconds} s..."
  work="$build/fuzz-work/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  # -close_fd_mask=3: the program's console and error lines are dropped;
  # libFuzzer and the sanitizers still report on the original stderr.
  if "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -len_control=0 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "$here/corpus/$t" >"$work/log.txt" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt")
    echo "$t: ${seconds} s, ${runs:-?} executions, no failure"
  else
    echo "$t: FAILED, see $work/log.txt and $work/artifacts/"
    tail -n 40 "$work/log.txt"
    status=1
  fi
done
exit $status

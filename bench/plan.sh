#!/bin/sh
# Times `vork --plan` (what vork-batch split asks of the program) and one
# serial vork run of a vork-bench working directory of STATIONS stations of
# YEARS years (default: 1000 and 300 stations x 100 years), for one build
# or, given OTHER_BUILD_DIR, two builds side by side. Each case runs REPEAT
# turns (default 5), the builds swapping places every turn; each turn runs
# the plan ten times, so a time is a median over turns of one plan. The two
# builds' plans must be identical. The machine's load is shown before and
# after each case.
#   bench/plan.sh [BUILD_DIR] [OTHER_BUILD_DIR] ["STATIONS ..."] [YEARS] [REPEAT]
set -eu
build=$(cd "${1:-build/release}" && pwd)
other=""
[ -z "${2:-}" ] || other=$(cd "$2" && pwd)
cases=${3:-1000 300}
years=${4:-100}
repeat=${5:-5}
now() { date +%s.%N; }
load() { cut -d' ' -f1 /proc/loadavg; }

dir=""
trap '[ -z "$dir" ] || rm -rf "$dir"' EXIT

plan() {  # BUILD: ten plans, one's time
  t0=$(now)
  for k in 1 2 3 4 5 6 7 8 9 10; do (cd "$dir" && "$1/vork" --plan >"$dir/plan.$2") </dev/null; done
  t1=$(now)
  echo "($t1 - $t0) / 10" | bc -l
}
serial() {  # BUILD
  find "$dir" -maxdepth 1 \( -name '*.OUT' -o -name '*.DLY' -o -name '*.ERR' \) -delete
  sync
  t0=$(now)
  (cd "$dir" && "$1/vork" </dev/null >/dev/null)
  t1=$(now)
  echo "$t1 - $t0" | bc
}
median() { sort -n | awk '{ a[NR] = $1 } END { printf "%.3f", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

for stations in $cases; do
  dir=$("$build/vork-bench" --stations "$stations" --years "$years" --repeat 1 --records 0 \
    --program /bin/true --keep | sed -n 's/^  kept //p')
  [ -d "$dir" ] || { echo "vork-bench kept no working directory" >&2; exit 1; }
  before=$(load)
  : >"$dir/times.a"
  : >"$dir/times.b"
  i=0
  while [ "$i" -lt "$repeat" ]; do
    i=$((i + 1))
    if [ -z "$other" ] || [ $((i % 2)) -eq 1 ]; then
      echo "$(plan "$build" a) $(serial "$build")" >>"$dir/times.a"
      [ -z "$other" ] || echo "$(plan "$other" b) $(serial "$other")" >>"$dir/times.b"
    else
      echo "$(plan "$other" b) $(serial "$other")" >>"$dir/times.b"
      echo "$(plan "$build" a) $(serial "$build")" >>"$dir/times.a"
    fi
  done
  line="$stations stations x $years years, $repeat turns: $build plan $(cut -d' ' -f1 "$dir/times.a" | median) s, run $(cut -d' ' -f2 "$dir/times.a" | median) s"
  if [ -n "$other" ]; then
    cmp -s "$dir/plan.a" "$dir/plan.b" || { echo "the two builds' plans differ" >&2; exit 1; }
    line="$line; $other plan $(cut -d' ' -f1 "$dir/times.b" | median) s, run $(cut -d' ' -f2 "$dir/times.b" | median) s"
  fi
  echo "$line (load $before -> $(load))"
  rm -rf "$dir"
  dir=""
done

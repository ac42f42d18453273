#!/bin/sh
# Times vork-export in every format against the vork run that made its
# daily files: STATIONS stations of YEARS years (default 20 x 1000), built by
# vork-bench with every leap year and a header record (the crop-model
# formats need both). The run and the exports take turns, ROUNDS times
# (default 3), so that a load on the machine falls on all of them; nc is
# timed compressing in the reading thread (--threads 1: one core, as the run
# and the other formats) and in vork-export's default threads. Prints each
# round's seconds, days per second of the wall clock and per second of
# processor time (user and system: what one core does, whatever else the
# machine runs), processor use (100 % is one core) and peak memory (GNU
# time's maximum resident set), then the medians.
#   bench/export.sh [BUILD_DIR] [STATIONS] [YEARS] [ROUNDS]
# Needs about 1.2 GB free under $TMPDIR (default /tmp) per 20 x 1000.
set -eu
build=$(cd "${1:-build/release}" && pwd)
stations=${2:-20}
years=${3:-1000}
rounds=${4:-3}
[ -x /usr/bin/time ] || { echo "needs GNU time (Debian: time)" >&2; exit 1; }

dir=$("$build/vork-bench" --stations "$stations" --years "$years" --repeat 1 --records 0 --program /bin/true --keep |
  sed -n 's/^  kept //p')
[ -d "$dir" ] || { echo "vork-bench kept no working directory" >&2; exit 1; }
trap 'rm -rf "$dir"' EXIT
# Every station from 1 January, leap years considered.
for f in "$dir"/*.SIT; do
  awk 'NR == 4 { $0 = substr($0, 1, 8) "   1   1" substr($0, 17, 12) "   0" substr($0, 33) } { print }' "$f" >"$f.new"
  mv "$f.new" "$f"
done

# Prints label|seconds|cpu|kB|cpu seconds lines as a table.
show() {
  awk -F'|' -v d="$days" \
    '{ printf "  %-22s %7.2f s  %5.2f M days/s  %5.2f M days/cpu s  %5s cpu  %6.1f MB peak\n", $1, $2, ($2 > 0 ? d / $2 / 1e6 : 0), ($5 > 0 ? d / $5 / 1e6 : 0), $3, $4 / 1024 }'
}

# Runs "$@" under GNU time; prints and keeps its figures.
measure() {
  label=$1
  shift
  /usr/bin/time -f '%e %M %P %U %S' -o "$dir/time.txt" "$@" >/dev/null
  read -r seconds kb cpu user system <"$dir/time.txt"
  echo "$label|$seconds|$cpu|$kb|$(echo "$user $system" | awk '{ print $1 + $2 }')" | tee -a "$dir/results.txt" | show
}

cd "$dir"
"$build/vork" >/dev/null
days=$(cat ./*.DLY | wc -l)
mkdir in
cp ./*.DLY in/
echo "$stations stations x $years years, $days days, $rounds rounds; load average: $(uptime | sed 's/.*load average: //')"
labels="vork run|export csv|export wth|export met|export nc --threads 1|export nc"
for round in $(seq "$rounds"); do
  echo "round $round:"
  measure "vork run" "$build/vork"
  for format in csv wth met "nc --threads 1" nc; do
    rm -rf out
    mkdir out
    # shellcheck disable=SC2086
    measure "export $format" "$build/vork-export" $format in -o out
  done
done
rm -rf out
echo "medians (load average now: $(uptime | sed 's/.*load average: //')):"
echo "$labels" | tr '|' '\n' | while read -r label; do
  grep -F "$label|" results.txt | grep "^$label|" | sort -t'|' -k2,2n | sed -n "$(((rounds + 1) / 2))p"
done | show

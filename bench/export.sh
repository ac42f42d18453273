#!/bin/sh
# Times vork-export in every format against the vork run that made its
# daily files: STATIONS stations of YEARS years (default 20 x 1000), built by
# vork-bench with every leap year and a header record (the crop-model
# formats need both), one core each. Prints days per second and peak memory
# (GNU time's maximum resident set) of the run and of each export.
#   bench/export.sh [BUILD_DIR] [STATIONS] [YEARS]
# Needs about 1.2 GB free under $TMPDIR (default /tmp) per 20 x 1000.
set -eu
build=$(cd "${1:-build/release}" && pwd)
stations=${2:-20}
years=${3:-1000}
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

# Runs "$@" under GNU time; prints seconds and peak kB, and the days per second.
measure() {
  label=$1
  shift
  /usr/bin/time -f '%e %M' -o "$dir/time.txt" "$@" >/dev/null
  read -r seconds kb <"$dir/time.txt"
  awk -v l="$label" -v s="$seconds" -v k="$kb" -v d="$days" \
    'BEGIN { printf "  %-12s %8.2f s  %6.2f million days/s  %7.1f MB peak\n", l, s, d / s / 1e6, k / 1024 }'
}

cd "$dir"
/usr/bin/time -f '%e %M' -o "$dir/time.txt" "$build/vork" >/dev/null
days=$(cat ./*.DLY | wc -l)
read -r seconds kb <"$dir/time.txt"
echo "$stations stations x $years years, $days days:"
awk -v s="$seconds" -v k="$kb" -v d="$days" \
  'BEGIN { printf "  %-12s %8.2f s  %6.2f million days/s  %7.1f MB peak\n", "vork run", s, d / s / 1e6, k / 1024 }'
mkdir in
mv ./*.DLY in/
for format in csv wth met nc; do
  rm -rf "out-$format"
  mkdir "out-$format"
  measure "export $format" "$build/vork-export" "$format" in -o "out-$format"
  rm -rf "out-$format"
done

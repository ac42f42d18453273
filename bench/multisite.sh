#!/bin/sh
# Times a multi-site run (vork-multisite) against the same stations run
# independently (vork): STATIONS stations of YEARS years (default 100 x
# 100), built by vork-bench, all set to one period (from 2001, nothing
# observed, leap years considered, seed cycles 1, 2, ...), with latent
# correlations exp(-d / 10) for stations d places apart in the run list
# (positive definite), every month and variable. The two take turns REPEAT
# times (default 5); the medians are compared.
#   bench/multisite.sh [BUILD_DIR] [STATIONS] [YEARS] [REPEAT]
set -eu
build=$(cd "${1:-build/release}" && pwd)
stations=${2:-100}
years=${3:-100}
repeat=${4:-5}
dir=$("$build/vork-bench" --stations "$stations" --years "$years" --repeat 1 --records 0 --program /bin/true --keep |
  sed -n 's/^  kept //p')
[ -d "$dir" ] || { echo "vork-bench kept no working directory" >&2; exit 1; }
trap 'rm -rf "$dir"' EXIT
cd "$dir"
k=0
for site in *.SIT; do
  k=$((k + 1))
  # Line 4 the control record; a sixth line (an observed file) goes.
  awk -v y="$years" -v c="$k" 'NR == 4 { printf "%4d%4d%4d%4d%4d%4d%4d%4d\n", y, 2001, 1, 1, 0, 0, c, 0; next }
       NR == 6 { next } { print }' "$site" > "$site.new"
  mv "$site.new" "$site"
done
awk 'BEGIN { FS = "[ ,]+" } $1 != "" && $2 != 0 { print $1 }' VORKRUN.DAT > names.txt
awk 'NR == FNR { name[++n] = $1; next } END {
  print "month,variable,station_a,station_b,latent"
  split("occurrence amount tmax tmin radiation", v, " ")
  for (m = 1; m <= 12; ++m) for (s = 1; s <= 5; ++s) for (a = 1; a <= n; ++a) for (b = a + 1; b <= n; ++b)
    printf "%d,%s,%s,%s,%.4f\n", m, v[s], name[a], name[b], exp(-(b - a) / 10)
}' names.txt names.txt > LATENT.csv
now() { date +%s.%N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
: > alone.txt
: > group.txt
for r in $(seq "$repeat"); do
  t0=$(now); "$build/vork" > /dev/null; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' >> alone.txt
  t0=$(now); "$build/vork-multisite" LATENT.csv > /dev/null; t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }' >> group.txt
done
a=$(median < alone.txt)
g=$(median < group.txt)
echo "stations $stations, years $years, $repeat turns (medians of wall time)"
echo "  independent (vork)            $a s"
echo "  multi-site (vork-multisite)   $g s"
echo "  ratio                         $(awk -v a="$a" -v g="$g" 'BEGIN { printf "%.2f", g / a }')"

#!/bin/sh
# Times vork-setup on a table of STATIONS stations (default 1000), each with
# its own 30-year observed record (1981-2010 of the bundled Heathrow series,
# one copy per station, so that no two calls share a file; the series has no
# wind speeds, so each station is calm), vork-stats run JOBS at a time
# (default: the cores). vork-stats dominates: about one calibration a station.
#   bench/setup.sh [BUILD_DIR] [STATIONS] [JOBS]
set -eu
build=$(cd "${1:-build/release}" && pwd)
stations=${2:-1000}
jobs=${3:-$(nproc)}
record=$(dirname "$0")/../../shared/data/heathrow-1979-2020.csv
[ -f "$record" ] || record=/work/shared/data/heathrow-1979-2020.csv
dir=$(mktemp -d "${TMPDIR:-/tmp}/vork-setup-bench-XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/records"
{ head -1 "$record"; grep -E ',(198[1-9]|199[0-9]|200[0-9]|2010)-' "$record"; } >"$dir/records/r.csv"
echo "name,latitude,longitude,elevation_m,record,calm" >"$dir/stations.csv"
i=1
while [ "$i" -le "$stations" ]; do
  cp "$dir/records/r.csv" "$dir/records/r$i.csv"
  lat=$(awk -v i="$i" 'BEGIN { printf "%.2f", 35 + (i % 200) * 0.1 }')
  lon=$(awk -v i="$i" 'BEGIN { printf "%.2f", -10 + (i % 300) * 0.1 }')
  echo "STATION $i,$lat,$lon,$((i % 900)),records/r$i.csv,yes" >>"$dir/stations.csv"
  i=$((i + 1))
done
start=$(date +%s.%N)
"$build/vork-setup" --jobs "$jobs" "$dir/stations.csv" "$dir/work" >"$dir/summary.txt"
end=$(date +%s.%N)
cat "$dir/summary.txt"
awk -v s="$start" -v e="$end" -v n="$stations" -v j="$jobs" \
  'BEGIN { printf "vork-setup: %d stations with 30-year records, %d jobs: %.1f s\n", n, j, e - s }'

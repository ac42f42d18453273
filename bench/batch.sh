#!/bin/sh
# Times vork-batch against one serial vork run of the same working
# directory: STATIONS stations of YEARS years (default 1000 x 100), built by
# vork-bench, on the local engine with JOBS processes (default: the cores).
#   bench/batch.sh [BUILD_DIR] [STATIONS] [YEARS] [JOBS]
# Needs about 13 GB free under $TMPDIR (default /tmp) for 1000 x 100.
set -eu
build=$(cd "${1:-build/release}" && pwd)
stations=${2:-1000}
years=${3:-100}
jobs=${4:-$(nproc)}
now() { date +%s.%N; }

dir=$("$build/vork-bench" --stations "$stations" --years "$years" --repeat 1 --records 0 --program /bin/true --keep |
  sed -n 's/^  kept //p')
[ -d "$dir" ] || { echo "vork-bench kept no working directory" >&2; exit 1; }
trap 'rm -rf "$dir"' EXIT
t0=$(now)
(cd "$dir" && "$build/vork" </dev/null >/dev/null)
t1=$(now)
# Only the inputs go into the shards.
find "$dir" -maxdepth 1 \( -name '*.OUT' -o -name '*.DLY' -o -name '*.ERR' \) -delete

"$build/vork-batch" split "$dir" "$dir/batch" --shards "$jobs" >/dev/null
t2=$(now)
"$build/vork-batch" run "$dir/batch" --jobs "$jobs" --vork "$build/vork" >/dev/null
t3=$(now)
"$build/vork-batch" gather "$dir/batch" "$dir/gathered" >/dev/null
t4=$(now)
awk -v s="$stations" -v y="$years" -v j="$jobs" -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v e="$t4" 'BEGIN {
  printf "%d stations x %d years, %d jobs\n", s, y, j
  printf "  serial vork:          %7.2f s\n", b - a
  printf "  vork-batch run:       %7.2f s  (speed-up %.1fx)\n", d - c, (b - a) / (d - c)
  printf "  vork-batch gather:    %7.2f s  (moves, hashes, manifest)\n", e - d }'

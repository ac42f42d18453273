#!/bin/sh
# Times vork-batch against one serial vork run of the same working
# directory: STATIONS stations of YEARS years (default 1000 x 100), built by
# vork-bench, on the local engine with JOBS processes (default: the cores).
# The serial run and the batch run take turns REPEAT times (default 3), so
# that a drift of the machine's speed hits both; the medians are compared.
# Each turn also runs the same shards by bare `xargs -P JOBS` (no markers,
# no hashing): what any tool could reach on the machine at that moment.
#   bench/batch.sh [BUILD_DIR] [STATIONS] [YEARS] [JOBS] [REPEAT]
# Needs about 6 GB free under $TMPDIR (default /tmp) for 1000 x 100.
set -eu
build=$(cd "${1:-build/release}" && pwd)
stations=${2:-1000}
years=${3:-100}
jobs=${4:-$(nproc)}
repeat=${5:-3}
now() { date +%s.%N; }
outputs() { d=$1; shift; find "$d" -maxdepth 1 \( -name '*.OUT' -o -name '*.DLY' -o -name '*.ERR' \) "$@"; }

dir=$("$build/vork-bench" --stations "$stations" --years "$years" --repeat 1 --records 0 --program /bin/true --keep |
  sed -n 's/^  kept //p')
[ -d "$dir" ] || { echo "vork-bench kept no working directory" >&2; exit 1; }
trap 'rm -rf "$dir"' EXIT
outputs "$dir" -delete
# Only the inputs go into the shards.
"$build/vork-batch" split "$dir" "$dir/batch" --shards "$jobs" >/dev/null

# Before each run every output goes, the other run's too, and is synced
# (both runs then write into memory the system has just freed), and the
# machine rests a few seconds: on a shared virtual machine a run that used
# every core for a second slows the next one down.
clean() {
  outputs "$dir" -delete
  rm -rf "$dir/gathered"
  for shard in "$dir"/batch/shard-*; do
    rm -f "$shard"/DONE.sha256 "$shard"/GATHERED "$shard"/*.OUT "$shard"/*.DLY "$shard"/*.ERR
  done
  sync
  sleep "${VORK_BENCH_REST:-5}"
}
times=""
i=0
while [ "$i" -lt "$repeat" ]; do
  i=$((i + 1))
  clean
  t0=$(now)
  (cd "$dir" && "$build/vork" </dev/null >/dev/null)
  t1=$(now)
  clean
  t2=$(now)
  "$build/vork-batch" run "$dir/batch" --jobs "$jobs" --vork "$build/vork" >/dev/null
  t3=$(now)
  clean
  t4=$(now)
  ls -d "$dir"/batch/shard-* |
    xargs -P "$jobs" -I{} sh -c 'cd "$1" && "$2" </dev/null >/dev/null' sh {} "$build/vork"
  t5=$(now)
  times="$times$t0 $t1 $t2 $t3 $t4 $t5
"
done
clean
"$build/vork-batch" run "$dir/batch" --jobs "$jobs" --vork "$build/vork" >/dev/null
g0=$(now)
"$build/vork-batch" gather "$dir/batch" "$dir/gathered" >/dev/null
g1=$(now)
printf '%s' "$times" | awk -v s="$stations" -v y="$years" -v j="$jobs" -v r="$repeat" \
                           -v g0="$g0" -v g1="$g1" '
  function median(a, n,   i, k, t) {
    for (i = 2; i <= n; i++) for (k = i; k > 1 && a[k - 1] > a[k]; k--) { t = a[k]; a[k] = a[k - 1]; a[k - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  { n++; ser[n] = $2 - $1; bat[n] = $4 - $3; xa[n] = $6 - $5; ratio[n] = ser[n] / bat[n]
    line = line sprintf("  %.2f/%.2f/%.2f", ser[n], bat[n], xa[n]) }
  END {
    printf "%d stations x %d years, %d jobs, %d turns (serial/batch/xargs s:%s)\n", s, y, j, r, line
    ms = median(ser, n); mb = median(bat, n); mx = median(xa, n)
    printf "  serial vork:          %7.2f s (median)\n", ms
    printf "  vork-batch run:       %7.2f s (median)  speed-up %.1fx (median of the turns %.1fx)\n", mb, ms / mb, median(ratio, n)
    printf "  bare xargs -P%-2d:      %7.2f s (median)  speed-up %.1fx (no markers: the bound)\n", j, mx, ms / mx
    printf "  vork-batch gather:    %7.2f s  (moves, hashes, manifest)\n", g1 - g0 }'

#!/bin/sh
# Times vork-batch end to end (split + run + gather into one directory)
# against its bound: the same shards run by bare `xargs -P JOBS` (no
# markers, no hashes) and a plain `mv` of their outputs into one directory,
# what any tool could reach on this machine at that moment. One serial vork
# run of the same working directory is timed too. Each case is STATIONS
# stations of YEARS years, built by vork-bench (default: two cases, 1000
# and 300 stations x 100 years); JOBS processes and shards (default: the
# cores). The three take turns REPEAT times (default 3; the batch and the
# bound swap places every turn), so that a drift of the machine's speed
# hits them all; the medians are compared. The processor time each takes
# (user + system, its processes' all together) is shown as well: it
# depends less on the load, and what the batch spends beyond the bound,
# divided by JOBS, is the least it can add to the bound's time. The last
# line sums up: the batch's speed as a fraction of the bound's, case by
# case, with the machine's load before and after.
#   bench/batch.sh [BUILD_DIR] ["STATIONS ..."] [YEARS] [JOBS] [REPEAT]
# Needs about 6 GB free under $TMPDIR (default /tmp) for 1000 x 100.
set -eu
build=$(cd "${1:-build/release}" && pwd)
cases=${2:-1000 300}
years=${3:-100}
jobs=${4:-$(nproc)}
repeat=${5:-3}
now() { date +%s.%N; }
load() { cut -d' ' -f1 /proc/loadavg; }
outputs() { d=$1; shift; find "$d" -maxdepth 1 \( -name '*.OUT' -o -name '*.DLY' -o -name '*.ERR' \) "$@"; }

dir=""
trap '[ -z "$dir" ] || rm -rf "$dir"' EXIT
load_before=$(load)
summary=""

# Before each run every output goes, the other runs' too, and is synced
# (each run then writes into memory the system has just freed), and the
# machine rests a few seconds: on a shared virtual machine a run that used
# every core for a second slows the next one down.
clean() {
  outputs "$work" -delete
  rm -rf "$dir/batch" "$dir/gathered" "$dir/bound-gathered"
  for shard in "$dir"/bound/shard-*; do outputs "$shard" -delete; done
  sync
  sleep "${VORK_BENCH_REST:-5}"
}
serial() {
  (cd "$work" && "$build/vork" </dev/null >/dev/null)
}
# The three steps' times go to $dir/steps (split run gather).
batch() {
  b0=$(now)
  "$build/vork-batch" split "$work" "$dir/batch" --shards "$jobs" >/dev/null
  b1=$(now)
  "$build/vork-batch" run "$dir/batch" --jobs "$jobs" --vork "$build/vork" >/dev/null
  b2=$(now)
  "$build/vork-batch" gather "$dir/batch" "$dir/gathered" >/dev/null
  b3=$(now)
  echo "$b1 - $b0; $b2 - $b1; $b3 - $b2" | bc | tr '\n' ' ' >"$dir/steps"
}
bound() {
  ls -d "$dir"/bound/shard-* |
    xargs -P "$jobs" -I{} sh -c 'cd "$1" && "$2" </dev/null >/dev/null' sh {} "$build/vork"
  mkdir "$dir/bound-gathered"
  for shard in "$dir"/bound/shard-*; do
    mv -t "$dir/bound-gathered" "$shard"/*.OUT "$shard"/*.DLY "$shard"/*.ERR
  done
}
# The processor time of the shell's finished children, from `times`.
children_cpu() { awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); print u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$1"; }
# The wall time of "$1" on stdout, its processor time into $dir/cpu.
timed() {
  times >"$dir/times0"
  t0=$(now); "$1"; t1=$(now)
  times >"$dir/times1"
  echo "$t1 - $t0" | bc
  echo "$(children_cpu "$dir/times1") - $(children_cpu "$dir/times0")" | bc >"$dir/cpu"
}

for stations in $cases; do
  dir=$("$build/vork-bench" --stations "$stations" --years "$years" --repeat 1 --records 0 --program /bin/true --keep |
    sed -n 's/^  kept //p')
  [ -d "$dir" ] || { echo "vork-bench kept no working directory" >&2; exit 1; }
  outputs "$dir" -delete
  work="$dir/work"
  mkdir "$work"
  find "$dir" -maxdepth 1 -type f -exec mv -t "$work" {} +
  # The bound's shards: those of one split.
  "$build/vork-batch" split "$work" "$dir/bound" --shards "$jobs" >/dev/null

  times=""
  i=0
  while [ "$i" -lt "$repeat" ]; do
    i=$((i + 1))
    clean
    ts=$(timed serial); cs=$(cat "$dir/cpu")
    if [ $((i % 2)) -eq 1 ]; then
      clean; tb=$(timed batch); cb=$(cat "$dir/cpu")
      clean; tx=$(timed bound); cx=$(cat "$dir/cpu")
    else
      clean; tx=$(timed bound); cx=$(cat "$dir/cpu")
      clean; tb=$(timed batch); cb=$(cat "$dir/cpu")
    fi
    times="$times$ts $tb $tx $(cat "$dir/steps") $cs $cb $cx
"
  done
  printf '%s' "$times" | awk -v s="$stations" -v y="$years" -v j="$jobs" -v r="$repeat" -v out="$dir/ratio" '
    function median(a, n,   i, k, t) {
      for (i = 2; i <= n; i++) for (k = i; k > 1 && a[k - 1] > a[k]; k--) { t = a[k]; a[k] = a[k - 1]; a[k - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    { n++; ser[n] = $1; bat[n] = $2; xa[n] = $3; ratio[n] = $3 / $2; sp[n] = $4; ru[n] = $5; ga[n] = $6
      cs[n] = $7; cb[n] = $8; cx[n] = $9
      line = line sprintf("  %.2f/%.2f/%.2f", $1, $2, $3) }
    END {
      printf "%d stations x %d years, %d jobs, %d turns (serial/batch/bound s:%s)\n", s, y, j, r, line
      ms = median(ser, n); mb = median(bat, n); mx = median(xa, n)
      printf "  serial vork:                     %7.2f s (median)\n", ms
      printf "  vork-batch split+run+gather:     %7.2f s (median)  speed-up %.1fx\n", mb, ms / mb
      printf "    split %.2f s, run %.2f s, gather %.2f s (medians)\n", median(sp, n), median(ru, n), median(ga, n)
      printf "  bound (xargs -P%-2d, then mv):     %7.2f s (median)  speed-up %.1fx\n", j, mx, ms / mx
      printf "  vork-batch / bound speed:        %7.2f (median of the turns %.2f)\n", mx / mb, median(ratio, n)
      mcb = median(cb, n); mcx = median(cx, n)
      printf "  processor time (user+system, medians): serial %.2f s, batch %.2f s, bound %.2f s;\n", median(cs, n), mcb, mcx
      printf "    the batch spends %.2f s more than the bound: at least %.2f s more on %d cores\n", mcb - mcx, (mcb - mcx) / j, j
      printf "%.2f\n", mx / mb > out }'
  # The gathered files of a batch run are those of a serial run, the run
  # date and time masked.
  clean
  batch
  serial
  /usr/bin/python3 - "$build/vork-batch" "$dir/gathered" "$work" <<'PY'
import importlib.machinery, importlib.util, os, sys
loader = importlib.machinery.SourceFileLoader("vork_batch", sys.argv[1])
spec = importlib.util.spec_from_loader("vork_batch", loader)
vb = importlib.util.module_from_spec(spec)
loader.exec_module(vb)
names = [n for n in os.listdir(sys.argv[2]) if n.endswith((".OUT", ".DLY", ".ERR"))]
serial = [n for n in os.listdir(sys.argv[3]) if n.endswith((".OUT", ".DLY", ".ERR"))]
if sorted(names) != sorted(serial):
    sys.exit("the batch run gathered other files than the serial run wrote")
for n in names:
    got, want = (open(os.path.join(d, n), "rb").read() for d in sys.argv[2:4])
    if vb.masked(got) != vb.masked(want):
        sys.exit(f"batch output {n} differs from the serial run's")
print(f"  {len(names)} gathered files equal to the serial run's (run date masked)")
PY
  ratio=$(cat "$dir/ratio")
  target=""
  [ "$stations" -ge 1000 ] && target=" (target 0.85)"
  [ "$stations" -lt 1000 ] && [ "$stations" -ge 300 ] && target=" (target 0.60)"
  summary="$summary, ${stations}x$years $ratio$target"
  rm -rf "$dir"
  dir=""
done
echo "summary: vork-batch / bound speed, $jobs jobs, load $load_before before, $(load) after:${summary#,}"

#!/bin/sh
# Installs the build into a scratch prefix and uses it as a new user would:
# every program answers --help and names the installed guide, and the
# installed examples run from a copy of them with nothing else at hand.
# usage: installed_tree.sh BUILD_DIR
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "installed_tree: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
doc=$prefix/share/doc/vork
for f in user-guide.md behaviour.md README.md img examples/run/VORKRUN.DAT \
         examples/data/seattle-weather-2012-2015.csv examples/multisite/LATENT.csv; do
  [ -e "$doc/$f" ] || fail "missing $doc/$f"
done

for p in vork vork-stats vork-setup vork-batch vork-multisite vork-export vork-plot; do
  "$prefix/bin/$p" --help >"$scratch/help" 2>&1 || fail "$p --help failed: $(head -c 300 "$scratch/help")"
done
for p in vork vork-stats vork-setup vork-batch vork-export vork-plot; do
  "$prefix/bin/$p" --help >"$scratch/help" 2>&1
  grep -q "$doc/user-guide.md" "$scratch/help" || fail "$p --help does not name $doc/user-guide.md"
done

# The examples, copied out of the install as the guide says, run there.
cp -R "$doc/examples" "$scratch/examples"
cd "$scratch/examples/run"
"$prefix/bin/vork" >/dev/null || fail "vork failed on the installed example"
for s in SEATTLE DRYPLAIN WETTROPIC; do
  [ -s "$s.DLY" ] && [ -s "$s.OUT" ] && [ -s "$s.ERR" ] || fail "the example run did not write $s"
done
"$prefix/bin/vork-export" csv -o csv . >/dev/null || fail "vork-export csv failed on the example run"
[ -s csv/SEATTLE.csv ] || fail "vork-export wrote no csv/SEATTLE.csv"
"$prefix/bin/vork-plot" --list-series --observed ../data/seattle-weather-2012-2015.csv \
  SEATTLE.OUT >"$scratch/series" 2>&1 || fail "vork-plot --list-series failed: $(head -c 300 "$scratch/series")"

# vork-batch from the install: vork beside it, its hashing helper in libexec.
cp -R "$doc/examples/run" "$scratch/batch-work"
"$prefix/bin/vork-batch" split "$scratch/batch-work" "$scratch/shards" --shards 2 >/dev/null &&
  "$prefix/bin/vork-batch" run "$scratch/shards" >/dev/null &&
  "$prefix/bin/vork-batch" gather "$scratch/shards" "$scratch/gathered" >/dev/null ||
  fail "vork-batch split, run or gather failed on the installed example"
cmp -s "$scratch/gathered/SEATTLE.ERR" SEATTLE.ERR || fail "vork-batch gathered another SEATTLE.ERR"
[ -x "$prefix/libexec/vork/vork-batch-hash" ] || fail "no vork-batch-hash in libexec/vork"
# Its compiled form is written under the prefix installed to, and a second
# install over it goes through.
ls "$prefix/bin/__pycache__/"vork-batch*.pyc >/dev/null 2>&1 || fail "no compiled vork-batch in $prefix/bin/__pycache__"
cmake --install "$build" --prefix "$prefix" >"$scratch/again" 2>&1 || fail "a second install failed: $(head -c 300 "$scratch/again")"
! grep -q Traceback "$scratch/again" || fail "the install printed a Python traceback"

cd "$scratch/examples/multisite"
"$prefix/bin/vork-multisite" LATENT.csv >/dev/null || fail "vork-multisite failed on the installed example"
"$prefix/bin/vork-stats" --multisite TABLE.csv --check . CHECK.csv >/dev/null 2>&1 ||
  fail "vork-stats --multisite --check failed on the installed example"
[ -s CHECK.csv ] || fail "no CHECK.csv"
echo "installed_tree: ok"

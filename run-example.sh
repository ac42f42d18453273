#!/bin/sh
# Builds the program (release build in build/release) and runs it on the
# example stations in a fresh copy of examples/run, under build/example-run.
set -e
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$jobs" --target vork
rm -rf build/example-run
mkdir -p build/example-run
cp examples/run/* build/example-run/
(cd build/example-run && ../release/vork </dev/null)
echo
echo "Output in $(pwd)/build/example-run:"
(cd build/example-run && ls *.OUT *.DLY *.ERR)

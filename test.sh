#!/bin/sh
# Builds and runs every test, in the release build and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then fuzzes the
# readers for a short bounded time.
set -e
cd "$(dirname "$0")"
tests/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
for config in release sanitize; do
  if [ "$config" = sanitize ]; then flags="-DVORK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo"; else flags="-DCMAKE_BUILD_TYPE=Release"; fi
  cmake -S . -B "build/$config" $flags >/dev/null
  cmake --build "build/$config" -j "$jobs"
  (cd "build/$config" && ctest --output-on-failure -j "$jobs")
done
# A short bounded fuzz run of every reader target (needs clang++).
if command -v clang++ >/dev/null 2>&1; then
  echo "fuzzing: building the fuzz targets in build/fuzz, then 20 s for each reader"
  tests/fuzz/run.sh 20 build/fuzz
else
  echo "clang++ not found: fuzz run skipped"
fi

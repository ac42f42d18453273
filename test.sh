#!/bin/sh
# Builds and runs every test, in the release build and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build.
set -e
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
for config in release sanitize; do
  if [ "$config" = sanitize ]; then flags="-DVORK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo"; else flags="-DCMAKE_BUILD_TYPE=Release"; fi
  cmake -S . -B "build/$config" $flags >/dev/null
  cmake --build "build/$config" -j "$jobs"
  (cd "build/$config" && ctest --output-on-failure -j "$jobs")
done

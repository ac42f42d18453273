#!/bin/sh
# Regenerates the pictures of the user guide, docs/img/, from the bundled
# example: builds and runs it, then draws the Seattle station.
set -e
cd "$(dirname "$0")/../.."
./run-example.sh >/dev/null
mkdir -p docs/img
cmake --build build/release --target vork-plot-data >/dev/null
build/release/vork-plot build/example-run/SEATTLE.OUT \
  --observed examples/data/seattle-weather-2012-2015.csv \
  --dly build/example-run/SEATTLE.DLY -o docs/img
ls docs/img

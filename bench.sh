#!/usr/bin/env bash
# Builds Release and runs the benchmarks: ./bench.sh [filter] (a Google Benchmark regular
# expression). Each benchmark runs our code and a peer on the same input in one run: another
# library, a plain baseline written in the benchmark, another path of the engine, or a memory
# budget; compare the two as a ratio.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/Release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=ON -DORV_TESTS=OFF >/dev/null
cmake --build build/Release -j "$(nproc)"
scripts/check-deps.sh build/Release
source scripts/gpu-env.sh
filter=${1:-}
# The frame benchmark opens windows: without a display it runs under Xvfb.
runner=()
if [ -z "${DISPLAY:-}" ]; then runner=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
for b in build/Release/bin/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if [ -n "$filter" ]; then "${runner[@]}" "$b" --benchmark_filter="$filter"; else "${runner[@]}" "$b"; fi
done

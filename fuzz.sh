#!/usr/bin/env bash
# ./fuzz.sh TARGET [SECONDS]: builds fuzz_TARGET with clang and libFuzzer (address and
# undefined-behaviour sanitizers) and runs it on a copy of its seed corpus.
set -euo pipefail
cd "$(dirname "$0")"
target=${1:?usage: ./fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build/Fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_FUZZ=ON -DORV_SANITIZE=ON -DORV_TESTS=OFF >/dev/null
cmake --build build/Fuzz -j "$(nproc)" --target "fuzz_$target"
scripts/check-deps.sh build/Fuzz
work=build/Fuzz/corpus/$target
mkdir -p "$work"
cp -n fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
# Input size cap per target. PNG: large outside seeds decode whole photographs and slow the run
# to a few dozen inputs a second; 16 KiB still holds every chunk kind, several IDAT chunks and
# interlaced images, and a small header can still claim a huge image.
options=()
case $target in
  png) options+=(-max_len=16384) ;;
esac
echo "new crashing inputs land in build/Fuzz/; copy them into fuzz/corpus/$target/ once fixed"
build/Fuzz/bin/fuzz_"$target" -max_total_time="$seconds" -artifact_prefix=build/Fuzz/ "${options[@]}" "$work"

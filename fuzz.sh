#!/usr/bin/env bash
# ./fuzz.sh TARGET [SECONDS]: builds fuzz_TARGET with clang and libFuzzer (address and
# undefined-behaviour sanitizers) and runs it on a copy of its seed corpus (scripts/fuzz-run.sh,
# which holds the run's settings).
set -euo pipefail
cd "$(dirname "$0")"
target=${1:?usage: ./fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build/Fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_FUZZ=ON -DORV_SANITIZE=ON -DORV_TESTS=OFF >/dev/null
cmake --build build/Fuzz -j "$(nproc)" --target "fuzz_$target"
scripts/check-deps.sh build/Fuzz
exec scripts/fuzz-run.sh build/Fuzz "$target" "$seconds"

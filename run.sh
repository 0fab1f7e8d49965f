#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the room viewer on a room of the demo game
# folder the build writes (arguments given to this script replace that room). With no display
# it runs under Xvfb for 30 frames and saves build/Release/demo-screenshot.png instead.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake -S . -B build/Release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
# Only the program and what it runs on (its tools build the resource pack beside it).
cmake --build build/Release -j "$(nproc)" --target roomviewer

bin=build/Release/bin
demo="$PWD/build/Release/demo-game"
if [ "$#" -eq 0 ]; then
  set -- "$demo/RainWorld_Data/StreamingAssets/world/ds-rooms/ds_a01_1.png" "-rwpath=$demo/"
fi
source scripts/gpu-env.sh
if [ -n "${DISPLAY:-}" ]; then
  exec "$bin/roomviewer" "$@"
fi
export ORV_HEADLESS=1
xvfb-run -a -s "-screen 0 1280x720x24" "$bin/roomviewer" "$@"

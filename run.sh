#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the room viewer:
#
#   ./run.sh [screen image] [options]
#
# With no arguments it opens room ds_a01 of the demo game folder the build writes; arguments
# replace both that room and its -rwpath, and relative paths in them count from the folder this
# script was called from. With a display the Vulkan loader picks the driver among those
# installed (the engine prefers a discrete GPU). With no display it runs on lavapipe under Xvfb
# for 30 frames and saves build/Release/demo-screenshot.png instead.
set -euo pipefail
caller=$PWD
project=$(cd "$(dirname "$0")" && pwd)
cd "$project"

scripts/install-deps.sh
cmake -S . -B build/Release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
# Only the program and what it runs on (its tools build the resource pack beside it).
cmake --build build/Release -j "$(nproc)" --target roomviewer

viewer=$project/build/Release/bin/roomviewer
demo=$project/build/Release/demo-game
if [ "$#" -eq 0 ]; then
  set -- "$demo/RainWorld_Data/StreamingAssets/world/ds-rooms/ds_a01_1.png" "-rwpath=$demo/"
fi
cd "$caller"
if [ -n "${DISPLAY:-}" ]; then
  exec "$viewer" "$@"
fi
source "$project/scripts/gpu-env.sh"
export ORV_HEADLESS=1
xvfb-run -a -s "-screen 0 1280x720x24" "$viewer" "$@"

#!/usr/bin/env bash
# scripts/fuzz-run.sh BUILD TARGET SECONDS: runs BUILD/bin/fuzz_TARGET, a libFuzzer program that
# ./fuzz.sh has built, for SECONDS on BUILD/corpus/TARGET/, a working copy of the seed corpus
# fuzz/corpus/TARGET/ that keeps what the runs find. New crashing inputs land in BUILD/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: scripts/fuzz-run.sh BUILD TARGET SECONDS}
target=${2:?usage: scripts/fuzz-run.sh BUILD TARGET SECONDS}
seconds=${3:?usage: scripts/fuzz-run.sh BUILD TARGET SECONDS}

work=$build/corpus/$target
mkdir -p "$work"
cp -n "$root"/fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true

# Refused inputs take the engine's error paths, and the fatal one shows the blocking error
# dialog when a display is there: never a dialog while fuzzing, whatever the desktop.
export ORV_HEADLESS=1
# An input still running after this many seconds is reported as a hang (libFuzzer's own
# default, 1200 s, would stall the run for 20 minutes). 25 s, as OSS-Fuzz uses: a reader takes
# milliseconds per input, so even a heavily loaded machine stays far below it.
options=(-timeout=25)
case $target in
  # PNG: large outside seeds decode whole photographs and slow the run to a few dozen inputs a
  # second; 16 KiB still holds every chunk kind, several IDAT chunks and interlaced images, and
  # a small header can still claim a huge image.
  png) options+=(-max_len=16384) ;;
  # Every refused bundle writes the fatal error's popup text to standard error. libFuzzer closes
  # the target's standard error but keeps its own output and the sanitizers' reports on a copy
  # (its -help text says the sanitizers' output closes too; clang 14's does not: a planted heap
  # overflow, UB and abort are all reported with this flag).
  shader_bundle) options+=(-close_fd_mask=2) ;;
esac
echo "new crashing inputs land in $build/; copy them into fuzz/corpus/$target/ once fixed"
exec "$build/bin/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$build/" "${options[@]}" "$work"

#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test under Xvfb on lavapipe, then the whole-program
# tests in the shipped Release build and the threaded suites under ThreadSanitizer. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/Debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON >/dev/null
cmake --build build/Debug -j "$jobs"

source scripts/gpu-env.sh
export ORV_HEADLESS=1
# Leak detection stays on (the default) except where a test program turns it off itself.
export ASAN_OPTIONS=abort_on_error=0:detect_odr_violation=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One X server for all the tests of a run. -noreset: by default Xvfb resets whenever its last
# client leaves, and a test that connects during the reset cannot open the display (with two
# test processes at a time that happens now and then).
xvfb=(xvfb-run -a -s "-screen 0 1280x720x24 -noreset")

status=0
scripts/check-layers.sh || status=$?
"${xvfb[@]}" ctest --test-dir build/Debug --output-on-failure -j "$jobs" || status=$?

# The shipped configuration (Release without sanitizers, as run.sh builds it): the whole-program
# runs, whose child processes start and end the engine as users do, so what only that build
# shows (exit-time crashes, uninitialised state) fails here too. It builds what those tests need
# and the programs, and a compiler warning fails it: some warnings come only from the optimiser,
# and a user's first ./run.sh should print none.
cmake -S . -B build/ReleaseTests -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_TESTS=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build/ReleaseTests -j "$jobs" --target test_runtime_gpu orv_resource_pack \
  roomviewer tilegame-program voxelgame-program
"${xvfb[@]}" ctest --test-dir build/ReleaseTests --output-on-failure -j "$jobs" -R '^EngineRun\.' --no-tests=error || status=$?

# ThreadSanitizer: only the suites labelled "threads".
cmake -S . -B build/Tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TSAN=ON >/dev/null
tsan_targets=$(cmake --build build/Tsan --target help | sed -n 's/^\(test_[a-z0-9_]*_threads\):.*/\1/p')
if [ -n "$tsan_targets" ]; then
  # shellcheck disable=SC2086
  cmake --build build/Tsan -j "$jobs" --target $tsan_targets
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build/Tsan --output-on-failure -j "$jobs" -L threads || status=$?
fi
# Every system header, library and program the builds used comes from a package that
# scripts/install-deps.sh installs, so a fresh machine passes too.
build_dirs=(build/Debug)
[ -d build/Tsan ] && build_dirs+=(build/Tsan)
[ -d build/ReleaseTests ] && build_dirs+=(build/ReleaseTests)
scripts/check-deps.sh "${build_dirs[@]}" || status=$?
exit $status

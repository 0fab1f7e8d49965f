#!/usr/bin/env bash
# The layer check on a small tree (tests/fixtures/layers): it names each upward include by file
# and line and fails, and lets same-layer, downward, commented-out and game-data (rwdata on
# core) includes through, so the tree without its planted includes passes.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=$root/scripts/check-layers.sh
fixture=$root/tests/fixtures/layers
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected='apps/roomviewer/rwdata/Room.cpp:2: includes apps/roomviewer/Viewer.h from a higher layer
gpu/Window.cpp:2: includes runtime/Input.h from a higher layer
scene/Camera.cpp:3: includes render/Texture.h from a higher layer'

# 1. The planted upward includes (one with odd spacing, one from rwdata), and nothing else.
if out=$("$check" "$fixture"); then
    fail "a tree with upward includes passed"
fi
reported=$(grep ': includes ' <<<"$out")
[ "$reported" = "$expected" ] || fail "reported:"$'\n'"$reported"$'\n'"expected:"$'\n'"$expected"

# 2. The same tree with those lines taken out passes, silently.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$fixture" "$work/tree"
while IFS=: read -r file line _; do
    sed -i "${line}d" "$work/tree/$file"
done <<<"$expected"
out=$("$check" "$work/tree") || fail "the tree without upward includes failed: $out"
[ -z "$out" ] || fail "a passing check printed: $out"

[ $failures -eq 0 ] && echo "check-layers tests passed"
exit $((failures > 0))

#!/usr/bin/env bash
# The dependency check on fixtures: its path-to-package mapping, and a verdict on a list that
# leaves out a package only recommended by a listed one (the fresh-machine failure it guards).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=$root/scripts/check-deps.sh
fixtures=$root/tests/fixtures/deps
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 1. Mapping, one row per fixture path.
while read -r path expected; do
    got=$("$check" --map "$path" | cut -f2)
    [ "$got" = "$expected" ] || fail "--map $path gave '$got', expected '$expected'"
done < <(grep -v '^#' "$fixtures/paths.txt")

# 2. Verdicts: GLFW's header needs X11 and XRandR, which libglfw3-dev only recommends.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' /usr/include/GLFW/glfw3.h /usr/include/X11/extensions/Xrandr.h /usr/include/stdio.h > "$work/files"

printf '%s\n' build-essential libglfw3-dev > "$work/short-list"
if out=$("$check" --files "$work/files" --packages "$work/short-list" 2>&1); then
    fail "a list without libxrandr-dev passed: $out"
else
    grep -q "Xrandr.h comes from package 'libxrandr-dev'" <<<"$out" || fail "the refusal does not name header and package: $out"
    grep -q "glfw3.h" <<<"$out" && fail "a listed package's header was refused: $out"
    grep -q "stdio.h" <<<"$out" && fail "a header pulled in through Depends was refused: $out"
fi

printf '%s\n' build-essential libglfw3-dev libxrandr-dev > "$work/full-list"
out=$("$check" --files "$work/files" --packages "$work/full-list" 2>&1) || fail "the complete list was refused: $out"

printf '%s\n' /nonexistent/orv/header.h > "$work/unowned"
"$check" --files "$work/unowned" --packages "$work/full-list" >/dev/null 2>&1 && fail "a file of no package passed"

# 3. The script's own list is what install-deps.sh installs.
grep -qx libxrandr-dev <<<"$("$root/scripts/install-deps.sh" --list)" || fail "install-deps.sh --list lacks libxrandr-dev"

[ $failures -eq 0 ] && echo "check-deps tests passed"
exit $((failures > 0))

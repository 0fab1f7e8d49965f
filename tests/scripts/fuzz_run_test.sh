#!/usr/bin/env bash
# The fuzz run's settings, checked on stand-in fuzz programs that write down their environment
# and arguments: on a desktop (DISPLAY set) the run is still headless, so a refused input never
# opens the blocking error dialog; every target has a per-input timeout far below libFuzzer's
# 20 minutes; the shader-bundle target's standard error is closed by libFuzzer (its popup text),
# no other target's; and the seed corpus is copied into the working corpus the run fuzzes.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
run=$root/scripts/fuzz-run.sh
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/bin"

# Runs the stand-in for TARGET through the script with a display and no headless setting, and
# prints what it recorded: "ORV_HEADLESS=<value>", then one argument a line.
Record() {
    local target=$1
    local fake=$work/build/bin/fuzz_$target
    printf '#!/usr/bin/env bash\necho "ORV_HEADLESS=${ORV_HEADLESS-unset}"\nprintf "%%s\\n" "$@"\n' > "$fake"
    chmod +x "$fake"
    env -u ORV_HEADLESS -u CI DISPLAY=:0 "$run" "$work/build" "$target" 7 | grep -v '^new crashing inputs'
}

# A "-name=value" argument's value, or nothing.
Flag() { sed -n "s/^-$2=//p" <<<"$1"; }

for target in shader_bundle tile_file png; do
    out=$(Record "$target") || fail "$target: the run failed"
    grep -qx 'ORV_HEADLESS=1' <<<"$out" || fail "$target: the run is not headless: $out"
    timeout=$(Flag "$out" timeout)
    [[ "$timeout" =~ ^[0-9]+$ ]] && [ "$timeout" -ge 1 ] && [ "$timeout" -le 60 ] ||
        fail "$target: per-input timeout '$timeout', expected 1 to 60 seconds"
    [ "$(Flag "$out" max_total_time)" = 7 ] || fail "$target: the run's length was not passed: $out"
    mask=$(Flag "$out" close_fd_mask)
    if [ "$target" = shader_bundle ]; then
        [ "$mask" = 2 ] || fail "shader_bundle: standard error is not closed (close_fd_mask '$mask')"
    else
        [ -z "$mask" ] || fail "$target: close_fd_mask=$mask closes what only shader_bundle needs closed"
    fi
    # The corpus folder comes last and holds the seeds.
    corpus=$(tail -n 1 <<<"$out")
    [ "$corpus" = "$work/build/corpus/$target" ] || fail "$target: fuzzes '$corpus'"
    for seed in "$root"/fuzz/corpus/"$target"/*; do
        cmp -s "$seed" "$corpus/$(basename "$seed")" || fail "$target: seed $(basename "$seed") not copied"
    done
done
[ "$(Flag "$(Record png)" max_len)" = 16384 ] || fail "png: the input size cap is gone"

[ $failures -eq 0 ] && echo "fuzz-run tests passed"
exit $((failures > 0))

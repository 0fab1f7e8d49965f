#!/usr/bin/env bash
# Fails on an #include that points up the layer table: a folder may include its own layer and
# the layers below it, never one above. One library per layer makes the linker refuse calls
# that run upward; this keeps the includes, which the linker cannot see, in line too.
#
#   scripts/check-layers.sh [ROOT]   check the source tree at ROOT (default: this repository);
#                                    prints file:line of each upward include, exits 1 if any
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

folders=()
for folder in core gpu scene physics render resources ui devtools runtime apps; do
    [ -d "$folder" ] && folders+=("$folder")
done
[ ${#folders[@]} -eq 0 ] && exit 0

# "file:line:text" of every quoted include, in a stable order.
includes=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inl' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${folders[@]}" | LC_ALL=C sort -t: -k1,1 -k2,2n || true)

awk '
# The layer table, lowest first; folders of one layer may include each other.
function layer(path) {
    if (path ~ /^apps\/roomviewer\/rwdata\//) return 0  # the game-data library sits on core alone
    if (path ~ /^core\//) return 0
    if (path ~ /^gpu\//) return 1
    if (path ~ /^(scene|physics)\//) return 2
    if (path ~ /^render\//) return 3
    if (path ~ /^(resources|ui|devtools)\//) return 4
    if (path ~ /^runtime\//) return 5
    if (path ~ /^apps\//) return 6
    return -1
}
NF {
    split($0, part, ":")
    file = part[1]; line = part[2]
    if (!match($0, /"[^"]*"/)) next
    target = substr($0, RSTART + 1, RLENGTH - 2)
    from = layer(file); to = layer(target)
    if (from >= 0 && to > from) {
        printf "%s:%s: includes %s from a higher layer\n", file, line, target
        ++found
    }
}
END {
    if (found) {
        printf "%d upward include(s); layers, lowest first: core <- gpu <- scene/physics <- render <- resources/ui/devtools <- runtime <- apps\n", found
        exit 1
    }
}' <<<"$includes"

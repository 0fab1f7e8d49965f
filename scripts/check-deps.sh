#!/usr/bin/env bash
# Fails when a build used a system file that a fresh machine would lack: every header the
# compiler read, every library the linker or the loader took and every program the scripts
# run must belong to a Debian package that scripts/install-deps.sh names, or that a named
# package pulls in through Depends/Pre-Depends (recursively; recommends do not count, since
# install-deps.sh installs without them). Essential packages are on every Debian machine.
#
#   scripts/check-deps.sh BUILD_DIR...         check what these build trees used
#   scripts/check-deps.sh --files LIST          check the absolute paths listed in LIST
#   scripts/check-deps.sh --map PATH...         print "PATH<TAB>PACKAGE" ("-": no package)
#   --packages LIST                             take the named packages from LIST (one a line)
#                                               instead of scripts/install-deps.sh --list
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# Programs the scripts and tests start by name.
programs=(cmake ninja xvfb-run Xvfb xauth xdotool zenity glslangValidator spirv-val spirv-cross clang)

# map_paths PATH...: "PATH<TAB>PACKAGE" per path. A path no package lists is retried as its
# real path and under the other half of the merged /usr (the loader reports /lib for files
# that dpkg may know as /usr/lib, and the other way round). Batched: two dpkg -S calls in all.
map_paths() {
    [ $# -eq 0 ] && return 0
    local tmp
    tmp=$(mktemp -d)
    printf '%s\n' "$@" > "$tmp/paths"
    owners < "$tmp/paths" > "$tmp/owned"
    # Candidates "PATH<TAB>ALTERNATE" for the paths dpkg did not know.
    awk -F'\t' 'FILENAME == ARGV[1] { owned[$1] = 1; next } !($1 in owned)' "$tmp/owned" "$tmp/paths" > "$tmp/unowned"
    paste "$tmp/unowned" <(xargs -r -d '\n' readlink -m -- < "$tmp/unowned") |
        awk -F'\t' '{
            if ($2 != $1) print $1 "\t" $2
            if ($1 ~ /^\/usr\/(lib|bin|sbin)\//) print $1 "\t" substr($1, 5)
            else if ($1 ~ /^\/(lib|lib64|bin|sbin)\//) print $1 "\t/usr" $1
        }' > "$tmp/alternates"
    cut -f2 "$tmp/alternates" | owners > "$tmp/alt-owned"
    awk -F'\t' '
        FILENAME == ARGV[1] { owner[$1] = $2; next }
        FILENAME == ARGV[2] { if (($2 in owner) && !($1 in owner)) owner[$1] = owner[$2]; next }
        { print $1 "\t" (($1 in owner) ? owner[$1] : "-") }
    ' <(cat "$tmp/owned" "$tmp/alt-owned") "$tmp/alternates" "$tmp/paths"
    rm -rf "$tmp"
}

# owners: paths on stdin; "PATH<TAB>PACKAGE" for each path some package lists (its first owner).
owners() {
    sort -u | xargs -r -d '\n' dpkg -S 2>/dev/null | awk '
        /^diversion / { next }
        {
            i = index($0, ": /")
            pkg = substr($0, 1, i - 1); sub(/,.*$/, "", pkg); sub(/:.*$/, "", pkg)
            print substr($0, i + 2) "\t" pkg
        }' || true
}

# allowed_packages LISTED...: the listed packages, everything they depend on, and the
# essential packages; one name a line. Read from dpkg's own database of installed packages,
# so it takes a fraction of a second.
allowed_packages() {
    dpkg-query -W -f '${Package}\t${Essential}\t${Depends}, ${Pre-Depends}\t${Provides}\n' |
        awk -F'\t' -v listed="$*" '
        function strip(s) { sub(/^ +/, "", s); sub(/ *\(.*$/, "", s); sub(/:.*$/, "", s); sub(/ +$/, "", s); return s }
        {
            deps[$1] = $3
            if ($2 == "yes") seed[$1] = 1
            n = split($4, prov, ",")
            for (i = 1; i <= n; i++) { v = strip(prov[i]); if (v != "") providers[v] = providers[v] " " $1 }
        }
        END {
            n = split(listed, l, " ")
            for (i = 1; i <= n; i++) seed[l[i]] = 1
            top = 0
            for (p in seed) stack[++top] = p
            while (top > 0) {
                p = stack[top--]
                if (p in seen) continue
                seen[p] = 1
                if (p in providers) { m = split(providers[p], pv, " "); for (j = 1; j <= m; j++) stack[++top] = pv[j] }
                m = split(deps[p], d, /[,|]/)
                for (j = 1; j <= m; j++) { q = strip(d[j]); if (q != "" && !(q in seen)) stack[++top] = q }
            }
            for (p in seen) print p
        }'
}

# used_files BUILD_DIR...: headers from ninja's dependency log, libraries from the link lines
# and from the loader's view of the built programs; absolute paths outside the checkouts and
# the build trees.
used_files() {
    local dir lib
    local -a skip=(-e "^$root/" -e '^/proc/')
    for dir in "$@"; do
        skip+=(-e "^$(cd "$dir" && pwd)/" -e "^$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$dir/CMakeCache.txt")/")
    done
    for dir in "$@"; do
        ninja -C "$dir" -t deps 2>/dev/null | awk '/^ +\//{print $1}'
        grep -ho 'LINK_LIBRARIES = .*' "$dir/build.ninja" | tr ' ' '\n' | grep -E '^/.*\.(a|so[.0-9]*)$' || true
        for lib in $(grep -ho 'LINK_LIBRARIES = .*' "$dir/build.ninja" | tr ' ' '\n' | sed -n 's/^-l\(.*\)/\1/p' | sort -u); do
            "${CXX:-c++}" -print-file-name="lib$lib.so"
        done
        find "$dir/bin" -maxdepth 1 -type f -perm -u+x -print0 2>/dev/null |
            xargs -0 -r ldd 2>/dev/null | awk '$2 == "=>" && $3 ~ /^\// {print $3}'
    done | grep '^/' | grep -v "${skip[@]}" | sort -u
}

listed_packages() { "$root/scripts/install-deps.sh" --list; }

mode=dirs
packages_file=""
args=()
while [ $# -gt 0 ]; do
    case "$1" in
        --map) mode=map ;;
        --files) mode=files ;;
        --packages) packages_file=$2; shift ;;
        *) args+=("$1") ;;
    esac
    shift
done

if [ "$mode" = map ]; then
    map_paths "${args[@]}"
    exit 0
fi

if [ -n "$packages_file" ]; then
    mapfile -t listed < <(grep -v -e '^#' -e '^$' "$packages_file")
else
    mapfile -t listed < <(listed_packages)
fi

files=()
if [ "$mode" = files ]; then
    mapfile -t files < <(grep '^/' "${args[0]}")
else
    [ ${#args[@]} -gt 0 ] || { echo "usage: scripts/check-deps.sh BUILD_DIR... | --files LIST | --map PATH..." >&2; exit 2; }
    mapfile -t files < <(used_files "${args[@]}")
    for prog in "${programs[@]}"; do
        path=$(command -v "$prog" 2>/dev/null) || { echo "check-deps: program '$prog' is not installed" >&2; exit 1; }
        files+=("$path")
    done
fi

declare -A allowed=()
while IFS= read -r p; do allowed[$p]=1; done < <(allowed_packages "${listed[@]}")

bad=0
while IFS=$'\t' read -r path pkg; do
    if [ "$pkg" = - ]; then
        echo "check-deps: $path belongs to no Debian package: a fresh machine will not have it" >&2
        bad=1
    elif [ -z "${allowed[$pkg]:-}" ]; then
        echo "check-deps: $path comes from package '$pkg', which scripts/install-deps.sh does not install" >&2
        bad=1
    fi
done < <(map_paths "${files[@]}")

if [ $bad -ne 0 ]; then
    echo "check-deps: add the packages above to scripts/install-deps.sh" >&2
    exit 1
fi
echo "check-deps: ${#files[@]} system files, all from packages scripts/install-deps.sh installs"

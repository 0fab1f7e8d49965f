#!/usr/bin/env python3
"""Fails on an #include that points up the layer table: a folder may include its own layer and
the layers below it, never one above. The linker keeps calls in line (one library per layer);
this keeps the includes, which the linker cannot see, in line too.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository; prints file:line of each
upward include and exits 1 when there is one)
"""
import pathlib
import re
import sys

# Lowest first. Folders on one line form one layer and may include each other.
LAYERS = [
    ["core"],
    ["gpu"],
    ["scene", "physics"],
    ["render"],
    ["resources", "ui", "devtools"],
    ["runtime"],
    ["apps"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
# rwdata, the game-data library, sits on core alone although it lives under apps/.
EXCEPTIONS = {"apps/roomviewer/rwdata": 0}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/([^"]*)"')


def rank_of_file(relative: pathlib.PurePosixPath) -> int | None:
    text = relative.as_posix()
    for prefix, rank in EXCEPTIONS.items():
        if text.startswith(prefix + "/"):
            return rank
    return RANK.get(relative.parts[0])


def rank_of_include(folder: str, rest: str) -> int | None:
    for prefix, rank in EXCEPTIONS.items():
        if f"{folder}/{rest}".startswith(prefix + "/"):
            return rank
    return RANK.get(folder)


def upward_includes(root: pathlib.Path):
    for folder in RANK:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
            own = rank_of_file(relative)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = rank_of_include(match.group(1), match.group(2))
                    if target is not None and target > own:
                        yield f"{relative}:{number}: includes {match.group(1)}/{match.group(2)} from a higher layer"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    found = list(upward_includes(root))
    for message in found:
        print(message)
    if found:
        print(f"{len(found)} upward include(s); layers, lowest first: " + " <- ".join("/".join(l) for l in LAYERS))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

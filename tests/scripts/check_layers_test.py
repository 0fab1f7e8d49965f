#!/usr/bin/env python3
"""The layer check on a small tree (tests/fixtures/layers): it names each upward include by file
and line, and lets same-layer, downward, commented-out and game-data (rwdata on core) includes
through. Run by ctest."""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
SCRIPT = SOURCE / "scripts" / "check-layers.py"
FIXTURE = SOURCE / "tests" / "fixtures" / "layers"


def check(root: pathlib.Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_names_every_upward_include_and_fails(self):
        result = check(FIXTURE)
        self.assertEqual(result.returncode, 1, result.stdout)
        reported = [line for line in result.stdout.splitlines() if ": includes " in line]
        self.assertEqual(sorted(reported), sorted([
            "gpu/Window.cpp:2: includes runtime/Input.h from a higher layer",          # planted
            "scene/Camera.cpp:3: includes render/Texture.h from a higher layer",       # odd spacing
            "apps/roomviewer/rwdata/Room.cpp:2: includes apps/roomviewer/Viewer.h from a higher layer",
        ]))

    def test_a_tree_without_upward_includes_passes(self):
        # The fixture minus its upward includes: copy it and drop the offending lines.
        with tempfile.TemporaryDirectory() as scratch:
            root = pathlib.Path(scratch) / "tree"
            shutil.copytree(FIXTURE, root)
            for line in check(FIXTURE).stdout.splitlines():
                if ": includes " not in line:
                    continue
                path, number = line.split(":")[:2]
                lines = (root / path).read_text().splitlines(keepends=True)
                del lines[int(number) - 1]
                (root / path).write_text("".join(lines))
            result = check(root)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main()

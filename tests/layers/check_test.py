#!/usr/bin/env python3
"""The layering check has teeth: on a small tree of its own, laid out as the project is and
checked with the project's floors, each include that breaks the order fails the check with the
file, the line and the folder it must not include; the includes the order allows pass.

usage: check_test.py CHECK [--allow FILE:FOLDER ...] FLOOR...
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv[1]
CHECK_ARGS = sys.argv[2:]

# A tree that keeps the order: each file includes only its own folder and lower floors (also
# through an include path, as the window's headers are found from the command line).
CLEAN = {
    "platform/Display.h": "#pragma once\n",
    "platform/fat/FatVolume.h": '#include "platform/Display.h"\n',
    "platform/kit/card/KitCard.h": '#include "platform/fat/FatVolume.h"\n',
    "platform/host/Sound.cpp": '#include "platform/kit/card/KitCard.h"\n#include <string>\n',
    "platform/host/fat/CardSlot.cpp": '#include "platform/host/Sound.h"\n',
    "platform/host/Sound.h": "#pragma once\n",
    "platform/device/main.cpp": '#include "app/Quernfold.h"\n',
    "ui/Popup.h": '#include "platform/Display.h"\n',
    "eeprom/HexEditor.cpp": '#include "ui/Popup.h"\n#include "gtest/gtest.h"\n',
    "browser/Browser.h": '#include "ui/Popup.h"\n',
    "app/Quernfold.h": '#include "browser/Browser.h"\n',
    "sim/core/SimHarness.h": '#include "app/Quernfold.h"\n#include "platform/host/Sound.h"\n',
    "sim/window/WindowRun.h": '#include "sim/core/SimHarness.h"\n',
    "sim/headless/SimMain.cpp": '#include "WindowRun.h"\n',
    "tools/card/main.cpp": '#include "platform/host/Sound.h"\n',
    "tests/host/ScriptTest.cpp": '#include "sim/core/SimHarness.h"\n#include "tools/card/x.h"\n',
    "tests/support/SimRun.h": "#pragma once\n",
    "build/generated.cpp": '#include "tests/support/SimRun.h"\n',  # a build folder: not checked
}

# (what is planted, the file and line the check must name, the folder it must say).
FAULTS = [
    ("the kit includes the simulator above it", "platform/host/Sound.cpp",
     '#include "platform/kit/card/KitCard.h"\n\n#include "sim/core/SimHarness.h"\n', 3,
     "platform/host must not include sim/core, a floor above its own"),
    ("the card layer includes the kits' shared folder", "platform/fat/FatVolume.h",
     '#include "platform/kit/card/KitCard.h"\n', 1,
     "platform/fat must not include platform/kit, a floor above its own"),
    ("a kit includes the other kit", "platform/host/fat/CardSlot.cpp",
     '// the slot\n#include "platform/device/Board.h"\n', 2,
     "platform/host must not include platform/device, a sibling on its own floor"),
    ("a subsystem includes its sibling", "eeprom/HexEditor.cpp",
     '#include "ui/Popup.h"\n#include "browser/Browser.h"\n', 2,
     "eeprom must not include browser, a sibling on its own floor"),
    ("a subsystem includes the application", "ui/Popup.h", '  #  include "app/Quernfold.h"\n', 1,
     "ui must not include app, a floor above its own"),
    ("the device includes the application outside its composition root",
     "platform/device/Lcd.cpp", '#include "app/Quernfold.h"\n', 1,
     "platform/device must not include app, a floor above its own"),
    ("the window includes the command line through its include path", "sim/window/WindowRun.h",
     '#include "SimMain.cpp"\n', 1, "sim/window must not include sim/headless"),
    ("the simulator's core includes a test", "sim/core/SimHarness.h",
     '#include "tests/support/SimRun.h"\n', 1, "sim/core must not include tests"),
]


def write_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        # Board.h and x.h exist for the includes that name them.
        write_tree(root, {"platform/device/Board.h": "", "tools/card/x.h": ""})
        done = subprocess.run([sys.executable, CHECK, root] + CHECK_ARGS, capture_output=True,
                              text=True)
        return done.returncode, done.stdout


class LayersCheck(unittest.TestCase):
    def test_a_tree_in_order_passes(self):
        code, out = run_check(CLEAN)
        self.assertEqual((code, out), (0, ""))

    def test_each_include_against_the_order_fails_naming_file_line_and_folder(self):
        for what, path, text, line, message in FAULTS:
            with self.subTest(what):
                code, out = run_check({**CLEAN, path: text})
                self.assertEqual(code, 1, out)
                self.assertEqual(len(out.splitlines()), 1, out)
                self.assertTrue(out.startswith(f"{path}:{line}: "), out)
                self.assertIn(message, out)

    def test_a_source_in_no_floor_fails(self):
        code, out = run_check({**CLEAN, "net/Socket.cpp": "\n"})
        self.assertEqual(code, 1)
        self.assertIn("net/Socket.cpp: in no folder of the floors", out)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

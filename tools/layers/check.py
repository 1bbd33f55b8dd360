#!/usr/bin/env python3
"""Checks that every C and C++ source of the tree includes only its own folder and the floors
below it.

usage: check.py ROOT [--allow FILE:FOLDER ...] FLOOR...

Each FLOOR is one or more folders (relative to ROOT, separated by blanks), lowest first, as
cmake/Folders.cmake lists them (QUERNFOLD_FLOORS). A file belongs to the listed folder that is
the longest prefix of its path (platform/host/fat/CardSlot.cpp to platform/host). It may include
files of its own folder and of the folders on lower floors; not a folder above its own, nor
another folder on its own floor (a sibling). --allow FILE:FOLDER lets that one file include that
folder all the same (cmake/Folders.cmake's QUERNFOLD_FLOOR_EXCEPTIONS).

An include "X" is the file X from ROOT, else X beside the including file, else the one file of
the tree whose path ends in /X (a folder on an include path: "WindowRun.h", "PopWriter.h").
Includes that name no file of the tree (and every <X>) are not the tree's and are not checked.
A source in no listed folder is an error too. Prints one line a fault, "FILE:LINE: ...", and
exits with 1 when there is any.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sources(root):
    """The tree's sources, relative to root: build folders, hidden folders and node_modules
    left out."""
    found = []
    for here, dirs, files in os.walk(root):
        top = here == root
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "node_modules" and
                         not (top and d.startswith("build")))
        rel = os.path.relpath(here, root)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                found.append(name if rel == "." else f"{rel}/{name}".replace(os.sep, "/"))
    return found


def resolve(root, path, target, by_suffix):
    if os.path.isfile(os.path.join(root, target)):
        return os.path.normpath(target).replace(os.sep, "/")
    beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
    if os.path.isfile(os.path.join(root, beside)):
        return beside.replace(os.sep, "/")
    matches = by_suffix.get(os.path.basename(target), [])
    matches = [m for m in matches if m == target or m.endswith("/" + target)]
    return matches[0] if len(matches) == 1 else None


def check(root, floors, allowed):
    level = {}
    for i, floor in enumerate(floors):
        for folder in floor.split():
            level[folder.strip("/")] = i

    def folder_of(path):
        best = None
        for folder in level:
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
                best = folder
        return best

    files = sources(root)
    by_suffix = {}
    for f in files:
        by_suffix.setdefault(os.path.basename(f), []).append(f)

    faults = []
    for path in files:
        own = folder_of(path)
        if own is None:
            faults.append(f"{path}: in no folder of the floors (cmake/Folders.cmake)")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(root, path, m.group(1), by_suffix)
            other = folder_of(target) if target else None
            if other is None or other == own or level[other] < level[own]:
                continue
            if (path, other) in allowed:
                continue
            where = "a floor above its own" if level[other] > level[own] else \
                "a sibling on its own floor"
            faults.append(f'{path}:{number}: includes "{m.group(1)}": {own} must not include '
                          f"{other}, {where} (cmake/Folders.cmake)")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root")
    parser.add_argument("floors", nargs="+", metavar="FLOOR")
    parser.add_argument("--allow", action="append", default=[], metavar="FILE:FOLDER")
    args = parser.parse_args()
    allowed = set()
    for entry in args.allow:
        file, _, folder = entry.partition(":")
        allowed.add((file, folder.strip("/")))
    faults = check(os.path.abspath(args.root), args.floors, allowed)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the floors of cmake/Folders.cmake",
              file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

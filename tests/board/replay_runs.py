#!/usr/bin/env python3
"""Plays the whole-program runs of the screen tests again on the board runner: each test named
is run once with QUERNFOLD_RECORD_RUNS set, which records every run of the program it makes
(its card, EEPROM and flash at power-on, its options, its key script and the screens it
captured; sim/core/RunRecorder.h); then every recorded run is played on quernfold-sim and
quernfold-board from those files, as same_screens.py plays the sample card's scenarios: each
capture equal to the recorded one and between the two, the same exit code, the same files
after the run and a card the run wrote clean by fsck.fat -n. A difference names the run (the
test's name), the capture and its frame, and both pictures.

The runs come from RUNS (runs.txt: a test program and a test a line), or, with
QUERNFOLD_BOARD_RUNS=every, from every test the gallery of screens (BUILD/screens) shows a
whole-program run of; RUNS also has the masks of the captures that show measured time and the
runs that end with a file open.

usage: replay_runs.py SIM BOARD BUILD WORK_DIR RUNS [TEST...]
"""
import collections
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import same_screens  # noqa: E402

# The options the board cannot play: the battery's reference input read as 0 is the
# simulator's own.
SIM_ONLY = ("--battery-reference-zero",)


def listed_runs(path, build):
    """The tests of RUNS by program, the masks ({(run, capture): [(x, y, w, h)]}) and the runs
    that end with a file open."""
    tests, masks, left_open = collections.defaultdict(list), {}, set()
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("mask|"):
            key, rects = same_screens.mask_line(line)
            masks[key] = rects
        elif line.startswith("open|"):
            left_open.add(line.split("|")[1])
        else:
            program, test = line.split()
            tests[os.path.join(build, program)].append(test)
    return tests, masks, left_open


def gallery_runs(build):
    """Every test whose part of the gallery shows a whole-program run, by program."""
    tests = collections.defaultdict(list)
    for part in sorted(glob.glob(os.path.join(build, "screens", "tests", "*", "part.txt"))):
        fields = [line.split("\t") for line in open(part).read().splitlines()]
        named = {f[0]: f[1] for f in fields if len(f) == 2}
        if any(f[0] == "shot" and f[4] == "program" for f in fields if len(f) == 7):
            tests[named["binary"]].append(named["test"])
    return tests


def record(tests, folder):
    """Runs the tests with the recorder on; the problems of the tests that failed."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    env = dict(os.environ, QUERNFOLD_RECORD_RUNS=folder)
    problems = []
    for program, names in sorted(tests.items()):
        done = subprocess.run([program, "--gtest_filter=" + ":".join(names)], env=env,
                              capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            problems.append(f"{os.path.basename(program)} fails where it records its runs:\n"
                            + done.stdout[-3000:])
    return problems


def replay_script(run):
    """The recorded script with each capture as NN.png (the record's NN.lcd) and, for a run the
    script's end ended, end.png."""
    lines, shot = [], 0
    for line in open(os.path.join(run, "run.script")).read().splitlines():
        words = line.split("#")[0].split()
        if words and words[0] in ("png", "lcd", "fb"):
            shot += 1
            lines.append(f"png @OUT@/{shot:02d}.png")
        else:
            lines.append(line)
    text = open(os.path.join(run, "result")).read()
    result = dict(line.split(" ", 1) for line in text.splitlines() if line)
    if result.get("outcome") == "script-end":
        lines.append("png @OUT@/end.png")
    return "\n".join(lines) + "\n"


def replay(run, masks, left_open, sim, board, work):
    name = os.path.basename(run)
    options = open(os.path.join(run, "options")).read().split()
    sim_only = [o for o in options if o in SIM_ONLY]
    if sim_only:
        return name, 0, None, f"not played on the board ({' '.join(sim_only)})"
    return (*same_screens.compare(name, replay_script(run), masks, sim, board, run, work, options,
                                  recorded=run, card_files=name not in left_open), None)


def main():
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    sim, board, build, work, listing = sys.argv[1:6]
    wanted = set(sys.argv[6:])
    tests, masks, left_open = listed_runs(listing, build)
    every = os.environ.get("QUERNFOLD_BOARD_RUNS") == "every"
    if every:
        tests = gallery_runs(build)
        if not tests:
            sys.exit(f"no gallery in {build}/screens: run the tests first")
    if wanted:
        tests = {p: [t for t in ts if t in wanted] for p, ts in tests.items()}
        tests = {p: ts for p, ts in tests.items() if ts}
    started = time.monotonic()
    recorded = os.path.join(work, "recorded")
    problems = record(tests, recorded)
    for p in problems:
        print(p)
    runs = sorted(os.path.join(recorded, r) for r in os.listdir(recorded))
    # A test whose runs start an entry of its own (one screen alone, as the program starts it)
    # records none; so do the recorder's own tests. The listed ones must each record a run.
    unrecorded = sorted(t for ts in tests.values() for t in ts
                        if not os.path.isdir(os.path.join(recorded, t.replace("/", "+"))))
    if unrecorded:
        print(f"{len(unrecorded)} tests recorded no run of the program's own entry: "
              f"{' '.join(unrecorded)}")
    failed, skipped, screens = bool(problems) or (bool(unrecorded) and not every), 0, 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        played = os.path.join(work, "played")
        futures = [pool.submit(replay, r, masks, left_open, sim, board, played) for r in runs]
        for future in futures:
            name, count, found, note = future.result()
            if note:
                skipped += 1
                print(f"{name}: {note}")
                continue
            screens += count
            print(f"{name}: {count} screens, {'differs' if found else 'same'}")
            for p in found:
                print(f"  {name}: {p}")
            failed = failed or bool(found)
    tested = sum(len(t) for t in tests.values())
    print(f"{len(runs)} runs of {tested} tests, {screens} screens, {skipped} not played on the "
          f"board, in {time.monotonic() - started:.0f} s")
    if not runs:
        print("no run was recorded")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

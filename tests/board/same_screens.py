#!/usr/bin/env python3
"""Plays whole-program key scripts on the simulator and on the board runner, each on a fresh
copy of the sample card, EEPROM and flash, and holds the two to the same result: every
captured screen equal pixel for pixel, the same exit code, and the EEPROM, flash and card
files equal byte for byte (a card's files by their names and bytes: the times a file is
stamped with come from each run's own clock), and a card the runs wrote clean by fsck.fat -n
(the program in the environment's FSCK_FAT, else fsck.fat on the path). A difference names
the scenario, the capture (and its frame) and both pictures. replay_runs.py plays the screen
tests' recorded runs with the same comparison.

usage: same_screens.py SIM BOARD SAMPLE_DIR WORK_DIR START_SH SCENARIOS [NAME...]
"""
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

WIDTH, HEIGHT = 220, 176
STATE_FILES = ("card.img", "eeprom.bin", "flash.bin")


def tour_script(start_sh):
    """The run command's headless tour, its pictures in $tour."""
    text = open(start_sh).read()
    m = re.search(r'cat > "\$tour/tour.script" <<SCRIPT\n(.*?)\nSCRIPT\n', text, re.S)
    if not m:
        sys.exit(f"no tour script found in {start_sh}")
    return m.group(1).replace("$tour/", "@OUT@/")


def keys_script(keys):
    """The keys with a picture after each wait of 5 frames or more and at the end."""
    lines, shot = [], 0
    for line in keys.split(";"):
        lines.append(line)
        m = re.fullmatch(r"wait (\d+)", line.strip())
        if m and int(m.group(1)) >= 5:
            shot += 1
            lines.append(f"png @OUT@/{shot:02d}-after-{len(lines)}.png")
    lines.append("png @OUT@/end.png")
    return "\n".join(lines) + "\n"


def mask_line(line):
    """A line mask|NAME|CAPTURE|x,y,w,h;...: ((NAME, CAPTURE), [(x, y, w, h), ...])."""
    _, name, capture, rects = line.split("|")
    return (name, capture), [tuple(int(v) for v in r.split(",")) for r in rects.split(";")]


def scenarios(path, start_sh):
    """The scenarios in order, and the masks: {(scenario, capture): [(x, y, w, h)]}."""
    out, masks = [], {}
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("mask|"):
            key, rects = mask_line(line)
            masks[key] = rects
            continue
        name, keys = line.split("|", 1)
        out.append((name, tour_script(start_sh) if name == "tour" else keys_script(keys)))
    return out, masks


def masked(picture, rects):
    """The RGB565 picture with the rectangles cleared."""
    data = bytearray(picture)
    for x0, y0, w, h in rects:
        for y in range(y0, min(y0 + h, HEIGHT)):
            start, end = 2 * (y * WIDTH + x0), 2 * (y * WIDTH + min(x0 + w, WIDTH))
            data[start:end] = bytes(end - start)
    return bytes(data)


def with_raw_captures(script):
    """Each png capture also as raw RGB565 (lcd), compared byte for byte."""
    out = []
    for line in script.splitlines():
        out.append(line)
        m = re.fullmatch(r"\s*png (\S+)\.png\s*", line)
        if m:
            out.append(f"lcd {m.group(1)}.lcd")
    return "\n".join(out) + "\n"


def frames_before(script, capture):
    """The frame a capture shows: the frames of input the script plays before it."""
    frames = 0
    for line in script.splitlines():
        words = line.split("#")[0].split()
        if not words:
            continue
        if words[0] in ("png", "lcd", "fb") and words[1].endswith(capture):
            return frames
        if words[0] == "wait":
            frames += int(words[1])
        elif words[0] == "press":
            frames += 2
        elif words[0] == "hold":
            frames += int(words[2])
    return frames


def copy_sparse(source, target):
    """A copy of the file whose runs of zeros stay holes (a card is mostly free space)."""
    chunk = 1 << 20
    with open(source, "rb") as src, open(target, "wb") as dst:
        while True:
            data = src.read(chunk)
            if not data:
                break
            if data.count(0) == len(data):
                dst.seek(len(data), os.SEEK_CUR)
            else:
                dst.write(data)
        dst.truncate()


def run_side(name, script, side, program, state_dir, work, options=()):
    """Plays the script on one program from copies of the state files of state_dir (those it
    has: a run without a card has no card.img), with the options (a file name among them is
    one of state_dir's)."""
    folder = os.path.join(work, name, side)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    args = [program]
    for f in STATE_FILES:
        if os.path.exists(os.path.join(state_dir, f)):
            copy_sparse(os.path.join(state_dir, f), os.path.join(folder, f))
            args += [f"--{f.split('.')[0]}", os.path.join(folder, f)]
    args += [os.path.join(state_dir, o) if os.path.exists(os.path.join(state_dir, o)) else o
             for o in options]
    text = with_raw_captures(script.replace("@OUT@", folder))
    script_path = os.path.join(folder, "run.script")
    open(script_path, "w").write(text)
    args += ["--script", script_path]
    if side == "sim":
        args.insert(1, "--headless")
    done = subprocess.run(args, capture_output=True, text=True, timeout=600)
    return folder, done


def first_difference(a, b):
    for i in range(0, min(len(a), len(b)), 2):
        if a[i:i + 2] != b[i:i + 2]:
            p = i // 2
            count = sum(1 for j in range(0, len(a), 2) if a[j:j + 2] != b[j:j + 2])
            return f"{count} pixels differ, the first at ({p % WIDTH}, {p // WIDTH})"
    return "the pictures differ in size"


def tree(folder):
    """Every file below folder by its path, with its bytes."""
    out = {}
    for root, _dirs, files in os.walk(folder):
        for f in files:
            path = os.path.join(root, f)
            out[os.path.relpath(path, folder)] = open(path, "rb").read()
    return out


def same_card_files(a, b, work):
    """Whether two card images hold the same files with the same bytes (mtools' mcopy)."""
    if open(a, "rb").read() == open(b, "rb").read():
        return True
    trees = []
    for image, side in ((a, "sim-files"), (b, "board-files")):
        folder = os.path.join(work, side)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        copied = subprocess.run(["mcopy", "-s", "-n", "-i", image, "::/", folder],
                                capture_output=True)
        if copied.returncode != 0:
            return False  # no volume to read files from: the bytes differ
        trees.append(tree(folder))
    return trees[0] == trees[1]


def capture_problem(script, png, what, a, b, a_path, b_path, rects):
    """What differs between two captures (None when they are the same), naming the frame and
    both pictures."""
    if rects and len(a) == len(b):
        a, b = masked(a, rects), masked(b, rects)
    if a == b:
        return None
    return (f"{png} (frame {frames_before(script, png)}): {first_difference(a, b)}; "
            f"{what[0]} {a_path}, {what[1]} {b_path}")


def compare(name, script, masks, sim, board, state_dir, work, options=(), recorded=None,
            card_files=True):
    """Plays the script on both programs from state_dir's files and holds them to the same
    screens, exit code and files. recorded: a folder of the captures (NAME.lcd) the run made
    where it was recorded, which the simulator's must equal (else the record is not the run).
    card_files False: the card's files are not compared (the run ends with a file open, which
    the simulator's exit closes and the console's power-off does not)."""
    problems = []
    sim_dir, sim_run = run_side(name, script, "sim", sim, state_dir, work, options)
    board_dir, board_run = run_side(name, script, "board", board, state_dir, work, options)
    if sim_run.returncode != board_run.returncode:
        problems.append(f"exit code {sim_run.returncode} (sim) against {board_run.returncode} "
                        f"(board): {sim_run.stderr.strip()} / {board_run.stderr.strip()}")
    captures = sorted(f for f in os.listdir(sim_dir) if f.endswith(".lcd"))
    if not captures:
        problems.append("the simulator made no captures: " + sim_run.stderr.strip())
    for capture in captures:
        a_path, b_path = os.path.join(sim_dir, capture), os.path.join(board_dir, capture)
        png = capture[:-4] + ".png"
        rects = masks.get((name, capture[:-4]))
        a = open(a_path, "rb").read()
        if recorded:
            r_path = os.path.join(recorded, capture)
            problem = capture_problem(script, png, ("recorded", "sim"), open(r_path, "rb").read(),
                                      a, r_path, os.path.join(sim_dir, png), rects)
            if problem:
                problems.append("the simulator does not replay the record: " + problem)
        if not os.path.exists(b_path):
            problems.append(f"{png} (frame {frames_before(script, png)}): the board made no "
                            f"such capture")
            continue
        problem = capture_problem(script, png, ("sim", "board"), a, open(b_path, "rb").read(),
                                  os.path.join(sim_dir, png), os.path.join(board_dir, png), rects)
        if problem:
            problems.append(problem)
    for f in STATE_FILES:
        a_file, b_file = os.path.join(sim_dir, f), os.path.join(board_dir, f)
        if not os.path.exists(os.path.join(state_dir, f)) or (f == "card.img" and not card_files):
            continue
        if f == "card.img" and same_card_files(a_file, b_file, os.path.join(work, name)):
            continue
        if open(a_file, "rb").read() != open(b_file, "rb").read():
            problems.append(f"{f} differs after the run: sim {a_file}, board {b_file}")
    card, start = os.path.join(board_dir, "card.img"), os.path.join(state_dir, "card.img")
    if os.path.exists(start) and open(card, "rb").read() != open(start, "rb").read():
        fsck = os.environ.get("FSCK_FAT") or shutil.which("fsck.fat") or "/usr/sbin/fsck.fat"
        checked = subprocess.run([fsck, "-n", start], capture_output=True, text=True)
        before_clean = checked.returncode == 0
        checked = subprocess.run([fsck, "-n", card], capture_output=True, text=True)
        if checked.returncode != 0 and before_clean:
            problems.append(f"fsck.fat -n finds faults on the board's card {card}: "
                            f"{checked.stdout.strip()}")
    return name, len(captures), problems


def main():
    if len(sys.argv) < 7:
        sys.exit(__doc__)
    sim, board, sample_dir, work, start_sh, listing = sys.argv[1:7]
    wanted = set(sys.argv[7:])
    every, masks = scenarios(listing, start_sh)
    runs = [s for s in every if not wanted or s[0] in wanted]
    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        futures = [pool.submit(compare, n, s, masks, sim, board, sample_dir, work) for n, s in runs]
        for future in futures:
            name, count, problems = future.result()
            status = "differs" if problems else "same"
            print(f"{name}: {count} screens, {status}")
            for p in problems:
                print(f"  {name}: {p}")
            failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

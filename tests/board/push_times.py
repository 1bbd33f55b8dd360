#!/usr/bin/env python3
"""The screen push on the board runner: the bench firmware (platform/device/PushBench.cpp,
push-bench.bin) pushes four patterns of pixels, eight frames each, through sixteen distinct
colours; each must come out on the modelled panel as the pattern through the palette, and the
cycles of each pattern's push that the bench counts and reports on UART0 are printed in ms at
48 MHz, at 0 and 1 flash wait states. A screen of one colour must take at most 6 ms at 0 wait
states.

usage: push_times.py BOARD BENCH_BIN BENCH_ELF WORK_DIR
"""
import os
import re
import shutil
import struct
import subprocess
import sys

CPU_HZ = 48_000_000
ROW_BYTES = 110
BYTES = ROW_BYTES * 176
ONE_COLOUR_MS = 6.0
# As PushBench.cpp has them: the patterns in their order, and the palette.
PATTERNS = ["one colour", "alternating pixels", "every pixel a new colour",
            "every pair of colours"]
PALETTE = [(0x1111 * i ^ 0x8421 * (i & 5)) & 0xFFFF for i in range(16)]


def pattern_byte(pattern, i):
    y, x = i // ROW_BYTES, i % ROW_BYTES * 2
    return [0x55, 0x12, (x + y) % 16 << 4 | (x + y + 1) % 16, i & 0xFF][pattern]


def expected_picture(pattern):
    out = []
    for i in range(BYTES):
        b = pattern_byte(pattern, i)
        out += [PALETTE[b >> 4], PALETTE[b & 15]]
    return out


def push_ms(output):
    """Per pattern: ms of its push, from the bench's lines "push PATTERN CYCLES"."""
    return {int(p): int(c) / CPU_HZ * 1000
            for p, c in re.findall(r"^push (\d) (\d+)\r?$", output, re.M)}


def run(board, image, elf, work, ws):
    work = os.path.join(work, f"{ws}-ws")
    os.makedirs(work)
    script = os.path.join(work, "bench.script")
    with open(script, "w") as f:
        for p in range(len(PATTERNS)):
            f.write(f"wait 8\nlcd {work}/p{p}.raw\n")
    done = subprocess.run([board, "--image", image, "--elf", elf, "--wait-states", str(ws),
                           "--no-card", "--eeprom", os.path.join(work, "eeprom.bin"),
                           "--flash", os.path.join(work, "flash.bin"), "--script", script],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"the bench at {ws} wait states: exit {done.returncode}: {done.stderr.strip()}")
    problems = []
    for p, name in enumerate(PATTERNS):
        with open(f"{work}/p{p}.raw", "rb") as f:
            got = struct.unpack(f"<{2 * BYTES}H", f.read())
        wrong = [k for k, (g, e) in enumerate(zip(got, expected_picture(p))) if g != e]
        if wrong:
            k = wrong[0]
            problems.append(f"{name} at {ws} wait states: {len(wrong)} pixels wrong, the first at "
                            f"x {k % 220}, y {k // 220}: {got[k]:#06x}, not "
                            f"{expected_picture(p)[k]:#06x}")
    return push_ms(done.stdout), problems


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    board, image, elf, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    results = {ws: run(board, image, elf, work, ws) for ws in (0, 1)}
    print("the screen push on the board at 48 MHz: ms for a full screen, interrupts off")
    print(f"{'pattern':<28} {'0 ws':>8} {'1 ws':>8}")
    problems = []
    for p, name in enumerate(PATTERNS):
        row = [results[ws][0].get(p) for ws in (0, 1)]
        if None in row:
            problems.append(f"{name}: the bench reported no push")
            continue
        print(f"{name:<28} {row[0]:8.2f} {row[1]:8.2f}")
    for ws in (0, 1):
        problems += results[ws][1]
    one = results[0][0].get(0)
    if one is not None and one > ONE_COLOUR_MS:
        problems.append(f"one colour takes {one:.2f} ms at 0 wait states, over {ONE_COLOUR_MS}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

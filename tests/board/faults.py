#!/usr/bin/env python3
"""The board runner stops on what the chip would not take, and says where: small firmwares
(assembled here, each with a valid vector table) that touch a reserved register, run their
stack down into the heap, and execute an undefined instruction; and the console's own image
with the start-up fault it once had put back (the RTC oscillator's register written at
SYSCON + 0x02C, an address the chip does not have). Each run must end with exit code 4 and a
report naming the fault, its function and the address.

usage: faults.py BOARD ARM_AS ARM_LD CHECKSUM_PY FIRMWARE_BIN WORK_DIR
"""
import os
import shutil
import struct
import subprocess
import sys

START = """
.syntax unified
.cpu cortex-m0plus
.thumb
.text
.word 0x10008000
.word reset + 1
.word 0, 0, 0, 0, 0, 0
.global reset
.global __stack_limit
.set __stack_limit, 0x10006800
.type reset, %function
reset:
  bl main
hang:
  b hang
"""

PROGRAMS = {
    "reserved-register": ("""
.type rtc_start, %function
main:
rtc_start:
  ldr r0, =0x4004802C
  movs r1, #1
  str r1, [r0]
  bx lr
""", ["a write to a reserved address", "in rtc_start", "address 0x4004802C"]),
    "stack-into-heap": ("""
.type descend, %function
main:
descend:
  push {r4, r5, r6, r7, lr}
  sub sp, #64
  bl descend
""", ["the stack ran into the heap", "in descend"]),
    "undefined-instruction": ("""
.type broken, %function
main:
broken:
  movs r0, #0
  .short 0xDE00
  bx lr
""", ["an undefined instruction", "in broken"]),
}


def build(name, body, tools, work):
    arm_as, arm_ld, checksum = tools
    base = os.path.join(work, name)
    with open(base + ".s", "w") as f:
        f.write(START + body)
    subprocess.run([arm_as, "-o", base + ".o", base + ".s"], check=True)
    subprocess.run([arm_ld, "-Ttext=0", "-e", "reset",
                    "-o", base + ".elf", base + ".o"], check=True)
    objcopy = arm_ld.replace("-ld", "-objcopy")
    subprocess.run([objcopy, "-O", "binary", base + ".elf", base + ".bin"], check=True)
    subprocess.run([sys.executable, checksum, base + ".bin"], check=True, capture_output=True)
    return base + ".bin", base + ".elf"


def reserved_rtc_image(firmware, work):
    """The console's image with RTCOSCCTRL's literal moved to the chip's reserved 0x02C."""
    data = bytearray(open(firmware, "rb").read())
    good, bad = struct.pack("<I", 0x4004801C), struct.pack("<I", 0x4004802C)
    at = data.find(good)
    if at < 0:
        sys.exit("the image holds no RTCOSCCTRL address to move")
    data[at:at + 4] = bad
    path = os.path.join(work, "quernfold-rtc-0x02C.bin")
    open(path, "wb").write(data)
    return path, firmware[:-4] + ".elf"


def run(board, image, elf, expected):
    done = subprocess.run([board, "--image", image, "--elf", elf, "--no-card", "--max-frames",
                           "50", "--script", "/dev/null"],
                          capture_output=True, text=True, timeout=120)
    problems = []
    if done.returncode != 4:
        problems.append(f"exit code {done.returncode}, not 4")
    problems += [f"no '{e}' in its report" for e in expected if e not in done.stderr]
    return done.stderr.strip(), problems


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    board, arm_as, arm_ld, checksum, firmware, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    cases = []
    for name, (body, expected) in PROGRAMS.items():
        cases.append((name, *build(name, body, (arm_as, arm_ld, checksum), work), expected))
    cases.append(("console-image-rtc-0x02C", *reserved_rtc_image(firmware, work),
                  ["a write to a reserved address", "in DeviceKit::rtcBegin()",
                   "address 0x4004802C"]))
    failed = False
    for name, image, elf, expected in cases:
        report, problems = run(board, image, elf, expected)
        print(f"{name}: {report}")
        for p in problems:
            print(f"  {name}: {p}")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

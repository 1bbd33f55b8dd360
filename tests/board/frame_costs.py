#!/usr/bin/env python3
"""The cost report's split of a frame, on a small firmware whose frames are known to the cycle
(assembled here; the core stays at 12 MHz): each frame reads the buttons (a frame starts),
spends 7.5 ms in a function named as the LCD driver's, 3 ms in one named as the SD driver's,
1.5 ms in its own drawing, then sleeps as the console's firmware does (WFI with interrupts
masked) until the sound timer's interrupt, every 20 ms, whose handler spends 1 ms in a
function of its own. The steady frame must come out as 20 ms: 7.5 push, 3 card, 1.5 drawing,
1 sound (its callee and exception entry and return too) and the rest idle. And a firmware
that sleeps with its only timer's interrupt not enabled in the NVIC must stop with a report:
nothing would wake the core.

usage: frame_costs.py BOARD ARM_AS ARM_LD CHECKSUM_PY WORK_DIR
"""
import os
import shutil
import subprocess
import sys

# The vector table (48 words, the sound timer CT32B0 at interrupt 18) and a start that turns on
# the clocks of GPIO and CT32B0 and runs CT32B0 with a match interrupt every PERIOD cycles.
FIRMWARE = """
.syntax unified
.cpu cortex-m0plus
.thumb
.text
.word 0x10008000
.word reset + 1
.rept 32
.word 0
.endr
.word CT32B0_IRQHandler + 1
.rept 13
.word 0
.endr

.macro spin name, count
.global \\name
.type \\name, %function
\\name:
  ldr r0, =\\count
1:
  subs r0, #1
  bne 1b
  bx lr
.size \\name, . - \\name
.endm

.global reset
.type reset, %function
reset:
  ldr r0, =0x40048080
  ldr r1, [r0]
  ldr r2, =(1 << 6) | (1 << 9)
  orrs r1, r2
  str r1, [r0]
  ldr r0, =0x40014000
  movs r1, #0
  str r1, [r0, #0x0C]
  ldr r1, =PERIOD - 1
  str r1, [r0, #0x18]
  movs r1, #3
  str r1, [r0, #0x14]
  movs r1, #1
  str r1, [r0, #0x04]
  ldr r0, =0xE000E100
  ldr r1, =ENABLED
  str r1, [r0]
frame:
  ldr r0, =0xA0002104
  ldr r0, [r0]
  bl _ZN9LcdDriverI4MmioE4pushEv
  bl _ZN6SdCardI4MmioE8exchangeEh
  bl draw
  bl _ZN9DeviceKit11sleepWithinEmm
  b frame
.size reset, . - reset

.global _ZN9DeviceKit11sleepWithinEmm
.type _ZN9DeviceKit11sleepWithinEmm, %function
_ZN9DeviceKit11sleepWithinEmm:
  cpsid i
  wfi
  cpsie i
  bx lr
.size _ZN9DeviceKit11sleepWithinEmm, . - _ZN9DeviceKit11sleepWithinEmm

.global CT32B0_IRQHandler
.type CT32B0_IRQHandler, %function
CT32B0_IRQHandler:
  push {lr}
  ldr r0, =0x40014000
  movs r1, #1
  str r1, [r0]
  bl sample
  pop {pc}
.size CT32B0_IRQHandler, . - CT32B0_IRQHandler

@ Three cycles a round (SUBS 1, BNE 2): 12 MHz / 3 = 4000 rounds a millisecond.
spin _ZN9LcdDriverI4MmioE4pushEv, 30000
spin _ZN6SdCardI4MmioE8exchangeEh, 12000
spin draw, 6000
spin sample, 4000
.ltorg
"""

PERIOD = 240000  # 20 ms at 12 MHz
EXPECTED = {"total": 20.0, "push": 7.5, "card": 3.0, "drawing": 1.5, "sound": 1.0, "idle": 7.0}
TOLERANCE = 0.02  # ms: calls, returns, the loop's own few cycles and the exception's 28


def build(name, enabled, tools, work):
    arm_as, arm_ld, checksum = tools
    base = os.path.join(work, name)
    with open(base + ".s", "w") as f:
        f.write(f".set PERIOD, {PERIOD}\n.set ENABLED, {enabled}\n" + FIRMWARE)
    subprocess.run([arm_as, "-o", base + ".o", base + ".s"], check=True)
    subprocess.run([arm_ld, "-Ttext=0", "-e", "reset", "-o", base + ".elf", base + ".o"],
                   check=True)
    objcopy = arm_ld.replace("-ld", "-objcopy")
    subprocess.run([objcopy, "-O", "binary", base + ".elf", base + ".bin"], check=True)
    subprocess.run([sys.executable, checksum, base + ".bin"], check=True, capture_output=True)
    return base


def run(board, base, work):
    script = os.path.join(work, "frames.script")
    with open(script, "w") as f:
        f.write(f"wait 5\npng {os.path.join(work, 'frames.png')}\nwait 1\n")
    report = base + ".cost.txt"
    done = subprocess.run([board, "--image", base + ".bin", "--elf", base + ".elf", "--no-card",
                           "--script", script, "--cost-report", report],
                          capture_output=True, text=True, timeout=60)
    return done, report


def steady_split(report):
    lines = open(report).read().splitlines()
    head = next(i for i, l in enumerate(lines) if l.startswith("where a frame's time goes"))
    names = lines[head + 2].split()[2:]  # screen frame total drawing push ...
    for line in lines[head + 3:]:
        fields = line.split()
        if len(fields) == len(names) + 2 and fields[1] == "steady":
            return dict(zip(names, map(float, fields[2:])))
    sys.exit(f"no steady frame in {report}")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    board, arm_as, arm_ld, checksum, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    tools = (arm_as, arm_ld, checksum)
    problems = []

    done, report = run(board, build("frames", 1 << 18, tools, work), work)
    if done.returncode != 0:
        problems.append(f"frames: exit code {done.returncode}: {done.stderr.strip()}")
    else:
        split = steady_split(report)
        print("frames: steady frame, ms:", split)
        for group, ms in EXPECTED.items():
            if abs(split.get(group, -1) - ms) > TOLERANCE:
                problems.append(f"frames: {group} is {split.get(group)} ms, not {ms}")

    done, _ = run(board, build("sleep-unwoken", 0, tools, work), work)
    expected = ["WFI with no interrupt that could wake the core", "in DeviceKit::sleepWithin"]
    print("sleep-unwoken:", done.stderr.strip())
    if done.returncode != 4:
        problems.append(f"sleep-unwoken: exit code {done.returncode}, not 4")
    problems += [f"sleep-unwoken: no '{e}' in its report" for e in expected
                 if e not in done.stderr]

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes the boot ROM's valid-image checksum into a firmware image: word 7 of the vector
table becomes minus the sum of words 0 to 6 (mod 2^32). With --check, only verifies it.

usage: checksum.py [--check] IMAGE.bin
"""
import struct
import sys


def checksum(words):
    return (-sum(words[:7])) & 0xFFFFFFFF


def main(argv):
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    if len(paths) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    with open(paths[0], "r+b") as f:
        head = f.read(32)
        if len(head) < 32:
            print(f"{paths[0]}: shorter than a vector table", file=sys.stderr)
            return 1
        words = list(struct.unpack("<8I", head))
        want = checksum(words)
        if check:
            if words[7] != want:
                print(f"{paths[0]}: vector checksum 0x{words[7]:08X}, expected 0x{want:08X}",
                      file=sys.stderr)
                return 1
            return 0
        f.seek(28)
        f.write(struct.pack("<I", want))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Writes the boot ROM's valid-image checksum into a firmware image: word 7 of the vector
table becomes minus the sum of words 0 to 6 (mod 2^32). IMAGE is the linked ELF file (the
section at address 0 is patched, so a .bin made from it afterwards carries the word too) or a
raw .bin. With --check, only verifies it.

usage: checksum.py [--check] IMAGE
"""
import struct
import sys

SHT_PROGBITS = 1
SHF_ALLOC = 2


def vector_offset(data):
    """File offset of the vector table: 0 in a .bin, the section at address 0 in an ELF."""
    if data[:4] != b"\x7fELF":
        return 0
    if data[4] != 1 or data[5] != 1:
        raise ValueError("not a 32-bit little-endian ELF file")
    shoff, = struct.unpack_from("<I", data, 0x20)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x2E)
    for i in range(shnum):
        _name, kind, flags, addr, offset, size = struct.unpack_from("<6I", data, shoff + i * shentsize)
        if kind == SHT_PROGBITS and flags & SHF_ALLOC and addr == 0 and size >= 32:
            return offset
    raise ValueError("no section at address 0")


def main(argv):
    if "-h" in argv or "--help" in argv:
        print(__doc__)
        return 0
    check = "--check" in argv
    paths = [a for a in argv if a != "--check"]
    if len(paths) != 1 or paths[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    try:
        return checksum(paths[0], check)
    except OSError as e:
        print(f"{paths[0]}: {e.strerror}", file=sys.stderr)
        return 1


def checksum(path, check):
    """Writes or (check) verifies the word; the exit status."""
    with open(path, "rb" if check else "r+b") as f:
        data = f.read()
        try:
            at = vector_offset(data)
        except ValueError as e:
            print(f"{path}: {e}", file=sys.stderr)
            return 1
        if len(data) < at + 32:
            print(f"{path}: shorter than a vector table", file=sys.stderr)
            return 1
        words = struct.unpack_from("<8I", data, at)
        want = (-sum(words[:7])) & 0xFFFFFFFF
        if check:
            if words[7] != want:
                print(f"{path}: vector checksum 0x{words[7]:08X}, expected 0x{want:08X}",
                      file=sys.stderr)
                return 1
            return 0
        f.seek(at + 28)
        f.write(struct.pack("<I", want))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

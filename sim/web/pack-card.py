#!/usr/bin/env python3
"""Packs a card image for the web page: only its runs of sectors that are not all zero, gzipped.

usage: pack-card.py CARD.img OUT.sparse.gz

Format (little-endian), before gzip: "QFSPARSE", the image's size in bytes (u64), then runs to
the end: first sector (u32), sector count (u32), count * 512 bytes. The page (quernfold.js)
rebuilds the image in a zero-filled buffer of that size: a 64 MB sample card with 2 MB on it
unpacks in a fraction of the time the whole image takes.
"""
import gzip
import struct
import sys

SECTOR = 512


def main():
    if "-h" in sys.argv[1:] or "--help" in sys.argv[1:]:
        sys.stdout.write(__doc__)
        return
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        image = f.read()
    if len(image) % SECTOR:
        sys.exit(f"pack-card.py: {source}: not a whole number of sectors")
    zero = bytes(SECTOR)
    out = [b"QFSPARSE", struct.pack("<Q", len(image))]
    sectors = len(image) // SECTOR
    s = 0
    while s < sectors:
        if image[s * SECTOR:(s + 1) * SECTOR] == zero:
            s += 1
            continue
        first = s
        while s < sectors and image[s * SECTOR:(s + 1) * SECTOR] != zero:
            s += 1
        out.append(struct.pack("<II", first, s - first))
        out.append(image[first * SECTOR:s * SECTOR])
    with open(target, "wb") as f:
        f.write(gzip.compress(b"".join(out), compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()

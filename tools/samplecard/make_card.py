#!/usr/bin/env python3
"""Builds a card image from the folder and manifest that quernfold-samplecard writes.

Usage: make_card.py OUTDIR IMAGE SIZE_MIB

OUTDIR/manifest.txt lists the entries in on-card order (see CardWriter.h); OUTDIR/files holds
them. The image is formatted FAT32 with fixed volume id and label, then filled entry by entry
with mtools, so the on-card order is the manifest's; file time stamps are kept (mcopy -m) and
read-only entries get their attribute (mattrib +r). The image is written next to its final
name first and moved into place only when complete.
"""
import os
import subprocess
import sys


def run(*args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.stderr.write(f"make_card: {' '.join(args)} failed:\n{result.stdout}{result.stderr}")
        sys.exit(1)


def main():
    if len(sys.argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    outdir, image, size_mib = sys.argv[1], sys.argv[2], int(sys.argv[3])
    files = os.path.join(outdir, "files")
    entries = []
    with open(os.path.join(outdir, "manifest.txt"), encoding="utf-8") as f:
        for line in f:
            kind, attrs, _stamp, path = line.rstrip("\n").split("\t")
            entries.append((kind, attrs, path))

    os.environ["MTOOLS_SKIP_CHECK"] = "1"
    os.environ["TZ"] = "UTC"
    tmp = image + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    run("mkfs.fat", "-C", "-F", "32", "--invariant", "-i", "51A3C0DE", "-n", "QUERNFOLD", tmp,
        str(size_mib * 1024))

    # Files that follow each other in one folder go in one mcopy call, in manifest order.
    batch, batch_dir = [], None

    def flush():
        nonlocal batch, batch_dir
        if batch:
            run("mcopy", "-i", tmp, "-m", "-D", "o", *batch, "::/" + batch_dir + ("/" if batch_dir else ""))
        batch, batch_dir = [], None

    readonly = []
    for kind, attrs, path in entries:
        parent = os.path.dirname(path)
        if kind == "d":
            flush()
            run("mmd", "-i", tmp, "::/" + path)
            continue
        if batch_dir is not None and parent != batch_dir:
            flush()
        batch_dir = parent
        batch.append(os.path.join(files, path))
        if "r" in attrs:
            readonly.append(path)
    flush()
    for path in readonly:
        run("mattrib", "-i", tmp, "+r", "::/" + path)
    os.replace(tmp, image)
    return 0


if __name__ == "__main__":
    sys.exit(main())

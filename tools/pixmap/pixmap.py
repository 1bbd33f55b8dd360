#!/usr/bin/env python3
"""Converts the text pixel maps under art/ into constant C++ arrays.

Bitmap sources (*.pix), one bitmap per file:

    # any comment
    name Icons::Files::Folder
    ....0000000000....
    ...033333333330...

  Every following non-comment line is one pixel row; each character is a pixel: a hexadecimal
  digit 0-9 / a-f is a palette index, '.' is index 9 (transparent). All rows must be equally
  long and the width even. Output: width, height, then two pixels per byte, left pixel in the
  high nibble.

Font sources (*.font):

    font font5x7 5 7
    glyph 65  # 'A'
    .###.
    #...#
    ...

  After `font NAME WIDTH HEIGHT` come glyph blocks: `glyph CODE` (decimal or 0x hex) then
  HEIGHT rows of WIDTH characters, '#' set and '.' clear. Codes 0..127; missing glyphs are
  blank. Output: width, height, first code (0), count (128), then for each glyph HEIGHT bytes,
  one per row, pixel x in bit (7 - x).

usage: pixmap.py OUT.cpp SOURCE...
"""
import sys


def fail(path, line_no, msg):
    sys.stderr.write(f"{path}:{line_no}: {msg}\n")
    sys.exit(1)


def strip(line):
    return line.split("#", 1)[0].rstrip() if not line.lstrip().startswith("#") else ""


def emit_array(qualified, data, out):
    parts = qualified.split("::")
    ns, name = parts[:-1], parts[-1]
    for n in ns:
        out.append(f"namespace {n} {{")
    out.append(f"extern const unsigned char {name}[];")
    out.append(f"const unsigned char {name}[{len(data)}] = {{")
    for i in range(0, len(data), 16):
        out.append("  " + ", ".join(f"0x{b:02X}" for b in data[i:i + 16]) + ",")
    out.append("};")
    for _ in ns:
        out.append("}")
    out.append("")


def read_bitmap(path, out):
    name, rows = None, []
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if name is None:
                key, _, value = line.partition(" ")
                if key != "name" or not value.strip():
                    fail(path, no, "expected 'name QUALIFIED::NAME'")
                name = value.strip()
                continue
            row = line.strip()
            px = []
            for ch in row:
                if ch == ".":
                    px.append(9)
                elif ch in "0123456789abcdefABCDEF":
                    px.append(int(ch, 16))
                else:
                    fail(path, no, f"bad pixel character {ch!r}")
            if rows and len(px) != len(rows[0]):
                fail(path, no, f"row of {len(px)} pixels, expected {len(rows[0])}")
            rows.append(px)
    if name is None or not rows:
        fail(path, 0, "no bitmap")
    w, h = len(rows[0]), len(rows)
    if w % 2 or w > 255 or h > 255:
        fail(path, 0, f"bitmap {w} x {h}: width must be even and both at most 255")
    data = [w, h]
    for r in rows:
        for x in range(0, w, 2):
            data.append((r[x] << 4) | r[x + 1])
    emit_array(name, data, out)


def read_font(path, out):
    name, w, h = None, 0, 0
    glyphs = {}
    code, rows = None, []
    with open(path, encoding="utf-8") as f:
        lines = list(enumerate(f, 1))

    def close_glyph(no):
        if code is not None:
            if len(rows) != h:
                fail(path, no, f"glyph {code}: {len(rows)} rows, expected {h}")
            glyphs[code] = rows[:]

    for no, raw in lines:
        line = raw.split("#", 1)[0].strip() if raw.lstrip().startswith(("font", "glyph")) else raw.strip()
        if not line or raw.lstrip().startswith("//"):
            continue
        if line.startswith("font "):
            parts = line.split()
            if len(parts) != 4:
                fail(path, no, "expected 'font NAME WIDTH HEIGHT'")
            name, w, h = parts[1], int(parts[2]), int(parts[3])
            if not (1 <= w <= 8 and 1 <= h <= 16):
                fail(path, no, "glyph size out of range")
            continue
        if line.startswith("glyph"):
            close_glyph(no)
            parts = line.split()
            code = int(parts[1], 0)
            if not 0 <= code <= 127:
                fail(path, no, f"glyph code {code} outside 0..127")
            if code in glyphs:
                fail(path, no, f"glyph {code} defined twice")
            rows = []
            continue
        if name is None or code is None:
            fail(path, no, "pixel row outside a glyph")
        if len(line) != w or any(c not in "#." for c in line):
            fail(path, no, f"glyph {code}: row must be {w} characters of '#' and '.'")
        bits = 0
        for x, c in enumerate(line):
            if c == "#":
                bits |= 0x80 >> x
        rows.append(bits)
    close_glyph(len(lines))
    if name is None:
        fail(path, 0, "no font header")
    data = [w, h, 0, 128]
    for c in range(128):
        data.extend(glyphs.get(c, [0] * h))
    emit_array(name, data, out)


def main():
    if "-h" in sys.argv[1:] or "--help" in sys.argv[1:]:
        sys.stdout.write(__doc__)
        return 0
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out = ["// Generated from the pixel maps under art/; edit those, not this file.", ""]
    for src in sorted(sys.argv[2:]):
        if src.endswith(".font"):
            read_font(src, out)
        elif src.endswith(".pix"):
            read_bitmap(src, out)
        else:
            fail(src, 0, "unknown source kind (expected .pix or .font)")
    text = "\n".join(out) + "\n"
    try:
        with open(sys.argv[1], encoding="utf-8") as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    with open(sys.argv[1], "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

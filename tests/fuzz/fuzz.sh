#!/usr/bin/env bash
# Runs one application fuzz target: makes its seed corpus of valid files (from the sample
# card that the build made, in $4), replays the regression fixtures ($5, every file once),
# then fuzzes from the seeds for $6 seconds with inputs of at most $7 bytes. Where the target
# is not linked with libFuzzer, both steps only replay.
#   fuzz.sh BINARY NAME WORKDIR SAMPLEDIR FIXTURES SECONDS MAXLEN
set -euo pipefail
bin=$1 name=$2 work=$3 sample=$4 fixtures=$5 seconds=$6 maxlen=$7
seeds=$work/seeds corpus=$work/corpus
rm -rf "$seeds"
mkdir -p "$seeds" "$corpus"
export MTOOLS_SKIP_CHECK=1
card=$sample/card.img
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Files of the sample card, by card path pattern, into the seed folder.
take() { mcopy -n -i "$card" "$@" "$seeds/" 2>/dev/null || true; }
# An EEPROM image of 4096 bytes: a file, padded with zeros.
eeprom4k() { head -c 4096 "$1" > "$2"; truncate -s 4096 "$2"; }
case $name in
  pop)
    take '::/Games/*.pop'; take '::/Games/Damaged/*.pop'
    # At the format's size extremes, within the inputs' length: no records at all, records of
    # length 0, a length that reaches the end of the file exactly and one a byte past it, the
    # lengths where a signed offset turns, a file that ends inside a record's header, icons
    # and a screenshot whole and one byte short, texts at the reader's cap and past it, and
    # ten thousand records in a row.
    python3 - "$seeds" <<'PY'
import struct, sys
marker = struct.pack('<I', 0x10008000)
def rec(tag, data, length=None):
    return struct.pack('<II', tag, len(data) if length is None else length) + data
def pattern(n, seed=1):
    return bytes((i * 37 + seed) & 0xFF for i in range(n))
def text(n):
    return bytes(65 + i % 26 for i in range(n))
def pop(name, body):
    open(sys.argv[1] + '/' + name, 'wb').write(body)
named = rec(7, b'Edge\0') + rec(8, b'Someone\0')
pop('empty.pop', b'')
pop('image-only.pop', marker + pattern(64))
pop('header-only.pop', rec(7, b'', 0))
pop('zero-lengths.pop', rec(7, b'') + rec(8, b'') + rec(9, b'') + rec(11, b'') + rec(99, b'') +
    b'Title\0' + marker)
pop('length-to-end.pop', named + rec(99, pattern(300)))
pop('length-past-end.pop', named + rec(99, pattern(300), 301) + rec(9, b'never\0'))
for length in (0x7FFFFFFF, 0x80000000, 0xFFFFFFF8, 0xFFFFFFFF):
    pop('length-%08x.pop' % length, named + rec(99, pattern(16), length) + rec(9, b'after\0'))
pop('cut-in-id.pop', named + struct.pack('<I', 9)[:3])
pop('cut-in-length.pop', named + struct.pack('<II', 9, 6)[:6])
pop('icons-whole.pop', named + rec(10, pattern(648)) + rec(11, pattern(288, 5)) + marker)
pop('icon36-short.pop', named + rec(10, pattern(647)))
pop('icon24-short.pop', named + rec(11, pattern(287)))
pop('icon-length-small.pop', named + rec(11, pattern(288), 10) + rec(10, pattern(648), 0))
pop('screenshot-whole.pop', named + rec(18, pattern(77440, 9)) + rec(18, b'', 77440) + marker)
pop('screenshot-short.pop', named + rec(18, pattern(77439, 9)))
pop('texts-at-cap.pop', rec(7, text(1024) + b'\0') + rec(8, text(1023) + b'\0') +
    rec(9, text(1025) + b'\0') + marker)
pop('text-without-end.pop', rec(8, text(100), 4) + rec(9, text(3000)))
pop('many-records.pop', rec(99, b'') * 10000 + rec(9, b'found at last\0') + marker)
PY
    ;;
  bmp)
    take '::/Pictures/*.bmp'; take '::/Pictures/*.Bmp'; take '::/Pictures/Broken/*.bmp'
    # At the format's size extremes, within the inputs' length: 1 x 1 at 1 and 24 bits, one
    # stored top-down, the whole screen at 4 bits, a column 4000 high at 8 bits and a row
    # 6000 wide at 24.
    python3 - "$seeds" <<'PY'
import struct, sys
def bmp(name, w, h, bits, top_down=False):
    colours = 1 << bits if bits <= 8 else 0
    row = (w * bits + 31) // 32 * 4
    pixels = bytes((i * 7) & 0xFF for i in range(row * h))
    palette = b''.join(struct.pack('<BBBB', i * 3 & 255, i * 5 & 255, i * 11 & 255, 0)
                       for i in range(colours))
    offset = 54 + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, -h if top_down else h, 1, bits, 0, len(pixels),
                       2835, 2835, colours, 0)
    open(sys.argv[1] + '/' + name, 'wb').write(head + info + palette + pixels)
bmp('one-pixel-1bit.bmp', 1, 1, 1)
bmp('one-pixel-24bit.bmp', 1, 1, 24)
bmp('one-pixel-top-down.bmp', 1, 1, 8, True)
bmp('whole-screen-4bit.bmp', 220, 176, 4)
bmp('column-8bit.bmp', 1, 4000, 8)
bmp('row-24bit.bmp', 6000, 1, 24)
PY
    ;;
  rom) take '::/Quernfold/EEPROM/*.rom' ;;
  loader) take '::/Loaders/*.der'; take '::/Loaders/*.DER' ;;
  pck | cookies)
    mcopy -n -i "$card" '::/Quernfold/EEPROM/*.rom' "$tmp/" 2>/dev/null || true
    mcopy -n -i "$card" '::/Quernfold/Cookies/*' "$tmp/" 2>/dev/null || true
    eeprom4k "$sample/eeprom.bin" "$tmp/sample.e2"
    head -c 4096 /dev/zero > "$tmp/empty.e2"
    for r in "$tmp"/*.rom; do eeprom4k "$r" "$tmp/$(basename "$r" .rom).e2"; done
    n=0
    for e in "$tmp"/*.e2; do
      if [ "$name" = pck ]; then
        for p in "$tmp"/*.pck "$tmp"/*.PCK; do
          [ -f "$p" ] && cat "$e" "$p" > "$seeds/$n" && n=$((n + 1))
        done
      else
        # Operations (two bytes each): a game saves, backup and restore, delete, tidy, draw.
        { cat "$e"; printf '\000\010\001\000\002\001\005\030\003\000\004\000\001\002'; } > "$seeds/$n"
        n=$((n + 1))
      fi
    done ;;
  keyscript)
    printf 'wait 2\npress A\nhold DOWN 30\n# a comment\ndown C\nwait 3\nup C\npng shot.png\nquit\n' > "$seeds/tour"
    printf 'press LEFT\npress UP\npress RIGHT\npress DOWN\npress A\npress B\npress C\nwait 0\nhold B 0\n' > "$seeds/keys"
    printf 'wait 999999999\n' > "$seeds/long"
    printf 'wait x\n' > "$seeds/bad" ;;
  *) echo "unknown target $name" >&2; exit 2 ;;
esac
echo "$name: $(ls "$seeds" | wc -l) seeds, $(ls "$fixtures" | wc -l) fixtures"
"$bin" -runs=0 "$fixtures"
exec "$bin" -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=2048 -timeout=20 \
  -print_final_stats=1 "$corpus" "$seeds"

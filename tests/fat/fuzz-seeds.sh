#!/usr/bin/env bash
# Makes the fuzzer's seed cards (small FAT12 images whole, the first sectors of bigger ones:
# every layout mkfs.fat makes that a card may carry) in $1, then runs the fuzzer ($2) on them
# and on the inputs that once failed (fuzz-regressions/) for $3 seconds.
set -euo pipefail
dir=$1 fuzzer=$2 seconds=$3
mkdir -p "$dir/seeds" "$dir/corpus"
export MTOOLS_SKIP_CHECK=1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "hello" > "$tmp/readme.txt"
head -c 3000 /dev/zero | tr '\0' 'x' > "$tmp/A long file name.text"
fill() {
  mmd -i "$1" ::/Games ::/Games/Arcade
  mcopy -i "$1" "$tmp/readme.txt" ::/
  mcopy -i "$1" "$tmp/A long file name.text" ::/Games/Arcade/
  mcopy -i "$1" "$tmp/readme.txt" "::/Games/Mixed Case.Txt"
}
rm -f "$tmp/f12.img"
mkfs.fat -C -F 12 "$tmp/f12.img" 64 >/dev/null
fill "$tmp/f12.img"
{ cat "$tmp/f12.img"; printf '\001'; } > "$dir/seeds/fat12-exact"
rm -f "$tmp/f16.img"
mkfs.fat -C -F 16 -s 1 -r 64 "$tmp/f16.img" 4200 >/dev/null
fill "$tmp/f16.img"
{ head -c 90000 "$tmp/f16.img"; printf '\000'; } > "$dir/seeds/fat16-head"
rm -f "$tmp/f32.img"
mkfs.fat -C -F 32 -s 1 -f 1 -R 8 "$tmp/f32.img" 33100 >/dev/null
fill "$tmp/f32.img"
{ head -c 290000 "$tmp/f32.img"; printf '\000'; } > "$dir/seeds/fat32-head"
# More layouts, each image's first 290000 bytes: FAT12 with 128 sectors a cluster, FAT16
# with 4096-byte sectors, three FATs, a root of 4096 entries, the head of a 2 GB FAT32
# volume, a FAT32 volume whose main boot sector is gone (its backup at sector 6 is good), and
# a FAT16 volume behind a partition table.
layout() {  # layout NAME SIZE-IN-KB MKFS-OPTIONS...
  local name=$1 size=$2
  shift 2
  rm -f "$tmp/$name.img"
  mkfs.fat "$@" -C "$tmp/$name.img" "$size" >/dev/null
  fill "$tmp/$name.img"
}
head290() { { head -c 290000 "$1"; printf '\000'; } > "$2"; }
layout fat12-s128 32768 -F 12 -s 128
head290 "$tmp/fat12-s128.img" "$dir/seeds/fat12-128-sectors-a-cluster"
layout fat16-4k 32768 -F 16 -S 4096 -s 1
head290 "$tmp/fat16-4k.img" "$dir/seeds/fat16-4096-byte-sectors"
layout fat16-3fats 8192 -F 16 -f 3 -s 1
head290 "$tmp/fat16-3fats.img" "$dir/seeds/fat16-three-fats"
layout fat16-root4096 16384 -F 16 -r 4096 -s 1
head290 "$tmp/fat16-root4096.img" "$dir/seeds/fat16-root-of-4096"
layout fat32-2g 2097152 -F 32
head290 "$tmp/fat32-2g.img" "$dir/seeds/fat32-2gb-head"
cp "$tmp/f32.img" "$tmp/f32-backup.img"
dd if=/dev/zero of="$tmp/f32-backup.img" bs=512 count=1 conv=notrunc status=none
head290 "$tmp/f32-backup.img" "$dir/seeds/fat32-main-boot-sector-gone"
# The partition table: one FAT16 partition (type 0x06) from sector 63.
rm -f "$tmp/part.fs"
mkfs.fat -C -F 16 -s 1 "$tmp/part.fs" 4200 >/dev/null
fill "$tmp/part.fs"
python3 - "$tmp/part.fs" "$tmp/part.img" <<'PY'
import struct, sys
fs = open(sys.argv[1], 'rb').read()
mbr = bytearray(512)
mbr[446:462] = struct.pack('<B3sB3sII', 0, b'\0\0\0', 0x06, b'\0\0\0', 63, len(fs) // 512)
mbr[510:512] = b'\x55\xaa'
open(sys.argv[2], 'wb').write(bytes(mbr) + bytes(62 * 512) + fs)
PY
head290 "$tmp/part.img" "$dir/seeds/fat16-behind-a-partition-table"
exec "$fuzzer" -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=2048 -timeout=20 \
  "$dir/corpus" "$dir/seeds" "$(dirname "$0")/fuzz-regressions"

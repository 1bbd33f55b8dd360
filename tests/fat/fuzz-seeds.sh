#!/usr/bin/env bash
# Makes the fuzzer's seed cards (small FAT12 images whole, the first sectors of FAT16 and
# FAT32 ones) in $1, then runs the fuzzer ($2) on them and on the inputs that once failed
# (fuzz-regressions/) for $3 seconds.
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
exec "$fuzzer" -max_total_time="$seconds" -max_len=300000 -rss_limit_mb=2048 -timeout=20 \
  "$dir/corpus" "$dir/seeds" "$(dirname "$0")/fuzz-regressions"

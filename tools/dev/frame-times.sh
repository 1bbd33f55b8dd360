#!/usr/bin/env bash
# The CPU time of the console's frames: the run command's headless tour (tools/dev/start.sh)
# played on the board runner (build/quernfold-board, the linked build/device/quernfold.bin on
# the emulated core at 48 MHz) on a fresh copy of the sample card, EEPROM and flash, once per
# flash wait-state count; per screen of the tour its steady frame (the last whole frame before
# the picture) and its slowest, in ms of the 20 ms a frame has, then where the slowest
# screen's cycles went. With --max-steady-ms MS it fails when a steady frame at 0 wait states
# takes longer. QUERNFOLD_BUILD names another build folder than build/.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/dev/frame-times.sh [--max-steady-ms MS]   the tour's frame times on the board"
    exit 0 ;;
esac
limit=""
if [ "${1:-}" = "--max-steady-ms" ]; then limit=$2; fi
cd "$(dirname "$0")/../.."
build="${QUERNFOLD_BUILD:-build}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed -n '/^cat > "\$tour\/tour.script" <<SCRIPT$/,/^SCRIPT$/p' tools/dev/start.sh | sed '1d;$d' |
  sed "s|\$tour/|$tmp/|" >"$tmp/tour.script"
status=0
for ws in 0 1; do
  cp "$build/samplecard/card.img" "$build/samplecard/eeprom.bin" "$build/samplecard/flash.bin" "$tmp/"
  "$build/quernfold-board" --wait-states "$ws" --script "$tmp/tour.script" --card "$tmp/card.img" \
    --eeprom "$tmp/eeprom.bin" --flash "$tmp/flash.bin" --cost-report "$tmp/cost-$ws.txt" >/dev/null
done
echo "the tour on the board at 48 MHz: ms of CPU time per frame (a frame has 20 ms)"
printf '%-28s %14s %14s %14s %14s\n' screen "steady, 0 ws" "slowest, 0 ws" "steady, 1 ws" "slowest, 1 ws"
table() { sed -n '3,/^$/p' "$1" | sed '/^$/d' | awk '{print $1, $3, $4}'; }
join <(table "$tmp/cost-0.txt" | sort) <(table "$tmp/cost-1.txt" | sort) | sort -t- -k1,1n |
  while read -r name s0 w0 s1 w1; do
    printf '%-28s %14s %14s %14s %14s\n' "$name" "$s0" "$w0" "$s1" "$w1"
  done
echo
echo "where the cycles of the slowest steady frame's screen went (0 wait states, the whole screen):"
worst=$(table "$tmp/cost-0.txt" | sort -k2,2nr | head -1 | cut -d' ' -f1)
sed -n "/^$worst: cycles per function/,/^$/p" "$tmp/cost-0.txt"
if [ -n "$limit" ]; then
  over=$(table "$tmp/cost-0.txt" | awk -v l="$limit" '$2 > l {print $1 " " $2}')
  if [ -n "$over" ]; then
    echo "steady frames over $limit ms at 0 wait states: $over"
    status=1
  fi
fi
exit $status

#!/usr/bin/env bash
# The CPU time of the console's frames: the run command's headless tour (tools/dev/start.sh)
# played on the board runner (build/quernfold-board, the linked build/device/quernfold.bin on
# the emulated core at 48 MHz) on a fresh copy of the sample card, EEPROM and flash, once per
# flash wait-state count; per screen of the tour its steady frame (the last whole frame before
# the picture) and its slowest, in ms of the 20 ms a frame has, each split into drawing (the
# application's work), the push (the LCD driver), the card (the SD driver), the sound
# interrupt and idle; then where the slowest steady frame's screen spent its cycles, by
# function, and the costliest functions of each screen over 20 ms at 1 wait state. With
# --max-steady-ms MS it fails when a steady frame at 0 wait states takes longer; with --out
# FILE it also writes what it prints to FILE. It always fails when a frame's split does not
# add up to its time. QUERNFOLD_BUILD names another build folder than build/.
set -euo pipefail
usage="usage: tools/dev/frame-times.sh [--max-steady-ms MS] [--out FILE]   the tour's frame times on the board"
limit=""
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) echo "$usage"; exit 0 ;;
    --max-steady-ms) limit=$2; shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/../.."
build="${QUERNFOLD_BUILD:-build}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sed -n '/^cat > "\$tour\/tour.script" <<SCRIPT$/,/^SCRIPT$/p' tools/dev/start.sh | sed '1d;$d' |
  sed "s|\$tour/|$tmp/|" >"$tmp/tour.script"
for ws in 0 1; do
  cp "$build/samplecard/card.img" "$build/samplecard/eeprom.bin" "$build/samplecard/flash.bin" "$tmp/"
  "$build/quernfold-board" --wait-states "$ws" --script "$tmp/tour.script" --card "$tmp/card.img" \
    --eeprom "$tmp/eeprom.bin" --flash "$tmp/flash.bin" --cost-report "$tmp/cost-$ws.txt" >/dev/null
done

# The report's sections: the frame table (screen frames steady slowest), the split (screen
# steady|slowest total drawing push card sound idle).
table() { sed -n '3,/^$/p' "$1" | sed '/^$/d' | awk '{print $1, $3, $4}'; }
split() { sed -n "/^where a frame's time goes/,/^$/p" "$1" | sed '1,3d;/^$/d'; }

report() {
  echo "the tour on the board at 48 MHz: ms of CPU time per frame (a frame has 20 ms)"
  printf '%-28s %14s %14s %14s %14s\n' screen "steady, 0 ws" "slowest, 0 ws" "steady, 1 ws" "slowest, 1 ws"
  join <(table "$tmp/cost-0.txt" | sort) <(table "$tmp/cost-1.txt" | sort) | sort -t- -k1,1n |
    while read -r name s0 w0 s1 w1; do
      printf '%-28s %14s %14s %14s %14s\n' "$name" "$s0" "$w0" "$s1" "$w1"
    done
  for ws in 0 1; do
    echo
    if [ "$ws" = 1 ]; then states="1 wait state"; else states="$ws wait states"; fi
    echo "where the time of a frame goes at $states, ms: drawing (the application's work),"
    echo "push (the LCD driver), card (the SD driver), sound (its interrupt), idle (waiting)"
    printf '%-28s %-8s %7s %8s %8s %8s %8s %8s\n' screen frame total drawing push card sound idle
    split "$tmp/cost-$ws.txt" | while read -r name kind total d p c s i; do
      printf '%-28s %-8s %7s %8s %8s %8s %8s %8s\n' "$name" "$kind" "$total" "$d" "$p" "$c" "$s" "$i"
    done
  done
  echo
  echo "where the cycles of the slowest steady frame's screen went (0 wait states, the whole screen):"
  worst=$(table "$tmp/cost-0.txt" | sort -k2,2nr | head -1 | cut -d' ' -f1)
  sed -n "/^$worst: cycles per function/,/^$/p" "$tmp/cost-0.txt"
  # A screen's cycles in a function over its whole frames: near enough a frame's share (the
  # screen's first part frame counts too, and for the first screen the start-up).
  over=$(table "$tmp/cost-1.txt" | awk '$2 > 20 {print $1}')
  khz=$(head -1 "$tmp/cost-1.txt" | awk '{print $6 * 1000}')  # "CPU time per frame at 48 MHz"
  for name in $over; do
    frames=$(sed -n '3,/^$/p' "$tmp/cost-1.txt" | awk -v n="$name" '$1 == n {print $2}')
    echo
    echo "$name at 1 wait state, over 20 ms: its costliest functions, ms a frame ($frames frames)"
    sed -n "/^$name: cycles per function/,/^$/p" "$tmp/cost-1.txt" | sed '1d;/^$/d' |
      awk -v f="$frames" -v k="$khz" '{c = $1; $1 = ""; printf "  %6.2f %s\n", c / f / k, substr($0, 2)}'
  done
}
if [ -n "$out" ]; then report | tee "$out"; else report; fi

status=0
for ws in 0 1; do
  # Five parts printed to 0.01 ms each: their sum is within 0.03 ms of the frame's time.
  wrong=$(split "$tmp/cost-$ws.txt" |
          awk '{ d = $4 + $5 + $6 + $7 + $8 - $3; if (d > 0.03 || d < -0.03) print $1, $2 }')
  if [ -n "$wrong" ]; then
    echo "frames whose split does not add up to their time at $ws wait states: $wrong"
    status=1
  fi
done
if [ -n "$limit" ]; then
  over=$(table "$tmp/cost-0.txt" | awk -v l="$limit" '$2 > l {print $1 " " $2}')
  if [ -n "$over" ]; then
    echo "steady frames over $limit ms at 0 wait states: $over"
    status=1
  fi
fi
exit $status

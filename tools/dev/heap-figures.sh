#!/usr/bin/env bash
# The heap the program holds at its peak on each main screen: one headless run of the simulator
# per screen, from the start-up to that screen, on a fresh copy of the sample card, EEPROM and
# flash, with the cost report's figure (the simulator's meter, an upper bound of the device's
# live heap bytes) against the program's heap budget. The picture of each screen as the run
# shows it lands in build/heap-figures/. QUERNFOLD_BUILD names another build folder than build/.
set -euo pipefail
case "${1:-}" in
  -h | --help) echo "usage: tools/dev/heap-figures.sh   the heap's peak on each main screen"; exit 0 ;;
esac
cd "$(dirname "$0")/../.."
build="${QUERNFOLD_BUILD:-build}"
out="$build/heap-figures"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
budget=$(sed -n 's/.*kBytes = \([0-9]*\);/\1/p' platform/kit/HeapBudget.h)

# NAME|what it shows|the keys, ';' between the lines of the script
screens=(
  "main-menu|main menu|wait 40"
  "big-folder|browser: Many files, scrolled and paged|wait 15;press A;wait 10;press RIGHT;wait 3;press DOWN;press DOWN;press DOWN;press A;wait 10;hold DOWN 60;press RIGHT;press RIGHT;press RIGHT;wait 3"
  "game-page|game page and its screenshot (Rocket Rescue)|wait 15;press A;wait 10;press A;wait 10;press A;wait 10;press A;wait 30"
  "long-game-page|game page, the longest description (The Long Story of the Quern)|wait 15;press A;wait 10;press A;wait 10;press DOWN;press DOWN;press DOWN;press A;wait 10"
  "bmp-viewer|BMP viewer (the first picture)|wait 15;press A;wait 10;press DOWN;press A;wait 10;press A;wait 30"
  "file-menu-keyboard|file menu, Rename of the 200-character name on the keyboard|wait 15;press A;wait 10;press RIGHT;wait 3;press A;wait 10;press RIGHT;wait 3;press DOWN;wait 2;press C;wait 5;press DOWN;press DOWN;press DOWN;press DOWN;press DOWN;press A;wait 10;press A;press RIGHT;press A;press DOWN;press A;wait 5"
  "loader-install|loader install (Loader v2.der)|wait 15;press A;wait 10;press DOWN;press DOWN;press DOWN;press DOWN;press A;wait 10;press A;wait 10;press A;wait 300"
  "eeprom-backup-restore|EEPROM backup, then a restore|wait 15;press RIGHT;press A;wait 10;press DOWN;press A;wait 60;press A;wait 10;press DOWN;press A;wait 10;press A;wait 100"
  "hex-editor|EEPROM hex editor|wait 15;press RIGHT;press A;wait 10;press DOWN;press DOWN;press DOWN;press DOWN;press A;wait 10;press RIGHT;press A;press UP;press A;wait 5"
  "cookies-restore|cookies manager, a cookie restored|wait 15;press RIGHT;press A;wait 10;press A;wait 30;press A;wait 5;press A;wait 10;press A;wait 60"
  "settings-pickers|Pokitto settings: volume, time and date pickers|wait 15;press RIGHT;press RIGHT;press A;wait 10;press A;wait 10;press A;wait 5;press B;wait 5;press DOWN;press DOWN;press DOWN;press DOWN;press DOWN;wait 2;press A;wait 5;press B;wait 5;press DOWN;wait 2;press A;wait 5"
  "dump-boot-rom|Dump boot ROM|wait 15;press RIGHT;press RIGHT;press A;wait 10;press DOWN;press DOWN;press DOWN;press A;wait 200"
  "sd-benchmark|SD benchmark, whole|wait 15;press RIGHT;press RIGHT;press A;wait 10;press DOWN;press DOWN;press DOWN;press DOWN;press A;press A;wait 520"
  "sound-player|sound player (Ode to Joy)|wait 15;press A;wait 10;press DOWN;press DOWN;press A;wait 10;press A;wait 60"
)

if [ ! -f "$build/sample/card.img" ] || [ ! -f "$build/sample/eeprom.bin" ] || [ ! -f "$build/sample/flash.bin" ]; then
  cmake --build "$build" --target samplecard
fi
printf '%-24s %6s  %s\n' "screen" "peak" "what the run shows (budget $budget bytes)"
worst=0
for entry in "${screens[@]}"; do
  IFS='|' read -r name what keys <<<"$entry"
  cp "$build/samplecard/card.img" "$build/samplecard/eeprom.bin" "$build/samplecard/flash.bin" "$tmp/"
  { tr ';' '\n' <<<"$keys"; echo; echo "png $out/$name.png"; } >"$tmp/script"
  "$build/quernfold-sim" --headless --script "$tmp/script" --card "$tmp/card.img" --eeprom "$tmp/eeprom.bin" \
    --flash "$tmp/flash.bin" --cost-report "$tmp/cost.txt" >/dev/null
  peak=$(sed -n 's/^heap at its peak: \([0-9]*\) bytes.*/\1/p' "$tmp/cost.txt")
  blocks=$(sed -n 's/^heap at its peak: [0-9]* bytes in \(.*\)/\1/p' "$tmp/cost.txt")
  printf '%-24s %6s  %s; %s\n' "$name" "$peak" "$what" "$blocks"
  [ "$peak" -gt "$worst" ] && worst=$peak
done
echo "the most: $worst of $budget bytes; pictures in $out"

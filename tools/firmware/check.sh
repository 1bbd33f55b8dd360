#!/usr/bin/env bash
# Checks the built firmware in DEVICE_BUILD_DIR (default build/device): the image is there,
# its vector checksum is right, and its footprint is within the budgets.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/firmware/check.sh [DEVICE_BUILD_DIR]"
    echo "Checks the firmware in DEVICE_BUILD_DIR (default build/device): the image is there, its"
    echo "vector checksum is right, and its footprint is within the budgets; exit 1 when not."
    exit 0 ;;
esac
src=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$src/build/device}
for f in quernfold.elf quernfold.bin quernfold.map; do
  [ -f "$dir/$f" ] || { echo "firmware check: $dir/$f is missing" >&2; exit 1; }
done
python3 "$src/tools/firmware/checksum.py" --check "$dir/quernfold.elf"
python3 "$src/tools/firmware/checksum.py" --check "$dir/quernfold.bin"
python3 "$src/tools/firmware/footprint.py" --elf "$dir/quernfold.elf" --map "$dir/quernfold.map" \
  --source "$src" --build "$dir" --objdump "${DEVICE_OBJDUMP:-arm-none-eabi-objdump}" \
  --indirect "$src/platform/device/indirect-calls.txt" --out "$dir/footprint-check.txt"

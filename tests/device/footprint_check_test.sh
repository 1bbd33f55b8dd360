#!/usr/bin/env bash
# The footprint check has teeth: on the real firmware it passes with the project's list of
# indirect calls, and fails, naming the callers, when the list says nothing; it fails when the
# program's heap budget is more than the heap; a vector table without its checksum is refused.
# usage: footprint_check_test.sh SOURCE_DIR DEVICE_BUILD_DIR
set -uo pipefail
src=$1
dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() {
  python3 "$src/tools/firmware/footprint.py" --elf "$dir/quernfold.elf" --map "$dir/quernfold.map" \
    --source "${2:-$src}" --build "$dir" --indirect "$1" >"$tmp/out" 2>&1
}
run "$src/platform/device/indirect-calls.txt" || { cat "$tmp/out"; echo "FAIL: the check fails on the real list"; exit 1; }
: >"$tmp/empty.txt"
if run "$tmp/empty.txt"; then echo "FAIL: unlisted indirect calls pass"; exit 1; fi
grep -q "indirect call not resolved by empty.txt: resetStart" "$tmp/out" || { cat "$tmp/out"; echo "FAIL: the callers are not named"; exit 1; }
grep -q "^budgets: FAILED" "$tmp/out" || { echo "FAIL: no verdict"; exit 1; }
# The same sources with a heap budget one byte more than the heap the layout leaves.
heap=$(sed -n 's/^heap: \([0-9]*\) bytes.*/\1/p' "$dir/footprint.txt")
mkdir -p "$tmp/src/platform/kit" "$tmp/src/platform/device"
cp "$src/platform/device/LcdDriver.h" "$tmp/src/platform/device/"
sed "s/kBytes = [0-9]*/kBytes = $((heap + 1))/" "$src/platform/kit/HeapBudget.h" >"$tmp/src/platform/kit/HeapBudget.h"
if run "$src/platform/device/indirect-calls.txt" "$tmp/src"; then echo "FAIL: a heap budget over the heap passes"; exit 1; fi
grep -q "heap $heap < the program's budget $((heap + 1))" "$tmp/out" || { cat "$tmp/out"; echo "FAIL: the heap budget is not named"; exit 1; }
cp "$dir/quernfold.bin" "$tmp/bad.bin"
printf '\x00\x00\x00\x00' | dd of="$tmp/bad.bin" bs=1 seek=28 conv=notrunc status=none
if python3 "$src/tools/firmware/checksum.py" --check "$tmp/bad.bin" 2>/dev/null; then
  echo "FAIL: a wrong vector checksum passes"; exit 1
fi
echo "footprint check: OK"

#!/usr/bin/env bash
# Checks the names of the tree's C++ with its .clang-tidy: every source the simulator's build
# (build/) and the firmware's (build/device/) compile, and the headers of the tree they
# include. Run it after tools/dev/build.sh; the test command does.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/dev/tidy.sh [BUILD]   checks names with .clang-tidy over the sources BUILD"
    echo "(default build/) and BUILD/device compile; fails with each name it refuses"
    exit 0 ;;
esac
cd "$(dirname "$0")/../.."
root=$PWD
build=${1:-build}
tree="^$root/(app|ui|browser|eeprom|settings|platform|sim|tools|tests)/"
jobs=$(nproc)

# GCC's attributes that clang does not know are no concern of the names' check.
common_args=(-extra-arg=-Wno-unknown-attributes)
# The firmware's sources are compiled by the cross compiler, whose own headers clang has to be
# told of.
device_args=(-extra-arg=--target=arm-none-eabi)
while read -r dir; do
  device_args+=("-extra-arg=-isystem$dir")
done < <(echo | arm-none-eabi-g++ -mcpu=cortex-m0plus -mthumb -xc++ -E -v - 2>&1 |
         sed -n '/#include <...> search starts here/,/End of search list/p' | sed -n 's/^ //p')

status=0
check() {
  local out
  out=$(run-clang-tidy -quiet -j "$jobs" -header-filter="$tree" "${common_args[@]}" "$@" 2>&1) || status=1
  sed "s/\x1b\[[0-9;]*m//g" <<<"$out" | grep -E "(error|warning): " | sed "s|^$root/||" | sort -u || true
}
check -p "$build" "$tree"
check -p "$build/device" "${device_args[@]}" "^$root/platform/device/"
if [ $status -ne 0 ]; then
  echo "tidy: names as .clang-tidy and CONVENTIONS.md want them (see above)" >&2
  exit 1
fi
echo "tidy: every name as .clang-tidy has it"

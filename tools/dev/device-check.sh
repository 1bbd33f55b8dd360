#!/usr/bin/env bash
# The device check: compiles the application's libraries, the device's own sources, the
# platform headers and the generated art for the device (Cortex-M0+, Thumb, -Os, no
# exceptions, no RTTI, newlib) and prints the footprint: text, data and bss of each object and
# in total, and the largest stack frames. Nothing is linked (the device's kit is not part of
# this tree); a compile error or warning, or a host-only header or call in the application,
# fails the check. cmake/DeviceCheck.cmake runs it with the sources of the build's targets
# (`cmake --build build --target device-check`).
#
# usage: DEVICE_WARNINGS="-Wall ..." tools/dev/device-check.sh BUILD_DIR SOURCE.cpp...
# The report is also written to BUILD_DIR/device-check/footprint.txt.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: device-check.sh BUILD_DIR SOURCE.cpp...}
shift
[ $# -gt 0 ] || { echo "device-check: no sources given" >&2; exit 2; }
out="$build/device-check"
rm -rf "$out"
mkdir -p "$out/obj"

CXX=${DEVICE_CXX:-arm-none-eabi-g++}
SIZE=${DEVICE_SIZE:-arm-none-eabi-size}
read -r -a warnings <<<"${DEVICE_WARNINGS:?set by cmake/DeviceCheck.cmake: the warning flags of the build}"
flags=(-std=c++20 -mcpu=cortex-m0plus -mthumb -Os -fno-exceptions -fno-rtti -fstack-usage
       -ffunction-sections -fdata-sections "${warnings[@]}" -I"$src")

sources=("$@")
# The folders of the project's own sources (not the generated art), headers included.
own_dirs=$(printf '%s\n' "${sources[@]}" | grep "^$src/" | grep -v "^$build/" | xargs -n1 dirname | sort -u)

# Host-only code must not creep into the application.
bad=$(echo "$own_dirs" |
  xargs -r grep -rnE '#include[[:space:]]*[<"](iostream|fstream|sstream|thread|mutex|chrono|filesystem|future|unistd\.h|sys/[a-z]+\.h|platform/host/[^">]*)[">]' \
    --include='*.cpp' --include='*.h' || true)
if [ -n "$bad" ]; then
  echo "device-check: host-only includes in the application:" >&2
  echo "$bad" >&2
  exit 1
fi

# The clock is the kit's (Pokitto::time); the C library's reads the host's clock on the host.
bad=$(echo "$own_dirs" |
  xargs -r grep -rnE '(^|[^A-Za-z0-9_])(std)?::time[[:space:]]*\(' --include='*.cpp' --include='*.h' || true)
if [ -n "$bad" ]; then
  echo "device-check: the C library's clock in the application (use Pokitto::time):" >&2
  echo "$bad" >&2
  exit 1
fi

# Every platform header, compiled on its own for the device.
headers_tu="$out/platform_headers.cpp"
{
  for h in "$src"/platform/*.h; do echo "#include \"platform/$(basename "$h")\""; done
} >"$headers_tu"
sources+=("$headers_tu")

objects=()
for s in "${sources[@]}"; do
  rel=${s#"$src"/}
  rel=${rel#"$build"/}
  objects+=("$out/obj/${rel//\//_}.o")
done

export CXX out src build
printf '%s\n' "${sources[@]}" | xargs -P 4 -I{} bash -c '
  s="{}"; rel=${s#"$src"/}; rel=${rel#"$build"/}; o="$out/obj/${rel//\//_}.o"
  "$CXX" '"${flags[*]@Q}"' -c "$s" -o "$o" || { echo "device-check: $rel does not compile for the device" >&2; exit 255; }'

{
  echo "Device footprint (Cortex-M0+, -Os; not linked: the kit and libraries are not counted)"
  echo
  (cd "$out/obj" && "$SIZE" -t *.o)
  echo
  echo "Largest stack frames (bytes):"
  cat "$out"/obj/*.su 2>/dev/null | sed "s|$src/||" | awk -F"\t" '{ printf "%8d  %-8s %s\n", $2, $3, $1 }' | sort -rn | awk 'NR <= 15'
} | tee "$out/footprint.txt"

#!/usr/bin/env bash
# Proves that the Release and Debug builds compile: configures each into its own folder,
# build-types/Release/ and build-types/Debug/ (nothing of build/ is reused), and builds what
# the build type changes: the libraries, the simulator, the tools and the test executables,
# without running any test (the tests are listed when they run, not after the link). The
# firmware (always its own cross build, build/device/) and the card fuzzer (always clang at
# -O1) do not depend on the build type and are left out.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/dev/build-types.sh [BUILD_TYPE...]   builds the Release and Debug builds"
    echo "(or the types named) into build-types/TYPE/, the tests compiled but not run"
    exit 0 ;;
esac
cd "$(dirname "$0")/../.."
types=("$@")
[ ${#types[@]} -gt 0 ] || types=(Release Debug)
independent=(firmware tests/fat/fat_fuzzer)

# The targets a folder's `all` stands for, each folder's own `all` opened in turn.
targets_of() {
  local dir=$1 target
  while read -r target; do
    case "$target" in
      */all) targets_of "$dir" "$target" ;;
      *) echo "$target" ;;
    esac
  done < <(ninja -C "$dir" -t query "$2" | sed -n '/^  input:/,/^  outputs:/{/^    /s/^ *//p}')
}

for type in "${types[@]}"; do
  dir="build-types/$type"
  echo "== $type build (into $dir/)"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
  mapfile -t targets < <(targets_of "$dir" all | grep -vxF -f <(printf '%s\n' "${independent[@]}"))
  cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
done

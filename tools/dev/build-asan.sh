#!/usr/bin/env bash
# Configures and builds the sanitizer build into build-asan/: the whole tree with clang, under
# AddressSanitizer and UndefinedBehaviorSanitizer (any finding stops the program), with the
# coverage that libFuzzer needs, so that the application's fuzz targets link libFuzzer there.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/dev/build-asan.sh   the sanitizer build with clang, into build-asan/"
    exit 0 ;;
esac
cd "$(dirname "$0")/../.."
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build build-asan

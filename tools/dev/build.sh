#!/usr/bin/env bash
# Configures and builds into build/.
set -euo pipefail
case "${1:-}" in
  -h | --help) echo "usage: tools/dev/build.sh   configures and builds into build/"; exit 0 ;;
esac
cd "$(dirname "$0")/../.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

#!/usr/bin/env bash
# The loop while writing code: builds build/ and runs every test but the slow ones (the
# window under Xvfb, the web page, the card fuzzer's seeds), with the names of those that
# fail. Extra arguments go to ctest (tools/dev/quick.sh -L fat: the card layer's alone).
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/dev/quick.sh [CTEST-ARGS...]   builds build/ and runs the fast tests"
    echo "(ctest -LE slow); e.g. -L browser for one folder's, -R Pattern for some"
    exit 0 ;;
esac
cd "$(dirname "$0")/../.."
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
ctest --test-dir build -LE slow -j "$(nproc)" --output-on-failure "$@"

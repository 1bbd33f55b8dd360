#!/usr/bin/env bash
# Sets up, checks the format, builds (the simulator and the firmware), checks the names and
# runs every test, then compiles the Release and Debug builds (build-types/, the tests built
# but not run), then builds the whole suite again with clang under AddressSanitizer,
# UndefinedBehaviorSanitizer and leak checking (build-asan/), runs it, and fuzzes the
# application's fuzz targets there for a few seconds each; then shows the firmware's
# footprint. After the first build's tests: the firmware's frame times on the board, and every
# whole-program run of the gallery played on the board.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: ./test.sh   sets up, builds and runs every test, compiles the Release and Debug"
    echo "builds (build-types/), runs the sanitizer build's tests and fuzzing (build-asan/), and"
    echo "shows the firmware's footprint"
    exit 0 ;;
esac
cd "$(dirname "$0")"
bash tools/dev/setup.sh
bash tools/dev/format.sh --check
bash tools/dev/build.sh
bash tools/dev/tidy.sh
# The board's replay of recorded runs comes after: it plays every one the gallery shows, which
# the other tests make.
ctest --test-dir build --output-on-failure -j "$(nproc)" -E '^board\.replayed_runs$'
# The firmware's frame times on the board, as board.frame_times measured them.
cat build/frame-times.txt
# Every whole-program run the gallery shows, played again on the board and on the simulator.
QUERNFOLD_BOARD_RUNS=every ctest --test-dir build --output-on-failure -R '^board\.replayed_runs$'
bash tools/dev/build-types.sh
bash tools/dev/build-asan.sh
# The card fuzzer already ran with the sanitizers in the first build. The window tests start
# SDL, whose display and sound drivers are loaded and unloaded again while it runs: what they
# keep carries no library name to suppress it by, so leak checking is off for those alone.
sanitizer_env=(UBSAN_OPTIONS=print_stacktrace=1
               LSAN_OPTIONS="suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0")
env "${sanitizer_env[@]}" ASAN_OPTIONS=detect_leaks=0 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -R '^WindowTest\.' -FA quernfold_screens
env "${sanitizer_env[@]}" ASAN_OPTIONS=detect_leaks=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E '^(fat_fuzz_mount_and_walk|WindowTest\..*)$'
# The firmware's footprint, as its build measured it.
cat build/device/footprint.txt
echo "The screens the tests reach: build/screens/index.html"

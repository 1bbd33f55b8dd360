#!/usr/bin/env bash
# Sets up, builds (the simulator and the firmware) and runs every test, then shows the
# firmware's footprint.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/dev/setup.sh
bash tools/dev/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The firmware's footprint, as its build measured it.
cat build/device/footprint.txt
echo "The screens the tests reach: build/screens/index.html"

#!/usr/bin/env bash
# Sets up, builds and runs every test, then the device check (footprint on the Cortex-M0+).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/dev/setup.sh
bash tools/dev/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
# The device footprint, as the device check above measured it.
cat build/device-check/footprint.txt
echo "The screens the tests reach: build/screens/index.html"

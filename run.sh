#!/usr/bin/env bash
# Sets up, builds and runs Quernfold in the simulator on the built-in sample card.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/dev/setup.sh
bash tools/dev/build.sh
exec bash tools/dev/start.sh "$@"

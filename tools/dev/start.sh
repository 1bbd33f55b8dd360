#!/usr/bin/env bash
# Starts the simulator: in a window when a display is there, else a headless tour.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec build/quernfold-sim "$@"

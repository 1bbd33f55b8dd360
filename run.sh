#!/usr/bin/env bash
# Sets up, builds and runs Quernfold in the simulator on the built-in sample card; with --web,
# builds the web page and serves it on the loopback address.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/dev/setup.sh
bash tools/dev/build.sh
# --web: the page in the browser instead (tools/dev/serve-web.sh).
if [ "${1:-}" = "--web" ]; then shift; exec bash tools/dev/serve-web.sh "$@"; fi
exec bash tools/dev/start.sh "$@"

#!/usr/bin/env bash
# Sets up, builds and runs Quernfold in the simulator on the built-in sample card; with --web,
# builds the web page and serves it on the loopback address.
set -euo pipefail
cd "$(dirname "$0")"
help=false
for a in "$@"; do [ "$a" = --help ] || [ "$a" = -h ] && help=true; done
# --web: the page in the browser instead (tools/dev/serve-web.sh), whose usage needs nothing
# set up or built.
if [ "${1:-}" = "--web" ] && $help; then exec bash tools/dev/serve-web.sh --help; fi
bash tools/dev/setup.sh
bash tools/dev/build.sh
if [ "${1:-}" = "--web" ]; then shift; exec bash tools/dev/serve-web.sh "$@"; fi
# --help: these two lines, then the simulator's options (tools/dev/start.sh).
if $help; then
  echo "usage: ./run.sh [SIMULATOR OPTIONS]   the simulator on the sample card"
  echo "       ./run.sh --web [--port N]      the web page, served on the loopback address"
  echo
fi
exec bash tools/dev/start.sh "$@"

#!/usr/bin/env bash
# Sets up, builds what the run needs (the window and the command-line simulator, the card tool
# and the sample card; none of the tests, which ./test.sh builds and runs) and runs Quernfold in
# the simulator on the built-in sample card (tools/dev/start.sh). With --web: builds the web page
# and serves it on the loopback address (tools/dev/serve-web.sh). --help answers at once,
# setting up and building nothing.
set -euo pipefail
cd "$(dirname "$0")"
help=false
for a in "$@"; do if [ "$a" = --help ] || [ "$a" = -h ]; then help=true; fi; done

if [ "${1:-}" = --web ]; then
  shift
  if $help; then exec bash tools/dev/serve-web.sh --help; fi
  # A bad or busy --port is said before anything is set up or built.
  bash tools/dev/serve-web.sh --check "$@"
  bash tools/dev/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target samplecard
  exec bash tools/dev/serve-web.sh "$@"
fi

if $help; then
  echo "usage: ./run.sh [SIMULATOR OPTIONS]   the simulator on the sample card"
  echo "       ./run.sh --web [--port N]      the web page, served on the loopback address"
  echo
  # The simulator's options, from the window front end where it is built already.
  if [ -x build/quernfold-window ]; then
    exec build/quernfold-window --help
  fi
  cat <<'USAGE'
The simulator is not built yet (the first ./run.sh builds it); then ./run.sh --help lists all of
its options. The main ones: --card IMAGE, --card-dir DIR or --no-card instead of the sample
card; --eeprom FILE and --flash FILE; --script FILE (a key script: wait N, press KEY, png FILE,
lcd FILE, fb FILE, ...); --headless; --record FILE (the keys pressed in the window, as a key
script); --gif FILE (the run as an animated GIF).
USAGE
  exit 0
fi

bash tools/dev/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quernfold-window quernfold-sim quernfold-card samplecard
exec bash tools/dev/start.sh "$@"

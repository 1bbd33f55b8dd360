#!/usr/bin/env bash
# Builds the web page (sim/web/build.sh) and serves it on the loopback address with Python's
# own small server, printing the address to open. --port N picks the port (default 8220).
# QUERNFOLD_BUILD names another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${QUERNFOLD_BUILD:-build}"
port=8220
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help)
      cat <<'USAGE'
usage: ./run.sh --web [--port N]   (or tools/dev/serve-web.sh [--port N])
Builds the web page into build/web/ and serves it on http://127.0.0.1:N/ (default 8220) until
Ctrl+C. QUERNFOLD_BUILD names another build folder than build/.
USAGE
      exit 0 ;;
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    *) echo "serve-web.sh: unknown option $1 (only --port N)" >&2; exit 2 ;;
  esac
done
bash sim/web/build.sh "$build"
echo "Quernfold in the browser: open http://127.0.0.1:$port/ (Ctrl+C ends the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$build/web" "$port"

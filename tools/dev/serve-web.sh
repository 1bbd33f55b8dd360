#!/usr/bin/env bash
# Builds the web page (sim/web/build.sh) and serves it on the loopback address with Python's
# own small server, printing the address to open. --port N picks the port (default 8220).
# QUERNFOLD_BUILD names another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${QUERNFOLD_BUILD:-build}"
port=8220
check=false
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help)
      cat <<'USAGE'
usage: ./run.sh --web [--port N]   (or tools/dev/serve-web.sh [--port N])
Builds the web page into build/web/ and serves it on http://127.0.0.1:N/ (default 8220; N from
1 to 65535) until Ctrl+C. --check only says whether the port can be used. QUERNFOLD_BUILD names
another build folder than build/.
USAGE
      exit 0 ;;
    --port)
      [ $# -ge 2 ] || { echo "serve-web.sh: --port needs a number from 1 to 65535" >&2; exit 2; }
      port=$2
      shift 2 ;;
    --check) check=true; shift ;;
    *) echo "serve-web.sh: unknown option $1 (only --port N)" >&2; exit 2 ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ $((10#$port)) -lt 1 ] || [ $((10#$port)) -gt 65535 ]; then
  echo "serve-web.sh: --port takes a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
port=$((10#$port))
# The server's own bind, tried first: a port that another program holds is said in a sentence.
free_port() {
  python3 - "$port" <<'PY'
import errno, socket, sys
port = int(sys.argv[1])
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    s.bind(("127.0.0.1", port))
except OSError as e:
    if e.errno == errno.EADDRINUSE:
        print(f"serve-web.sh: port {port} on 127.0.0.1 is in use (another server?); "
              f"pick another with --port N, e.g. ./run.sh --web --port {port % 65535 + 1}",
              file=sys.stderr)
    else:
        print(f"serve-web.sh: cannot serve on port {port}: {e.strerror}; "
              "pick another with --port N", file=sys.stderr)
    sys.exit(2)
PY
}
free_port || exit 2
$check && exit 0
bash sim/web/build.sh "$build"
free_port || exit 2
echo "Quernfold in the browser: open http://127.0.0.1:$port/ (Ctrl+C ends the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory "$build/web" "$port"

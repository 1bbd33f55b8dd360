#!/usr/bin/env bash
# Installs the Debian packages the build, the simulator and the tests need, if any is missing.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: tools/dev/setup.sh   installs the missing Debian packages (with sudo when not"
    echo "root) and the web page test's npm package"
    exit 0 ;;
esac

packages=(
  cmake ninja-build g++ python3 pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libsdl2-dev libunicorn-dev libgif-dev
  gcc-arm-none-eabi libnewlib-arm-none-eabi binutils-arm-none-eabi
  libstdc++-arm-none-eabi-newlib libstdc++-arm-none-eabi-dev
  dosfstools mtools
  clang libclang-rt-14-dev clang-format clang-tidy
  xvfb xauth imagemagick xdotool
  sox
  emscripten chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Another apt-get (a second setup, the machine's own updates) may hold apt's locks: wait for
# them (up to ten minutes) rather than fail.
apt_get() {
  local out
  for _ in $(seq 1 120); do
    if out=$("$@" 2>&1); then
      [ -z "$out" ] || printf '%s\n' "$out"
      return 0
    fi
    if ! grep -q "Could not get lock\|Unable to lock\|Unable to acquire" <<<"$out"; then
      printf '%s\n' "$out" >&2
      return 1
    fi
    sleep 5
  done
  printf '%s\n' "$out" >&2
  return 1
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  apt_get $SUDO apt-get update -qq
  apt_get $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The web page's browser test drives Debian's chromium with playwright-core from the npm
# registry (the package only: it downloads no browser of its own).
if ! command -v npm >/dev/null; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  apt_get $SUDO apt-get update -qq
  apt_get $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
fi
web_test="$(dirname "$0")/../../tests/web"
if [ ! -f "$web_test/node_modules/playwright-core/package.json" ]; then
  npm ci --prefix "$web_test" --no-audit --no-fund --loglevel=error
fi

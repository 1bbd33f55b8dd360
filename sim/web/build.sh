#!/usr/bin/env bash
# Builds the web page into BUILD/web/ (BUILD: the desktop build folder, default build/): the
# program for the browser (emscripten, configured from sim/web into BUILD/web-build/), the page
# (sim/web/page/) and the sample card (its sectors that hold data, pack-card.py) with its
# EEPROM and flash, gzipped (the page unpacks them). The sample card comes from the desktop build's pristine copy (BUILD/samplecard/).
# Serve the folder as static files (tools/dev/serve-web.sh); the page fetches nothing else.
set -euo pipefail
case "${1:-}" in
  -h | --help)
    echo "usage: sim/web/build.sh [BUILD]   the web page into BUILD/web/ (BUILD: default build/)"
    exit 0 ;;
esac
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
command -v emcmake >/dev/null || { echo "build.sh: emscripten is missing (tools/dev/setup.sh installs it)" >&2; exit 1; }

sample="$build/samplecard"
if [ ! -f "$sample/card.img" ] || [ ! -f "$sample/eeprom.bin" ] || [ ! -f "$sample/flash.bin" ]; then
  cmake --build "$build" --target samplecard
fi

# Debian's emscripten finds Debian's JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
if [ ! -f "$build/web-build/build.ninja" ]; then
  emcmake cmake -S "$src/sim/web" -B "$build/web-build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build/web-build"

out="$build/web"
mkdir -p "$out/sample"
cp "$src"/sim/web/page/* "$build/web-build/quernfold-web.js" "$build/web-build/quernfold-web.wasm" "$out/"
rm -f "$out/sample/card.img.gz"
if [ ! -f "$out/sample/card.sparse.gz" ] || [ "$sample/card.img" -nt "$out/sample/card.sparse.gz" ]; then
  python3 "$src/sim/web/pack-card.py" "$sample/card.img" "$out/sample/card.sparse.gz.tmp"
  mv "$out/sample/card.sparse.gz.tmp" "$out/sample/card.sparse.gz"
fi
for f in eeprom.bin flash.bin; do
  if [ ! -f "$out/sample/$f.gz" ] || [ "$sample/$f" -nt "$out/sample/$f.gz" ]; then
    gzip -9 -n -c "$sample/$f" >"$out/sample/$f.gz.tmp"
    mv "$out/sample/$f.gz.tmp" "$out/sample/$f.gz"
  fi
done
echo "The web page is in $out ($(du -sk "$out" | cut -f1) KB)"

#!/usr/bin/env bash
# Builds the web page into BUILD/web and runs its browser test (page-test.mjs).
# usage: run-page-test.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run-page-test.sh BUILD_DIR}" && pwd)
[ -f "$here/node_modules/playwright-core/package.json" ] ||
  { echo "run-page-test.sh: playwright-core is missing (tools/dev/setup.sh installs it)" >&2; exit 1; }
bash "$here/../../sim/web/build.sh" "$build"
exec node "$here/page-test.mjs" "$build"

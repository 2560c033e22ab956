#!/bin/bash
# Builds the web page with emscripten into build-web/site, a folder to put
# on any web server as it is. Prints that folder's path last.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" web
# Debian's emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build="$root/build-web"
emcmake cmake -S "$root" -B "$build" -G Ninja -DBBSAD_WERROR=ON \
  > /dev/null
cmake --build "$build" -j 2 >&2
echo "$build/site"

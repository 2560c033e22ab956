#!/bin/bash
# Builds the web page with emscripten into build-web/site, a folder to put
# on any web server as it is. Prints that folder's path last.
# Usage: web-build.sh [NATIVE_PICTURE_CHECKER]
# The picture is checked and embedded by the native bbsad-check-picture:
# the one given, or else the one of the native build tree build/ (made, and
# the tree configured, when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
checker=${1:-}
"$root/scripts/install-deps.sh" web
"$root/scripts/npm-deps.sh"   # fast-png, which the page ships
if [ -z "$checker" ]; then
  "$root/scripts/install-deps.sh" build
  [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -G Ninja > /dev/null
  cmake --build "$root/build" --target bbsad-check-picture >&2
  checker=$root/build/tools/check_picture/bbsad-check-picture
fi
[ -x "$checker" ] || { echo "web-build.sh: no picture checker at $checker" >&2; exit 1; }
checker=$(realpath "$checker")
# Debian's emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root" -B "$root/build-web" -G Ninja -DBBSAD_WERROR=ON \
  -DBBSAD_PICTURE_TOOL="$checker" > /dev/null
cmake --build "$root/build-web" -j 2 >&2
echo "$root/build-web/site"

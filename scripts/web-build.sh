#!/bin/bash
# Builds the web page with emscripten into build-web/site, a folder to put
# on any web server as it is. Prints that folder's path last.
# Usage: web-build.sh [NATIVE_PICTURE_CHECKER NATIVE_ICON_MAKER]
# The picture is checked and embedded by the native bbsad-check-picture, and
# the page's icon drawn from it by the native bbsad-make-icon: the ones
# given, or else those of the native build tree build/ (made, and the tree
# configured, when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
checker=${1:-}
icon_maker=${2:-}
"$root/scripts/install-deps.sh" web
"$root/scripts/npm-deps.sh"   # fast-png, which the page ships
if [ -z "$checker" ] || [ -z "$icon_maker" ]; then
  "$root/scripts/install-deps.sh" build
  [ -f "$root/build/CMakeCache.txt" ] || cmake -S "$root" -B "$root/build" -G Ninja > /dev/null
  cmake --build "$root/build" --target bbsad-check-picture bbsad-make-icon >&2
  checker=${checker:-$root/build/tools/check_picture/bbsad-check-picture}
  icon_maker=${icon_maker:-$root/build/tools/make_icon/bbsad-make-icon}
fi
[ -x "$checker" ] || { echo "web-build.sh: no picture checker at $checker" >&2; exit 1; }
[ -x "$icon_maker" ] || { echo "web-build.sh: no icon maker at $icon_maker" >&2; exit 1; }
checker=$(realpath "$checker")
icon_maker=$(realpath "$icon_maker")
# Debian's emscripten finds its JavaScript modules (acorn) only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root" -B "$root/build-web" -G Ninja -DBBSAD_WERROR=ON \
  -DBBSAD_PICTURE_TOOL="$checker" -DBBSAD_ICON_TOOL="$icon_maker" > /dev/null
cmake --build "$root/build-web" -j 2 >&2
echo "$root/build-web/site"

#!/bin/bash
# Builds the built-in ad's web site into build/site, a folder to put on any
# web server as it is: the prebuilt site (the page and the show, compiled
# with emscripten, which the native build does as a project of its own once
# emscripten is there), made into the ad's site by bbsad-make-site from the
# built-in picture. Prints the folder last.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build web
"$root/scripts/configure.sh" "$root/build"
cmake --build "$root/build" -j 2 --target bbsad_site >&2
echo "$root/build/site"

#!/bin/bash
# The web page in a real browser (web_page_test.mjs), built first with
# emscripten when its sources have changed.
# Usage: web_page_test.sh ROOT BBSAD NATIVE_PICTURE_CHECKER NATIVE_ICON_MAKER
set -euo pipefail
root=$1 bbsad=$2 checker=$3 icon_maker=$4
site=$("$root/scripts/web-build.sh" "$checker" "$icon_maker" | tail -n 1)
exec node "$root/tests/web_page_test.mjs" "$bbsad" "$site" "$root/assets/ad.txt"

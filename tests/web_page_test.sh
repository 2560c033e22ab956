#!/bin/bash
# The web page in a real browser (web_page_test.mjs): the built-in ad's
# site, which the build makes with bbsad-make-site from the prebuilt site
# where emscripten is installed, and another ad's site made by the tool.
# Usage: web_page_test.sh ROOT BBSAD SITE_DIR MAKE_SITE MAKE_ICON
set -euo pipefail
root=$1 bbsad=$2 site=$3 make_site=$4 make_icon=$5
if [ ! -f "$site/index.html" ]; then
  echo "FAIL: no web site at $site: the build left it out (configure says why;" \
       "scripts/web-build.sh installs what it needs and builds it)" >&2
  exit 1
fi
exec node "$root/tests/web_page_test.mjs" "$bbsad" "$site" "$root/assets/ad.txt" \
  "$make_site" "$make_icon" "$root/docs/artwork-picture.png"

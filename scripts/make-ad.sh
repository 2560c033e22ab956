#!/bin/bash
# Readies build/ for making your own ad: installs the generator's packages
# (cairo and the fonts), configures the build again so that it finds them,
# and builds the generator, the checker and the show.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build picture
"$root/scripts/configure.sh" "$root/build"
cmake --build "$root/build" --target bbsad bbsad-check-picture bbsad-make-picture
echo "ready: build/tools/make_picture/bbsad-make-picture assets/ad.txt my-ad.png"

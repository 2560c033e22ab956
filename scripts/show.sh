#!/bin/bash
# Sets up a fresh Debian machine, builds bbsad and runs the show.
# Any arguments go to bbsad (try --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" build
"$root/scripts/configure.sh" "$root/build"
cmake --build "$root/build" --target bbsad
exec "$root/build/platform/app/bbsad" "$@"

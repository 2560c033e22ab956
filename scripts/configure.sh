#!/bin/bash
# Configures a build tree (Ninja), quietly but for what it says about the
# project: which parts are not built, and why.
# Usage: configure.sh BUILD_DIR [CMAKE_OPTIONS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S "$root" -B "$build" -G Ninja "$@" > "$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
sed -n 's/^-- bbsad: /bbsad: /p' "$log" >&2

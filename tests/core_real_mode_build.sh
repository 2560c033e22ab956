#!/bin/bash
# Compiles every core source, and the show sequence instantiated on a
# minimal adapter, with the flags of the real-mode DOS build.
set -euo pipefail
# usage: core_real_mode_build.sh CXX SOURCE_ROOT REAL_MODE_FLAGS...
cxx=$1
root=$2
shift 2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=("$@" -Wall -Wextra -Werror -I "$root")
status=0
for source in "$root"/fire/*.cpp "$root"/artwork/*.cpp "$root"/show/*.cpp \
              "$root"/tests/core_real_mode_instance.cpp; do
  [ -e "$source" ] || continue
  if "$cxx" "${flags[@]}" -c "$source" -o "$out/$(basename "$source").o"; then
    echo "ok: $source"
  else
    echo "FAILED: $source does not build for real-mode DOS" >&2
    status=1
  fi
done
exit $status

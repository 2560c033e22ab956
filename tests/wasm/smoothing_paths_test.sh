#!/bin/bash
# Builds the smoothing paths check with emscripten and WebAssembly SIMD128,
# as the web page is built, and runs it under Node.js. The module is one
# file: this emscripten would otherwise fetch() the .wasm, which Node.js
# cannot do from a path.
# Usage: smoothing_paths_test.sh EM++ NODE SOURCE_ROOT
set -euo pipefail
emxx=$1
node=$2
root=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Debian's emscripten finds its JavaScript modules only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
"$emxx" -std=c++20 -O2 -msimd128 -fno-exceptions -fno-rtti -Wall -Wextra -Werror \
  -I "$root" -I "$root/tests" "$root/tests/wasm/smoothing_paths_check.cpp" \
  "$root/fire/fire_field.cpp" "$root/fire/smoothing.cpp" -sENVIRONMENT=node -sSINGLE_FILE \
  -o "$out/check.js"
"$node" "$out/check.js"

#!/bin/bash
# Compiles every core source, and the show sequence instantiated on a
# minimal adapter, with the flags of the real-mode DOS build.
set -euo pipefail
cxx=$1
root=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
flags=(-std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -nostdlib
       -fno-pie -fno-pic -fno-stack-protector -fno-asynchronous-unwind-tables
       -fno-threadsafe-statics -Wall -Wextra -Werror -I "$root")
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

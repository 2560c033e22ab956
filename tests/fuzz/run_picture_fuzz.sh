#!/bin/bash
# Builds the picture reader's fuzz target with clang (libFuzzer, ASan,
# UBSan) and runs it for a short while from the small seed corpus.
# usage: run_picture_fuzz.sh SOURCE_ROOT SECONDS
set -euo pipefail
root=$1
seconds=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$root" "$root/tests/fuzz/picture_fuzz.cpp" "$root/platform/files/picture_file.cpp" \
  "$root/platform/files/picture_checks.cpp" \
  $(pkg-config --cflags --libs libpng) -o "$work/picture_fuzz"
mkdir "$work/corpus"
cp "$root"/tests/fuzz/corpus/* "$work/corpus/"
"$work/picture_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=1024 \
  "$work/corpus" 2> "$work/log" || { tail -50 "$work/log"; exit 1; }
tail -3 "$work/log"

#!/bin/bash
# Builds one of the terminal host's fuzz targets with clang (libFuzzer,
# ASan, UBSan) and runs it for a short while from its seed corpus.
# usage: run_terminal_fuzz.sh SOURCE_ROOT caller_input|drop_file SECONDS
set -euo pipefail
root=$1
target=$2
seconds=${3:-15}
case $target in
  caller_input) sources=("$root/platform/terminal/terminal_input.cpp") ;;
  drop_file) sources=("$root/platform/terminal/drop_file.cpp") ;;
  *) echo "run_terminal_fuzz.sh: no fuzz target '$target' (caller_input, drop_file)" >&2; exit 2 ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$root" "$root/tests/fuzz/${target}_fuzz.cpp" "${sources[@]}" -o "$work/fuzz"
mkdir "$work/corpus"
cp "$root/tests/fuzz/${target}_corpus"/* "$work/corpus/"
"$work/fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=1024 \
  "$work/corpus" 2> "$work/log" || { tail -50 "$work/log"; exit 1; }
tail -3 "$work/log"

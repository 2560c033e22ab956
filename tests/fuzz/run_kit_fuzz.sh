#!/bin/bash
# Builds one of the kit's fuzz targets with clang (libFuzzer, ASan, UBSan)
# and runs it for a short while from its small seed corpus:
#   ad_description  the ad description's parser and the FILE_ID.DIZ made
#                   from it (corpus: assets/ad.txt, docs/cp437-ad.txt and
#                   tests/fuzz/ad_corpus)
#   artwork         bbsad-make-picture --from's decoding through GdkPixbuf
#                   (corpus: tests/fuzz/corpus and tests/fuzz/artwork_corpus)
# usage: run_kit_fuzz.sh TARGET SOURCE_ROOT SECONDS VERSION
# (VERSION: the project's, which the upload package's README.TXT names)
set -euo pipefail
target=$1
root=$2
seconds=${3:-10}
version=${4:?run_kit_fuzz.sh: the project version is the fourth argument}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I "$root"
  "-DBBSAD_VERSION=\"$version\"")
case $target in
  ad_description)
    sources=("$root/adkit/description/ad_description.cpp" "$root/adkit/package/ad_package.cpp"
      "$root/platform/files/source_date.cpp")
    libraries=$(pkg-config --cflags --libs glib-2.0 libzip)
    cp "$root/assets/ad.txt" "$root/docs/cp437-ad.txt" "$root"/tests/fuzz/ad_corpus/* "$work/corpus/"
    limits=(-max_len=4096 -rss_limit_mb=512) ;;
  artwork)
    sources=("$root/adkit/import/fitted_artwork.cpp" "$root/adkit/import/artwork_format.cpp")
    libraries=$(pkg-config --cflags --libs gdk-pixbuf-2.0)
    cp "$root"/tests/fuzz/corpus/* "$root"/tests/fuzz/artwork_corpus/* "$work/corpus/"
    # Within the limits, decoding takes under 100 MiB; ASan's shadow and
    # quarantine add to that.
    limits=(-max_len=65536 -rss_limit_mb=600 -malloc_limit_mb=160) ;;
  *)
    echo "run_kit_fuzz.sh: no fuzz target '$target' (ad_description, artwork)" >&2
    exit 2 ;;
esac
# shellcheck disable=SC2086  # pkg-config's flags are words
clang++ "${flags[@]}" "$root/tests/fuzz/${target}_fuzz.cpp" "${sources[@]}" $libraries \
  -o "$work/fuzz"
"$work/fuzz" -max_total_time="$seconds" -timeout=10 "${limits[@]}" "$work/corpus" \
  2> "$work/log" || { tail -50 "$work/log"; exit 1; }
tail -3 "$work/log"

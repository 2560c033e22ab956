#!/bin/bash
# The README's before-and-after pictures come from the tools:
#   docs/artwork.jpg           the artwork as drawn (the input; made by hand)
#   docs/artwork-picture.png   bbsad-make-picture --from docs/artwork.jpg --dither
#   docs/artwork-shot.png      bbsad --headless --frames 600 --picture docs/artwork-picture.png
#   docs/cp437-ad.png          bbsad-make-picture docs/cp437-ad.txt
#   docs/fire.mp4              bbsad --headless --frames 300 --video docs/fire.mp4 --video-from 181
# With --update they are made afresh into docs/; without, this checks that
# the committed ones are what the tools make now. The video is checked frame
# against frame within what the codec loses, not byte for byte: the H.264
# encoder's output depends on how many threads it runs on.
# usage: docs_pictures.sh GENERATOR BBSAD ROOT [--update]
set -euo pipefail
generator=$1 bbsad=$2 docs=$3/docs tests=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" --from "$docs/artwork.jpg" --dither "$work/artwork-picture.png" 2>/dev/null
"$bbsad" --headless --frames 600 --picture "$work/artwork-picture.png" \
  --png "$work/artwork-shot.png" > /dev/null
"$generator" "$docs/cp437-ad.txt" "$work/cp437-ad.png" 2>/dev/null
if [ "${4:-}" = --update ]; then
  cp "$work/artwork-picture.png" "$work/artwork-shot.png" "$work/cp437-ad.png" "$docs/"
  "$bbsad" --headless --frames 300 --video "$docs/fire.mp4" --video-from 181 > /dev/null
  exit 0
fi
stale=0
for name in artwork-picture.png artwork-shot.png cp437-ad.png; do
  if ! cmp -s "$work/$name" "$docs/$name"; then
    echo "FAIL: docs/$name is not what the tools make now; run $0 with --update" >&2
    stale=1
  fi
done
# The video: two seconds of a fire already burning, frames 181 to 300.
. "$tests/video_checks.sh"
"$bbsad" --headless --frames 181 --png "$work/181.png" > /dev/null
"$bbsad" --headless --frames 300 --png "$work/300.png" > /dev/null
if [ "$(probe "$docs/fire.mp4")" != "h264,640,480,yuvj444p,60/1,120" ] ||
  ! matches "$docs/fire.mp4" 0 1 "$work/181.png" || ! matches "$docs/fire.mp4" 119 1 "$work/300.png"; then
  echo "FAIL: docs/fire.mp4 is not frames 181 to 300 of the show; run $0 with --update" >&2
  stale=1
fi
[ "$stale" = 0 ] && echo "README pictures and video: fresh"
exit "$stale"

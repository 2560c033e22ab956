#!/bin/bash
# The README's before-and-after pictures come from the tools:
#   docs/artwork.jpg           the artwork as drawn (the input; made by hand)
#   docs/artwork-picture.png   bbsad-make-picture --from docs/artwork.jpg --dither
#   docs/artwork-shot.png      bbsad --headless --frames 600 --picture docs/artwork-picture.png
#   docs/cp437-ad.png          bbsad-make-picture docs/cp437-ad.txt
# With --update they are made afresh into docs/; without, this checks that
# the committed ones are what the tools make now.
# usage: docs_pictures.sh GENERATOR BBSAD ROOT [--update]
set -euo pipefail
generator=$1 bbsad=$2 docs=$3/docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" --from "$docs/artwork.jpg" --dither "$work/artwork-picture.png" 2>/dev/null
"$bbsad" --headless --frames 600 --picture "$work/artwork-picture.png" \
  --png "$work/artwork-shot.png" > /dev/null
"$generator" "$docs/cp437-ad.txt" "$work/cp437-ad.png" 2>/dev/null
if [ "${4:-}" = --update ]; then
  cp "$work/artwork-picture.png" "$work/artwork-shot.png" "$work/cp437-ad.png" "$docs/"
  exit 0
fi
stale=0
for name in artwork-picture.png artwork-shot.png cp437-ad.png; do
  if ! cmp -s "$work/$name" "$docs/$name"; then
    echo "FAIL: docs/$name is not what the tools make now; run $0 with --update" >&2
    stale=1
  fi
done
[ "$stale" = 0 ] && echo "README pictures: fresh"
exit "$stale"

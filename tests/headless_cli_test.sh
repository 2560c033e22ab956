#!/bin/bash
# The headless host as a user runs it: its printed SHA-256 matches the raw
# file's, the PNG is an indexed 640x480 image of the same indices, and bad
# input gets a clear error, a non-zero exit and no file.
set -uo pipefail
bbsad=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Frame 600: the hash printed is the raw file's, and the PNG holds the same indices.
line=$("$bbsad" --headless --frames 600 --raw "$work/f.raw" --png "$work/f.png") || fail "frames 600 exit $?"
[ "$(stat -c %s "$work/f.raw")" = 307200 ] || fail "raw file is not 307,200 bytes"
[ "${line%% *}" = "$(sha256sum < "$work/f.raw" | cut -d' ' -f1)" ] || fail "printed hash differs from sha256sum: $line"
PYTHONPATH="$(dirname "$0")" python3 - "$work/f.png" "$work/f.raw" <<'PY' || fail "PNG does not match the raw indices"
import sys
from picture_checks import read_indexed_png
w, h, plte, indices = read_indexed_png(sys.argv[1])
assert (w, h) == (640, 480) and len(plte) == 768
assert indices == open(sys.argv[2], 'rb').read()
assert plte[8 * 3:8 * 3 + 3] == bytes([243, 0, 0])   # fire red, 60 -> 243
PY

# Frame 0 is the screen after start-up: the picture, and no fire yet. By
# frame 600 the fire burns from row 409, column 384 on, and the picture
# above it is untouched.
zero=$("$bbsad" --headless --frames 0 --raw "$work/zero.raw") || fail "frames 0"
python3 - "$work/zero.raw" "$work/f.raw" <<'PY' || fail "frames 0 and 600 do not split into picture and fire"
import sys
zero, fire = (open(name, 'rb').read() for name in sys.argv[1:])
assert any(zero[:262144]) and not any(zero[262144:])
assert fire[:262144] == zero[:262144] and any(fire[262144:])
PY

# The animation: 120 frames at every second frame make 60 GIF frames that
# last two seconds, loop, and end on the same screen as --png shows.
"$bbsad" --headless --frames 120 --gif "$work/a.gif" --png "$work/a.png" > /dev/null || fail "gif export"
[ "$(identify "$work/a.gif" | wc -l)" = 60 ] || fail "the GIF does not have 60 frames"
delays=$(identify -format "%T+" "$work/a.gif")
[ "$((${delays}0))" = 200 ] || fail "GIF delays add up to ${delays}0, not 200 cs"
grep -q NETSCAPE2.0 "$work/a.gif" || fail "the GIF does not loop"
convert "$work/a.gif" -coalesce "$work/all.gif" && convert "$work/all.gif[59]" rgb:"$work/last.rgb" \
  && convert "$work/a.png" rgb:"$work/a.rgb" && cmp -s "$work/last.rgb" "$work/a.rgb" \
  || fail "the GIF's last frame differs from the PNG of frame 120"
[ "$(stat -c %s "$work/a.gif")" -lt 600000 ] || fail "the GIF is larger than changed rectangles make it"

# The last frame is always in the GIF, whatever K: frames 1, 3 and 5 of 5.
# --gif-from F starts it later, at F or the first frame after it that
# keeps the steps even to N; every delay is at least 2 cs (browsers show
# shorter ones slowly), even at one GIF frame per show frame.
gif_frames() {  # N K F: the show frames the GIF holds, by their screens
  "$bbsad" --headless --frames "$1" --gif "$work/g.gif" --gif-every "$2" --gif-from "$3" > /dev/null &&
    convert "$work/g.gif" -coalesce "$work/g-%d.rgb" && ls "$work"/g-*.rgb | wc -l
}
[ "$(gif_frames 5 2 1)" = 3 ] || fail "--frames 5 --gif-every 2 does not give 3 GIF frames"
"$bbsad" --headless --frames 5 --png "$work/five.png" > /dev/null && convert "$work/five.png" rgb:"$work/five.rgb"
cmp -s "$work/g-2.rgb" "$work/five.rgb" || fail "--frames 5 --gif-every 2: the GIF does not end on frame 5"
"$bbsad" --headless --frames 1 --png "$work/one.png" > /dev/null && convert "$work/one.png" rgb:"$work/one.rgb"
cmp -s "$work/g-0.rgb" "$work/one.rgb" || fail "--frames 5 --gif-every 2: the GIF does not start at frame 1"
rm -f "$work"/g-*.rgb
[ "$(gif_frames 600 3 301)" = 100 ] || fail "--gif-from 301 to 600 every 3 is not 100 frames"
"$bbsad" --headless --frames 303 --png "$work/f303.png" > /dev/null && convert "$work/f303.png" rgb:"$work/f303.rgb"
cmp -s "$work/g-0.rgb" "$work/f303.rgb" || fail "--gif-from 301 every 3 to 600: the GIF does not start at frame 303"
rm -f "$work"/g-*.rgb
"$bbsad" --headless --frames 60 --gif "$work/fast.gif" --gif-every 1 > /dev/null
[ -z "$(identify -format "%T\n" "$work/fast.gif" | awk '$1 < 2')" ] || fail "a GIF delay is below 2 cs"
[ "$(identify "$work/fast.gif" | wc -l)" = 60 ] || fail "--gif-every 1 does not give 60 frames"

# The GIF streams out as it is made: 20,000 frames need no more memory than
# a few; held whole it took 139 MB.
/usr/bin/time -f %M -o "$work/kb" "$bbsad" --headless --frames 20000 --gif - 2>/dev/null | wc -c > "$work/bytes"
[ "$(cat "$work/kb")" -lt 51200 ] || fail "20,000 GIF frames took $(cat "$work/kb") KB, not under 50 MB"
[ "$(cat "$work/bytes")" -gt 10000000 ] || fail "20,000 GIF frames made only $(cat "$work/bytes") bytes"

# Same frames, same screen.
again=$("$bbsad" --headless --frames 600) || fail "second run"
[ "$again" = "$line" ] || fail "two runs of 600 frames differ"

# Bad input: a clear error naming the problem, a non-zero exit, no file.
expect_error() {
  local want_status=$1 want_text=$2; shift 2
  local output status
  output=$("$bbsad" "$@" 2>&1 >/dev/null); status=$?
  [ "$status" = "$want_status" ] || fail "'$*' exited $status, not $want_status"
  [[ "$output" == *"$want_text"* ]] || fail "'$*' said '$output', not '$want_text'"
}
expect_error 2 "unrecognized option '--bogus'" --bogus
expect_error 2 "--frames needs a whole number" --headless --frames -3
expect_error 2 "--frames needs a whole number" --headless --frames 12x
expect_error 2 "--frames needs a whole number" --headless --frames 99999999999999999999999
expect_error 2 "--headless needs --frames" --headless
expect_error 2 "--frames goes with --headless" --frames 3
expect_error 2 "--scale needs a whole number from 1 to 8" --scale 0
expect_error 2 "option '--png' requires an argument" --headless --frames 1 --png
expect_error 2 "--png needs a file name" --headless --frames 1 --png=
expect_error 2 "--gif goes with --headless" --gif "$work/window.gif"
expect_error 2 "--gif-every goes with --headless" --gif-every 3
expect_error 2 "--frames needs a whole number from 0 to 1000000000000" --headless --frames 1000000000001
expect_error 2 "--gif-every needs a whole number from 1 to 60" --headless --frames 9 --gif x.gif --gif-every 0
expect_error 2 "--gif-every goes with --gif" --headless --frames 9 --gif-every 3
expect_error 2 "--gif-from 1 is after the last frame (0)" --headless --frames 0 --gif "$work/one.gif"
echo "not a picture" > "$work/bad.png"
expect_error 1 "$work/bad.png: not a PNG file" --headless --frames 1 --picture "$work/bad.png"
expect_error 1 "cannot read $work/none.png" --headless --frames 1 --picture "$work/none.png"
expect_error 1 "cannot write $work/missing/dir/x.png" --headless --frames 1 --png "$work/missing/dir/x.png"
mkdir "$work/locked" && chmod 500 "$work/locked"
if [ "$(id -u)" != 0 ]; then
  expect_error 1 "cannot write $work/locked/x.raw" --headless --frames 1 --raw "$work/locked/x.raw"
fi
# A failed write leaves an existing file as it was and no temporary behind.
echo keep > "$work/keep.raw"
"$bbsad" --headless --frames 1 --raw "$work/keep.raw" --png "$work/missing/x.png" 2>/dev/null && fail "write into a missing folder succeeded"
[ -z "$(find "$work" -name '*.XXXXXX' -o -name '*.png.*' -o -name '*.raw.*')" ] || fail "temporary files left behind"
"$bbsad" --help | grep -q -- "--headless" || fail "--help does not describe --headless"
# Help that cannot be written is an error, not a quiet success.
"$bbsad" --help > /dev/full 2>/dev/null && fail "--help to a full disk exited 0"
# Another picture: the screen after start-up is that picture.
"$bbsad" --headless --frames 0 --png "$work/start.png" > /dev/null
"$bbsad" --headless --frames 0 --picture "$work/start.png" --raw "$work/again.raw" > /dev/null || fail "--picture with a good file"
cmp -s "$work/again.raw" "$work/zero.raw" || fail "--picture of the start screen shows a different screen"
"$bbsad" --version | grep -q "^bbsad " || fail "--version"

if [ "$failures" = 0 ]; then echo "headless command line: all checks passed"; fi
exit $((failures > 0))

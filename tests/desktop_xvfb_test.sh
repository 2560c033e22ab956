#!/bin/bash
# The desktop program as a user runs it, in a real window under Xvfb: fire
# colours at the bottom of a screenshot, Esc held for 150 ms ends it with
# exit 0 within a second, SIGTERM ends it cleanly, a scale too large for the
# screen is brought down to what fits, a window smaller than 640x480 shows
# the whole picture shrunk, and without a display it says why and exits 1.
set -uo pipefail
bbsad=$1
tests=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in xvfb-run xdotool import convert; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

cat > "$work/session.sh" <<'SESSION'
set -uo pipefail
bbsad=$1; work=$2; tests=$3; failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
window_of() {  # waits for the program's window
  for _ in $(seq 100); do
    id=$(xdotool search --sync --onlyvisible --name '^bbsad$' 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

"$bbsad" --headless --frames 0 --png "$work/start.png" > /dev/null || fail "headless render"
convert "$work/start.png" rgb:"$work/start.rgb" || fail "convert headless render"
"$bbsad" --scale 1 & pid=$!
id=$(window_of) || fail "no window titled bbsad appeared"
sleep 1.5   # a second and a half of fire
import -window "$id" "$work/shot.png" || fail "screenshot"
convert "$work/shot.png" -resize '640x480!' rgb:"$work/shot.rgb" || fail "convert"
python3 - "$work/shot.rgb" "$work/start.rgb" <<'PY' || fail "screenshot is not the picture above the fire"
import sys
rgb, start = (open(name, 'rb').read() for name in sys.argv[1:])
px = lambda x, y: rgb[3 * (640 * y + x):3 * (640 * y + x) + 3]
bottom = [px(x, y) for y in range(440, 480) for x in range(0, 640, 2)]
fiery = [p for p in bottom if p[0] > 150 and p[2] < 100]   # red, orange, yellow
assert len(fiery) > len(bottom) // 20, len(fiery)
# Above the fire the window shows exactly what the headless host renders.
assert rgb[:3 * 409 * 640] == start[:3 * 409 * 640]
PY
# F12 saves a numbered screenshot in the current directory.
xdotool key --window "$id" F12; sleep 0.3
xdotool key --window "$id" F12; sleep 0.3
[ "$(identify -format '%w %h %r' "$work/bbsad-0002.png" 2>/dev/null)" = "640 480 PseudoClass sRGB " ] ||
  fail "F12 did not save bbsad-0001.png and bbsad-0002.png as indexed 640x480 PNGs"
# Quick presses: every one is saved (off the frame loop, in order).
xdotool key --window "$id" --delay 30 $(printf 'F12 %.0s' $(seq 28))
for _ in $(seq 50); do [ -s "$work/bbsad-0030.png" ] && break; sleep 0.1; done
[ "$(ls "$work"/bbsad-*.png | wc -l)" = 30 ] || fail "30 presses of F12 saved $(ls "$work"/bbsad-*.png | wc -l) screenshots"
start=$(date +%s%N)
xdotool keydown Escape; sleep 0.15; xdotool keyup Escape
wait "$pid"; status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" = 0 ] || fail "exit $status after Esc"
[ "$elapsed" -lt 1000 ] || fail "took ${elapsed} ms to end after Esc"

# --scale 3 does not fit 1024x768: the window is 640x480, on the screen,
# and the user is told.
"$bbsad" --scale 3 2> "$work/scale.err" & pid=$!
id=$(window_of) || fail "no window with --scale 3"
grep -q -- "--scale 3 does not fit the screen.*using --scale 1" "$work/scale.err" ||
  fail "--scale 3 on 1024x768 said: '$(cat "$work/scale.err")'"
eval "$(xdotool getwindowgeometry --shell "$id")"
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] &&
  [ $((X + WIDTH)) -le 1024 ] && [ $((Y + HEIGHT)) -le 768 ] ||
  fail "--scale 3 gave a ${WIDTH}x${HEIGHT} window at $X,$Y, not 640x480 on the 1024x768 screen"
# Smaller than 640x480 the whole frame shrinks into the window, with black
# bars beside it where the window is wider than 4:3.
xdotool windowsize "$id" 320 240; sleep 0.5
import -window "$id" "$work/small.png" || fail "screenshot of the small window"
xdotool windowsize "$id" 400 240; sleep 0.5
import -window "$id" "$work/wide.png" || fail "screenshot of the wide window"
kill -TERM "$pid"; wait "$pid"
convert "$work/small.png" rgb:"$work/small.rgb" && convert "$work/wide.png" rgb:"$work/wide.rgb" ||
  fail "convert small"
python3 - "$work/small.rgb" "$work/wide.rgb" "$work/start.rgb" <<'PY' || fail "a small window does not show the whole picture shrunk"
import sys
small, wide, start = (open(name, 'rb').read() for name in sys.argv[1:])
assert len(small) == 3 * 320 * 240 and len(wide) == 3 * 400 * 240, (len(small), len(wide))
# Above the fire: the picture, each pixel the one nearest its centre.
above = 3 * 320 * 200
expected = b''.join(start[3 * (640 * (2 * y + 1) + 2 * x + 1):][:3] for y in range(200) for x in range(320))
same = sum(a == b for a, b in zip(small[:above], expected))
assert same > 0.99 * above, f'{same} of {above} bytes as the picture sampled to 320x240'
rows = [wide[3 * 400 * y:3 * 400 * (y + 1)] for y in range(240)]
assert all(row[:3 * 40] == bytes(3 * 40) and row[3 * 360:] == bytes(3 * 40) for row in rows), 'bars'
assert b''.join(row[3 * 40:3 * 360] for row in rows)[:above] == small[:above], 'the 400x240 picture'
PY

# A tap of Esc too short to be seen at a stop test may pass; a key other
# than Esc never stops the show; SIGTERM ends it through the normal shutdown.
"$bbsad" --scale 1 & pid=$!
id=$(window_of) || fail "no second window"
xdotool key --window "$id" space; sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "a space bar press ended the show"
kill -TERM "$pid"; wait "$pid"; status=$?
[ "$status" = 0 ] || fail "exit $status after SIGTERM"

# A window destroyed by another client ends the show through its normal
# shutdown too (Xlib would end the program with 1 at the next error).
"$bbsad" --scale 1 & pid=$!
id=$(window_of) || fail "no third window"
sleep 0.3
xdotool windowclose "$id"
for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { fail "still running after its window was destroyed"; kill "$pid"; }
wait "$pid"; status=$?
[ "$status" = 0 ] || fail "exit $status after the window was destroyed from outside"

# A picture with colours of its own (greens the show's table lacks, in
# entries 192 to 255): the window shows those colours.
python3 - "$work/start.png" "$work/own.png" "$work/own.rgb" "$tests" <<'PY' || fail "cannot make a picture in its own colours"
import sys
sys.path.insert(0, sys.argv[4])
import picture_checks
palette = bytearray(picture_checks.read_indexed_png(sys.argv[1])[2])
for k in range(64):
    palette[3 * (192 + k):3 * (193 + k)] = bytes((0, k << 2 | k >> 4, 130))  # as the DAC shows them
stripes = bytearray(192 + x // 10 if 40 <= y < 400 else 0 for y in range(480) for x in range(640))
for offset in picture_checks.HIDDEN:
    stripes[offset] = 0
picture_checks.write_indexed_png(sys.argv[2], 640, 480, palette, bytes(stripes))
open(sys.argv[3], "wb").write(bytes(v for i in stripes for v in palette[3 * i:3 * i + 3]))
PY
"$bbsad" --scale 1 --picture "$work/own.png" & pid=$!
id=$(window_of) || fail "no window for a picture in its own colours"
sleep 0.5
import -window "$id" "$work/own-shot.png" && convert "$work/own-shot.png" -resize '640x480!' \
  rgb:"$work/own-shot.rgb" || fail "screenshot of a picture in its own colours"
kill -TERM "$pid"; wait "$pid"
cmp -s -n $((3 * 409 * 640)) "$work/own-shot.rgb" "$work/own.rgb" ||
  fail "the window does not show the picture in its own colours"
exit $((failures > 0))
SESSION

status=0
(cd "$work" && timeout 240 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
  bash "$work/session.sh" "$bbsad" "$work" "$tests") || status=1

# No display at all, and no video driver named: SDL would fall back to one
# that draws nowhere; the user is told instead, and the exit status is 1.
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$bbsad" 2>&1); code=$?
if [ "$code" != 1 ] || [[ "$output" != *"no display"*"--headless"* ]]; then
  echo "FAIL: without a display: exit $code, '$output'" >&2; status=1
fi
# A driver named by the user is the user's choice: the show runs on it
# (until timeout's SIGTERM, status 124). The offscreen driver starts Mesa's
# software renderer, whose JIT registers unwind tables through libgcc; the
# sanitizers' slow unwinder (fast_unwind_on_malloc=0, which the sanitizer
# run sets for its leak suppressions) mallocs under libgcc's own lock there
# and deadlocks. This check is about the driver choice, so it runs with the
# fast unwinder and no leak report; the window runs above check leaks.
offscreen_asan=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=1:detect_leaks=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS="$offscreen_asan" \
  timeout -k 20 2 "$bbsad" > /dev/null 2>&1
code=$?
[ "$code" = 124 ] || { echo "FAIL: SDL_VIDEODRIVER=offscreen ended with $code" >&2; status=1; }
[ "$status" = 0 ] && echo "desktop window under Xvfb: all checks passed"
exit $status

#!/bin/bash
# The sixel kind in Debian's xterm as a VT340 with 256 colour registers, under
# Xvfb: the whole screen once, then only the fire band of a few later frames;
# a screenshot must equal the headless host's screen of the last frame exactly,
# through xterm's reading of the percentages (it shows floor(p * 65535 / 100)
# >> 8 for p per cent).
# Usage: sixel_xterm_test.sh ENCODER BBSAD [PYTHON [SHOT.png [FRAMES]]]
# With SHOT.png it also saves the xterm window (README's picture of the kind).
set -uo pipefail
encoder=$1
bbsad=$2
python=${3:-python3}
shot=${4:-}
last=${5:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in xvfb-run xterm import convert; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
"$encoder" sixel 80x25 "$last" --every=7 > "$work/frames.six" || { echo "FAIL: encoder" >&2; exit 1; }
"$bbsad" --headless --frames "$last" --png "$work/expected.png" > /dev/null ||
  { echo "FAIL: headless render" >&2; exit 1; }

cat > "$work/session.sh" <<'SESSION'
cd "$1" || exit 1
# Font "fixed" is 6x13: 120x45 cells hold the 640x480 image with room below,
# so the image never scrolls.
xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -geometry 120x45+0+0 -b 0 -fn fixed \
  -e sh -c 'printf "\033[?25l"; cat frames.six; touch shown; sleep 60' &
for _ in $(seq 200); do [ -f shown ] && break; sleep 0.1; done
[ -f shown ] || { echo "FAIL: xterm did not show the frames" >&2; exit 1; }
sleep 1
import -window root shot.png
# The xterm window: 120x45 cells of 6x13 pixels and its border.
import -window root -crop 722x587+0+0 +repage window.png
kill %1
SESSION
timeout 120 xvfb-run -a -s "-screen 0 800x640x24" bash "$work/session.sh" "$work" || exit 1
if [ -n "$shot" ]; then
  cp "$work/window.png" "$shot" || exit 1
fi

"$python" - "$work/shot.png" "$work/expected.png" <<'PY'
import subprocess
import sys

def rgb(name):
    return subprocess.run(["convert", name, "-depth", "8", "rgb:-"], check=True,
                          stdout=subprocess.PIPE).stdout

shot, expected = rgb(sys.argv[1]), rgb(sys.argv[2])
width = len(shot) // 3 // 640

def shown(level):
    """What xterm shows for the percentage nearest to a level."""
    percent = min(range(101), key=lambda p: abs(((p * 65535 // 100) >> 8) - level))
    return (percent * 65535 // 100) >> 8

through_xterm = bytes(shown(level) for level in range(256))
want = expected.translate(through_xterm)
# The image starts at the window's top-left corner, inside its one-pixel border.
for dx, dy in ((x, y) for y in range(3) for x in range(3)):
    got = b"".join(shot[3 * ((y + dy) * width + dx):3 * ((y + dy) * width + dx + 640)]
                   for y in range(480))
    if got == want:
        print(f"xterm shows the headless frame exactly, at offset {dx},{dy}")
        sys.exit(0)
# Say where the best placement differs.
got = b"".join(shot[3 * ((y + 1) * width + 1):3 * ((y + 1) * width + 641)] for y in range(480))
bad = [i // 3 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3]]
print(f"FAIL: {len(bad)} pixels differ; first at row {bad[0] // 640}, column {bad[0] % 640}"
      if bad else "FAIL: no placement matched", file=sys.stderr)
sys.exit(1)
PY

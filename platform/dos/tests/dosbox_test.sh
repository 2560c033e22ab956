#!/bin/bash
# BBSAD.EXE (or an ad made by bbsad-make-dos-exe from PICTURE.png) as a user
# runs it, in DOSBox under Xvfb:
# - a screenshot's picture area equals, pixel for pixel, the headless host's
#   screen after start-up, and its fire region equals frame N of the headless
#   host's sequence (a row may show frame N + 1 up to the point where the
#   refresh met the copy): the DOS build computes the same show;
# - Esc held for 150 ms ends it, DOSBox exits and the return code is 0;
# - on a card without VBE it prints why and returns 1.
#   dosbox_test.sh EXE BBSAD FIRE_FRAME_FINDER [PICTURE.png]
set -uo pipefail
exe=$1
bbsad=$2
finder=$3
picture=()
[ $# -ge 4 ] && picture=(--picture "$4")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for tool in dosbox xvfb-run xdotool convert python3; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

cat > "$scratch/session.sh" <<'SESSION'
set -uo pipefail
source "$1/dosbox_session.sh"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
dosbox_prepare "$2/dos" "$3"

dosbox_start svga_s3 60000
dosbox_wait_for_program || fail "DOSBox never showed BBSAD running"
sleep 1.5   # a second and a half of fire
shot=$(dosbox_capture) || fail "Ctrl+F5 gave no screenshot"
[ -n "$shot" ] && cp "$shot" "$2/shot.png"
dosbox_press_escape
dosbox_wait_for_exit 10 || fail "DOSBox still ran 10 s after Esc"
[ "$(dosbox_return_code)" = 0 ] || fail "return code after Esc: $(dosbox_return_code)"

dosbox_start vgaonly 60000
dosbox_wait_for_exit 20 || fail "without VBE, DOSBox still ran after 20 s"
[ "$(dosbox_return_code)" = 1 ] || fail "return code without VBE: $(dosbox_return_code)"
expected='bbsad: VBE mode 101h (640x480, 256 colours) is not available'
[ "$(tr -d '\r' < "$work/c/OUT.TXT")" = "$expected" ] ||
  fail "without VBE it printed '$(cat "$work/c/OUT.TXT")'"
exit $((failures > 0))
SESSION

status=0
timeout 90 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
  bash "$scratch/session.sh" "$here" "$scratch" "$exe" || status=1
[ -f "$scratch/shot.png" ] || { echo "FAIL: no screenshot to compare" >&2; exit 1; }

# The screenshot against the headless host, both through the same RGB conversion.
convert "$scratch/shot.png" -depth 8 "rgb:$scratch/shot.rgb" || { echo "FAIL: convert" >&2; exit 1; }
"$bbsad" --headless --frames 0 "${picture[@]}" --png "$scratch/start.png" > /dev/null &&
  convert "$scratch/start.png" -depth 8 "rgb:$scratch/start.rgb" ||
  { echo "FAIL: the headless host's start-up screen" >&2; exit 1; }
match=$("$finder" "$scratch/shot.rgb" 5000)
echo "$match"
frame=${match#fire matches frame }
if [[ "$frame" =~ ^[0-9]+$ ]]; then
  for n in "$frame" $((frame + 1)); do
    "$bbsad" --headless --frames "$n" "${picture[@]}" --png "$scratch/frame$n.png" > /dev/null &&
      convert "$scratch/frame$n.png" -depth 8 "rgb:$scratch/frame$n.rgb" ||
      { echo "FAIL: headless frame $n" >&2; exit 1; }
  done
  python3 - "$scratch/shot.rgb" "$scratch/start.rgb" "$scratch/frame$frame.rgb" \
    "$scratch/frame$((frame + 1)).rgb" <<'PY' || status=1
import sys
shot, start, now, later = (open(p, 'rb').read() for p in sys.argv[1:])
picture_end = 3 * 262144   # the picture area: linear offsets up to bank 4
if shot[:picture_end] != start[:picture_end]:
    first = next(i for i in range(picture_end) if shot[i] != start[i]) // 3
    sys.exit(f"FAIL: picture area differs from the headless host at row {first // 640}, "
             f"column {first % 640}")
# The fire region, screen row by screen row: frame N + 1 up to some pixel
# (where the refresh met the copy), frame N after it.
edges = [262144] + list(range(410 * 640, 480 * 640 + 1, 640))
for begin, end in zip(edges, edges[1:]):
    if not any(shot[3 * begin:3 * split] == later[3 * begin:3 * split] and
               shot[3 * split:3 * end] == now[3 * split:3 * end] for split in range(begin, end + 1)):
        sys.exit(f"FAIL: fire in screen row {begin // 640} is not made of headless frames N and N + 1")
PY
else
  echo "FAIL: the fire matches no frame of the headless sequence" >&2
  status=1
fi
[ "$status" = 0 ] && echo "BBSAD.EXE in DOSBox: all checks passed"
exit $status

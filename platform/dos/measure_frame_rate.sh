#!/bin/bash
# Measures BBSAD.EXE's frame rate in DOSBox in emulated time, at the given
# fixed cycle counts. DOSBox records a video (Ctrl+Alt+F5) of one frame per
# emulated refresh; the first and the last of them are matched to frames of
# the show, so the rate is show frames over refreshes, whatever the host's
# speed:
#   fps = (last show frame - first show frame) / (video frames - 1) x refresh rate
#   platform/dos/measure_frame_rate.sh BUILD_DIR [CYCLES...]   (default 3000 10000 20000 35000)
# BUILD_DIR holds platform/dos/BBSAD.EXE and fire_frame_finder. Needs
# DOSBox, Xvfb, xdotool, setxkbmap and ffmpeg (bench/packages.txt).
set -euo pipefail
build=$(cd "${1:?usage: measure_frame_rate.sh BUILD_DIR [CYCLES...]}" && pwd)
shift
cycles=("$@")
[ $# -gt 0 ] || cycles=(3000 10000 20000 35000)
seconds=${MEASURE_SECONDS:-6}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat > "$scratch/measure.sh" <<'MEASURE'
set -uo pipefail
here=$1; build=$2; scratch=$3; seconds=$4; shift 4
source "$here/tests/dosbox_session.sh"
# Xvfb's keyboard map would take Ctrl+Alt+F5 for itself (a console switch).
setxkbmap -option srvrkeys:none
frame_of() {  # the show's frame in one video frame (640x480 RGB)
  "$build/platform/dos/fire_frame_finder" "$1" 100000 | sed -n 's/^fire matches frame //p'
}
toggle_recording() {
  xdotool keydown ctrl keydown alt keydown F5
  sleep 0.1
  xdotool keyup F5 keyup alt keyup ctrl
}
dosbox_prepare "$scratch/dos" "$build/platform/dos/BBSAD.EXE"
for cycles in "$@"; do
  rm -f "$work/captures"/*
  dosbox_start svga_s3 "$cycles"
  dosbox_wait_for_program || { echo "DOSBox never ran BBSAD" >&2; exit 1; }
  sleep 2
  toggle_recording
  sleep "$seconds"
  toggle_recording
  sleep 1
  dosbox_press_escape
  dosbox_wait_for_exit 20
  video=$(ls "$work/captures"/*.avi 2> /dev/null | head -1)
  [ -n "$video" ] || { echo "cycles=fixed $cycles: DOSBox recorded no video" >&2; exit 1; }
  rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 "$video")
  ffmpeg -v error -i "$video" -f rawvideo -pix_fmt rgb24 "$scratch/frames.rgb"
  size=$((640 * 480 * 3))
  count=$(($(stat -c %s "$scratch/frames.rgb") / size))
  [ "$count" -ge 2 ] || { echo "cycles=fixed $cycles: only $count video frames" >&2; exit 1; }
  # The second video frame, not the first: the first may be the refresh in
  # which recording began, drawn before or after the show's copy.
  dd if="$scratch/frames.rgb" of="$scratch/first.rgb" bs=$size skip=1 count=1 status=none
  dd if="$scratch/frames.rgb" of="$scratch/last.rgb" bs=$size skip=$((count - 1)) count=1 status=none
  a=$(frame_of "$scratch/first.rgb"); b=$(frame_of "$scratch/last.rgb")
  [ -n "$a" ] && [ -n "$b" ] || { echo "cycles=fixed $cycles: a video frame matched no show frame" >&2; exit 1; }
  awk -v c="$cycles" -v a="$a" -v b="$b" -v n=$((count - 2)) -v rate="$rate" \
    'BEGIN { split(rate, r, "/"); hz = r[1] / (r[2] ? r[2] : 1);
             printf "cycles=fixed %s: show frames %d to %d in %d refreshes of %.3f Hz: %.1f frames a second\n",
                    c, a, b, n, hz, (b - a) / n * hz }'
  rm -f "$scratch/frames.rgb"
done
MEASURE
timeout 900 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
  bash "$scratch/measure.sh" "$here" "$build" "$scratch" "$seconds" "${cycles[@]}"

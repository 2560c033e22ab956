#!/bin/bash
# bbsad --headless --video: an MP4 (H.264) or WebM (VP9) at 60 frames a
# second, one video frame per shown frame, scaled by whole steps; ffprobe
# counts the frames and a decoded frame matches the headless screen within
# what the codec loses.
set -uo pipefail
bbsad=$1 tests=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for tool in ffprobe ffmpeg; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

. "$tests/video_checks.sh"

"$bbsad" --headless --frames 120 --video "$work/show.mp4" --png "$work/120.png" > /dev/null ||
  fail "--video show.mp4"
[ "$(probe "$work/show.mp4")" = "h264,640,480,yuvj444p,60/1,120" ] ||
  fail "the MP4 is $(probe "$work/show.mp4"), not 120 frames of 640x480 4:4:4 H.264 at 60/s"
matches "$work/show.mp4" 119 1 "$work/120.png" || fail "the MP4's last frame is not frame 120"

"$bbsad" --headless --frames 40 --video "$work/loop.webm" --video-from 31 --video-scale 2 \
  > /dev/null || fail "--video loop.webm --video-from 31 --video-scale 2"
"$bbsad" --headless --frames 31 --png "$work/31.png" > /dev/null
[ "$(probe "$work/loop.webm")" = "vp9,1280,960,yuv444p,60/1,10" ] ||
  fail "the WebM is $(probe "$work/loop.webm"), not frames 31 to 40 at 1280x960 in 4:4:4 VP9 at 60/s"
matches "$work/loop.webm" 0 2 "$work/31.png" || fail "the WebM's first frame is not frame 31"

# A FIFO takes the video as it is made: nothing seeks back.
mkfifo "$work/pipe.mp4"
(timeout 60 ffprobe -v error -count_frames -select_streams v:0 -of csv=p=0 \
  -show_entries stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames \
  "$work/pipe.mp4" > "$work/piped") &
timeout 60 "$bbsad" --headless --frames 20 --video "$work/pipe.mp4" > /dev/null ||
  fail "--video into a FIFO"
wait
[ "$(cat "$work/piped")" = "h264,640,480,yuvj444p,60/1,20" ] || fail "through a FIFO: $(cat "$work/piped")"

expect_error() {  # status, words of the message, arguments
  local status=$1 words=$2; shift 2
  output=$("$bbsad" "$@" 2>&1 > /dev/null); code=$?
  [ "$code" = "$status" ] && [[ "$output" == *"$words"* ]] || fail "$*: exit $code, '$output'"
}
expect_error 2 "--video needs a file name ending in .mp4 (H.264) or .webm (VP9)" --headless --frames 5 --video "$work/a.avi"
expect_error 2 "--video-scale" --headless --frames 5 --video "$work/a.mp4" --video-scale 9
expect_error 2 "--video-from" --headless --frames 5 --video-from 3
expect_error 2 "--video" --video "$work/a.mp4"
expect_error 2 "the video would have no frame" --headless --frames 5 --video "$work/a.mp4" --video-from 6
[ -e "$work/a.mp4" ] && fail "a refused run left a video behind"

[ "$failures" = 0 ] && echo "video: all checks passed"
exit $((failures > 0))

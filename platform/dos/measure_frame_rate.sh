#!/bin/bash
# Measures BBSAD.EXE's frame rate in DOSBox at the given fixed cycle counts:
# two screenshots some seconds apart, each matched to its frame of the show.
#   platform/dos/measure_frame_rate.sh BUILD_DIR [CYCLES...]   (default 20000 60000)
set -euo pipefail
build=$(cd "${1:?usage: measure_frame_rate.sh BUILD_DIR [CYCLES...]}" && pwd)
shift
cycles=("$@")
[ $# -gt 0 ] || cycles=(20000 60000)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cat > "$scratch/measure.sh" <<'MEASURE'
set -uo pipefail
here=$1; build=$2; scratch=$3; shift 3
source "$here/tests/dosbox_session.sh"
frame_of() {  # the show's frame in a screenshot
  convert "$1" -depth 8 "rgb:$scratch/shot.rgb"
  "$build/platform/dos/fire_frame_finder" "$scratch/shot.rgb" 20000 |
    sed -n 's/^fire matches frame //p'
}
dosbox_prepare "$scratch/dos" "$build/platform/dos/BBSAD.EXE"
for cycles in "$@"; do
  dosbox_start svga_s3 "$cycles"
  dosbox_wait_for_program || { echo "DOSBox never ran BBSAD" >&2; exit 1; }
  sleep 1
  start=$(date +%s%N); first=$(dosbox_capture)
  sleep 5
  end=$(date +%s%N); second=$(dosbox_capture)
  dosbox_press_escape
  dosbox_wait_for_exit 10
  a=$(frame_of "$first"); b=$(frame_of "$second")
  [ -n "$a" ] && [ -n "$b" ] || { echo "cycles=fixed $cycles: a screenshot matched no frame" >&2; exit 1; }
  awk -v c="$cycles" -v a="$a" -v b="$b" -v ns=$((end - start)) \
    'BEGIN { printf "cycles=fixed %s: frames %d to %d in %.2f s, %.1f frames a second\n", c, a, b, ns / 1e9, (b - a) / (ns / 1e9) }'
done
MEASURE
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
  bash "$scratch/measure.sh" "$here" "$build" "$scratch" "${cycles[@]}"

#!/bin/bash
# Measures how long BBSAD.EXE takes from its start to the end of its first
# frame, in DOSBox cycles: Esc is held down from the moment DOS starts the
# program, so the show ends at the first frame's stop test. At a low fixed
# cycle count DOSBox runs exactly in step with the clock, so the wall time
# from the program's start to DOSBox's exit, times the cycles per
# millisecond, counts the program's instructions (plus DOS's exit, the same
# for every EXE). Compare two EXEs to see what start-up work one adds.
#   platform/dos/measure_start_up.sh EXE [EXE...]   (CYCLES=2000 by default)
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: measure_start_up.sh EXE [EXE...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
exes=()
for exe in "$@"; do exes+=("$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"); done

cat > "$scratch/measure.sh" <<'MEASURE'
set -uo pipefail
here=$1; scratch=$2; cycles=$3; shift 3
source "$here/tests/dosbox_session.sh"
for exe in "$@"; do
  runs=()
  for run in 1 2 3; do
    dosbox_prepare "$scratch/dos" "$exe"
    dosbox_start svga_s3 "$cycles"
    dosbox_wait_for_program || { echo "DOSBox never ran $exe" >&2; exit 1; }
    start=$(date +%s%N)
    xdotool keydown Escape
    dosbox_wait_for_exit 60
    end=$(date +%s%N)
    xdotool keyup Escape
    runs+=($(((end - start) / 1000000)))
  done
  sorted=$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p)
  echo "$exe: ${runs[*]} ms at cycles=fixed $cycles; median $sorted ms = about $((sorted * cycles / 1000000)).$((sorted * cycles / 100000 % 10)) million cycles"
done
MEASURE
timeout 600 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
  bash "$scratch/measure.sh" "$here" "$scratch" "${CYCLES:-2000}" "${exes[@]}"

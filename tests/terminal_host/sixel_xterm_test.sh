#!/bin/bash
# The whole terminal host in Debian's xterm as a VT340 with 256 colour
# registers, under Xvfb: `bbsad --terminal --frames=N` finds sixel by asking
# the terminal, and `--terminal=sixel` is told it; each time the screen after
# frame N must equal the headless host's frame N, through xterm's reading of
# sixel percentages (floor(p * 65535 / 100) >> 8 for p per cent), and the
# exit status must be 0. xterm is told to ignore the alternate screen
# (titeInhibit), so that the last frame stays in view after the host gives
# the terminal back.
# usage: sixel_xterm_test.sh BBSAD [PYTHON]
set -uo pipefail
bbsad=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
python=${2:-python3}
work=$(mktemp -d)
trap "rm -rf $work" EXIT
for tool in xvfb-run xterm import convert; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
last=45
"$bbsad" --headless --frames "$last" --png "$work/expected.png" > /dev/null ||
  { echo "FAIL: headless render" >&2; exit 1; }

cat > "$work/session.sh" <<'SESSION'
bbsad=$1; work=$2; last=$3
cd "$work" || exit 1
for kind in auto sixel; do
  option=--terminal; [ "$kind" = auto ] || option=--terminal=$kind
  # Font "fixed" is 6x13: 120x45 cells hold the 640x480 image with room below.
  xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' -xrm 'XTerm*titeInhibit: true' \
    -geometry 120x45+0+0 -b 0 -fn fixed \
    -e sh -c "\"$bbsad\" $option --frames=$last 2> $kind.err; echo \$? > $kind.status;
              printf '\033[?25l'; sleep 60" &
  xterm_pid=$!
  for _ in $(seq 300); do [ -f "$kind.status" ] && break; sleep 0.1; done
  [ -f "$kind.status" ] || { echo "FAIL: $option did not end in xterm" >&2; exit 1; }
  sleep 1
  import -window root "$kind.png"
  kill "$xterm_pid"
  wait "$xterm_pid" 2> /dev/null
done
exit 0
SESSION
timeout 120 xvfb-run -a -s "-screen 0 800x640x24" bash "$work/session.sh" "$bbsad" "$work" "$last" ||
  exit 1

failures=0
for kind in auto sixel; do
  status=$(cat "$work/$kind.status")
  [ "$status" = 0 ] || { echo "FAIL: --terminal ($kind) exit $status: $(cat "$work/$kind.err")" >&2;
                         failures=$((failures + 1)); }
  "$python" "$here/../terminal_screen/xterm_shows_frame.py" "$work/$kind.png" "$work/expected.png" \
    "$kind" || failures=$((failures + 1))
done
exit $((failures > 0))

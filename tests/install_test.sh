#!/bin/bash
# cmake --install as a user or a packager runs it: the programs work from
# the new prefix, the DOS program lies beside DOSBox settings that run it
# at full speed and close DOSBox on Esc, and the desktop entry, the icon
# and the man page are where desktops and man look for them.
set -uo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
stage=$work/stage
cmake --install "$build" --prefix "$stage" > "$work/install.log" ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
share=$stage/share

# The programs, from the prefix alone.
"$stage/bin/bbsad" --version | grep -q "MIT License" || fail "bbsad --version names no licence"
[ "$("$stage/bin/bbsad" --headless --frames 5)" = "$("$build/platform/app/bbsad" --headless --frames 5)" ] ||
  fail "the installed bbsad shows another screen"
"$stage/bin/bbsad-check-picture" "$share/bbsad/picture.png" > /dev/null ||
  fail "bbsad-check-picture refuses the installed picture"
cmp -s "$share/bbsad/ad.txt" "$(dirname "$0")/../assets/ad.txt" || fail "no ad.txt in share/bbsad"
if [ -x "$build/tools/make_picture/bbsad-make-picture" ]; then
  [ -x "$stage/bin/bbsad-make-picture" ] || fail "bbsad-make-picture is built but not installed"
fi
[ -f "$share/doc/bbsad/LICENSE" ] || fail "no LICENSE in share/doc/bbsad"

# Every installed tool answers --help and --version, and has its man page
# made from them: its options and its licence.
for tool in bbsad-check-picture bbsad-make-dos-exe bbsad-make-picture; do
  [ -x "$stage/bin/$tool" ] || continue
  licence="MIT License"
  [ $tool = bbsad-make-picture ] && licence="GNU General Public License"
  "$stage/bin/$tool" --help | grep -q "^Usage: $tool" || fail "$tool --help shows no usage"
  "$stage/bin/$tool" --version | grep -q "$licence" || fail "$tool --version names no licence"
  page=$(MANWIDTH=80 man -l "$share/man/man1/$tool.1" 2> /dev/null | tr -s " ")
  for text in "SYNOPSIS" "--help" "--version" "$licence"; do
    [[ "$page" == *"$text"* ]] || fail "man -l share/man/man1/$tool.1 does not show '$text'"
  done
done

# The desktop entry and the icon it names, drawn from the picture: the
# ground around the emblem transparent, the emblem opaque.
desktop-file-validate "$share/applications/bbsad.desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=bbsad' "$share/applications/bbsad.desktop" &&
  grep -qx 'Icon=bbsad' "$share/applications/bbsad.desktop" || fail "the entry does not run bbsad with its icon"
for size in 48 128; do
  icon=$share/icons/hicolor/${size}x${size}/apps/bbsad.png
  convert "$icon" -depth 8 "rgba:$work/icon.rgba" 2> /dev/null || { fail "no ${size}x${size} icon"; continue; }
  python3 - "$work/icon.rgba" "$size" <<'PY' || fail "the ${size}x${size} icon is not the emblem on a clear ground"
import sys
rgba, size = open(sys.argv[1], 'rb').read(), int(sys.argv[2])
assert len(rgba) == 4 * size * size, len(rgba)
px = lambda x, y: rgba[4 * (size * y + x):4 * (size * y + x) + 4]
assert all(px(x, y)[3] == 0 for x in (0, size - 1) for y in (0, size - 1)), 'corners'
r, g, b, a = px(size // 2, size // 4)   # the crown
assert a == 255 and b > 150 and r < 60, (r, g, b, a)
PY
done

# The man page, made from --help: options, keys and the licence.
page=$(MANWIDTH=80 man -l "$share/man/man1/bbsad.1" 2> /dev/null | tr -s " ")
for text in "--scale" "--headless" "F12, PrintScreen" "MIT License"; do
  [[ "$page" == *"$text"* ]] || fail "man -l share/man/man1/bbsad.1 does not show '$text'"
done

# The web site: bbsad-make-site finds the prebuilt site installed beside it
# and makes the built-in ad's site the build made.
if [ -f "$build/site/index.html" ]; then
  "$stage/bin/bbsad-make-site" "$share/bbsad/picture.png" -o "$work/site" > /dev/null &&
    diff -r "$work/site" "$build/site" > /dev/null ||
    fail "the installed bbsad-make-site did not make the built-in ad's site"
  MANWIDTH=80 man -l "$share/man/man1/bbsad-make-site.1" 2> /dev/null | grep -q -- "--prebuilt" ||
    fail "no man page for bbsad-make-site"
fi

if [ -x "$build/tools/make_pack/bbsad-make-pack" ]; then
  [ -x "$stage/bin/bbsad-make-pack" ] || fail "bbsad-make-pack is built but not installed"
  MANWIDTH=80 man -l "$share/man/man1/bbsad-make-pack.1" 2> /dev/null | grep -q -- "--dos-name" ||
    fail "no man page for bbsad-make-pack"
fi

# The DOS program beside its DOSBox settings, run as the README says: Esc
# ends the show and DOSBox with it.
if [ -f "$build/platform/dos/BBSAD.EXE" ]; then
  cmp -s "$share/bbsad/BBSAD.EXE" "$build/platform/dos/BBSAD.EXE" || fail "BBSAD.EXE is not installed"
  # bbsad-make-dos-exe finds the template installed beside it, wherever the
  # prefix: the installed picture makes the installed program.
  "$stage/bin/bbsad-make-dos-exe" "$share/bbsad/picture.png" -o "$work/AD.EXE" > /dev/null &&
    cmp -s "$work/AD.EXE" "$share/bbsad/BBSAD.EXE" ||
    fail "the installed bbsad-make-dos-exe did not make BBSAD.EXE without --template"
  cat > "$work/dosbox.sh" <<'SESSION'
share=$1; work=$2
HOME=$work SDL_AUDIODRIVER=dummy dosbox -conf "$share/bbsad/dosbox.conf" \
  "$share/bbsad/BBSAD.EXE" -exit > "$work/dosbox.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  id=$(xdotool search --onlyvisible --name '^DOSBox' 2>/dev/null | head -1)
  [ -n "$id" ] && [[ "$(xdotool getwindowname "$id")" == *BBSAD* ]] && break
  sleep 0.1
done
sleep 1
xdotool windowfocus "$id" 2> /dev/null
xdotool keydown Escape; sleep 0.15; xdotool keyup Escape
for _ in $(seq 100); do
  kill -0 "$pid" 2> /dev/null || exit 0
  sleep 0.1
done
kill "$pid"
exit 1
SESSION
  timeout 60 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
    bash "$work/dosbox.sh" "$share" "$work" || fail "DOSBox with the installed dosbox.conf did not close on Esc"
fi
[ $failures = 0 ] && echo "cmake --install: all checks passed"
exit $((failures > 0))

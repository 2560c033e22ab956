#!/bin/bash
# bbsad-make-pack as a sysop runs it: a pack from artwork and one from an ad
# description, each part checked with the programs that read it (unzip,
# ffprobe and FFmpeg, ImageMagick, ansilove) and against what the single
# tools make from the same picture; and a failed part, a refusal or a
# signal leaves no pack and no temporary folder.
# Usage: make_pack_test.sh ROOT MAKE_PACK BBSAD MAKE_PICTURE MAKE_DOS_EXE MAKE_SITE
set -uo pipefail
root=$1 make_pack=$2 bbsad=$3 make_picture=$4 make_dos_exe=$5 make_site=$6
tests=$root/tests
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# shellcheck source=video_checks.sh
. "$tests/video_checks.sh"
no_leftovers() {  # FOLDER NAME: neither the pack nor a temporary folder for it
  [ ! -e "$1/$2" ] || fail "$2 was written"
  compgen -G "$1/.$2.*" > /dev/null && fail "a temporary folder for $2 is left: $(ls -a "$1")"
}

# From artwork, with the board's words from the options.
pack=$work/neon
"$make_pack" --from "$root/docs/artwork.jpg" --board 'Neon Dusk BBS' --phone '(555) 010-4477' \
  --pitch 'Sunsets every night' -o "$pack" > "$work/said" 2>&1 || fail "the pack from artwork: $(cat "$work/said")"
"$make_picture" --from "$root/docs/artwork.jpg" "$work/picture.png" 2> /dev/null &&
  cmp -s "$work/picture.png" "$pack/picture.png" || fail "the pack's picture is not bbsad-make-picture's"
"$make_dos_exe" "$pack/picture.png" -o "$work/NEONDUSK.EXE" --zip "$work/NEONDUSK.ZIP" \
  --board 'Neon Dusk BBS' --phone '(555) 010-4477' --pitch 'Sunsets every night' > /dev/null &&
  cmp -s "$work/NEONDUSK.EXE" "$pack/NEONDUSK.EXE" || fail "the pack's EXE is not bbsad-make-dos-exe's"
size=$(stat -c %s "$pack/NEONDUSK.EXE")
# The program (about 7.5 KB) and a picture of some kilobytes, as LZMA keeps it.
[ "$size" -gt 10000 ] && [ "$size" -le 32768 ] || fail "the EXE is $size bytes"
[ "$(unzip -Z1 "$pack/NEONDUSK.ZIP" | sort | tr '\n' ' ')" = "FILE_ID.DIZ NEONDUSK.EXE README.TXT " ] ||
  fail "the ZIP holds $(unzip -Z1 "$pack/NEONDUSK.ZIP" | tr '\n' ' ')"
unzip -p "$pack/NEONDUSK.ZIP" NEONDUSK.EXE | cmp -s - "$pack/NEONDUSK.EXE" || fail "the ZIP's EXE is another"
unzip -p "$pack/NEONDUSK.ZIP" FILE_ID.DIZ | grep -q 'Neon Dusk BBS' || fail "FILE_ID.DIZ does not name the board"
for name in FILE_ID.DIZ README.TXT; do
  unzip -p "$pack/NEONDUSK.ZIP" "$name" | cmp -s - <(unzip -p "$work/NEONDUSK.ZIP" "$name") ||
    fail "the ZIP's $name is not bbsad-make-dos-exe's"
done
"$make_site" "$pack/picture.png" -o "$work/site" --board 'Neon Dusk BBS' --phone '(555) 010-4477' \
  --pitch 'Sunsets every night' > /dev/null && diff -r "$work/site" "$pack/site" > /dev/null ||
  fail "the pack's site is not bbsad-make-site's"
for file in index.html page.js scan_codes.js bbsad.js bbsad.wasm picture.png favicon.png lib/fast-png/index.js; do
  [ -s "$pack/site/$file" ] || fail "the site has no $file"
done
# The GIF: 60 frames of a burning fire, the last the show's frame 300.
[ "$(identify "$pack/neondusk.gif" | wc -l)" = 60 ] || fail "the GIF has $(identify "$pack/neondusk.gif" | wc -l) frames"
"$bbsad" --headless --frames 300 --picture "$pack/picture.png" --png "$work/f300.png" > /dev/null
convert "$pack/neondusk.gif" -coalesce "$work/all.gif" && convert "$work/all.gif[59]" rgb:"$work/last.rgb" &&
  convert "$work/f300.png" rgb:"$work/f300.rgb" && cmp -s "$work/last.rgb" "$work/f300.rgb" ||
  fail "the GIF's last frame is not the show's frame 300"
# The video: three seconds at 60 frames a second, frames 181 to 360.
[ "$(probe "$pack/neondusk.mp4")" = "h264,640,480,yuvj444p,60/1,180" ] ||
  fail "the video is $(probe "$pack/neondusk.mp4")"
"$bbsad" --headless --frames 360 --picture "$pack/picture.png" --png "$work/f360.png" > /dev/null
matches "$pack/neondusk.mp4" 179 1 "$work/f360.png" || fail "the video's last frame is not the show's frame 360"
# The login screen, where bbsad makes one: ansilove draws it.
if "$bbsad" --help | grep -q -- --ans; then
  ansilove -o "$work/ans.png" "$pack/NEONDUSK.ANS" > /dev/null && [ -s "$work/ans.png" ] ||
    fail "ansilove cannot draw NEONDUSK.ANS"
  # Its SAUCE record is titled with the board's name.
  [ "$(tail -c 128 "$pack/NEONDUSK.ANS" | head -c 42)" = "SAUCE00Neon Dusk BBS                      " ] ||
    fail "the SAUCE record begins '$(tail -c 128 "$pack/NEONDUSK.ANS" | head -c 42)'"
  ls -a "$pack" | grep -q login-screen && fail "the pack keeps the login screen's link"
else
  [ ! -e "$pack/NEONDUSK.ANS" ] || fail "a .ANS from a bbsad without --ans"
  grep -q "has no --ans; the pack has no NEONDUSK.ANS" "$work/said" || fail "the tool did not say the .ANS is left out"
fi
# README.TXT names every file of the pack, in DOS's line ends.
for file in "$pack"/*; do
  name=$(basename "$file")
  [ "$name" = README.TXT ] && continue
  [ -d "$file" ] && name=$name/
  grep -qF "$name" "$pack/README.TXT" || fail "README.TXT does not say where $name goes"
done
[ "$(grep -c $'\r$' "$pack/README.TXT")" = "$(wc -l < "$pack/README.TXT")" ] || fail "README.TXT has Unix line ends"

# From the ad's description: the picture it draws, and the board's words.
"$make_pack" "$root/assets/ad.txt" -o "$work/ossuary" > "$work/said" 2>&1 ||
  fail "the pack from ad.txt: $(cat "$work/said")"
cmp -s "$work/ossuary/picture.png" "$root/assets/picture.png" || fail "the pack's picture is not what ad.txt draws"
unzip -p "$work/ossuary/OSSUARY.ZIP" FILE_ID.DIZ | grep -q '(413) 555-0166' || fail "FILE_ID.DIZ lacks the description's number"
grep -q '<title>The Ossuary: ' "$work/ossuary/site/index.html" || fail "the site is not titled from ad.txt"

# Refusals: the tool's words, and no pack.
printf 'not a picture\n' > "$work/notes.jpg"
mkdir "$work/full" && touch "$work/full/mine.txt"
for case in \
  "1|with --from, the pack needs the board's name, phone number and pitch: give --phone|bad1|--from $root/docs/artwork.jpg --board B --pitch P" \
  "1|notes.jpg|bad2|--from $work/notes.jpg --board B --phone 5550100 --pitch P" \
  "1|not a DOS name|bad3|--from $root/docs/artwork.jpg --board B --phone 5550100 --pitch P --dos-name TOOLONGNAME" \
  "1|already exists and is not empty|full|$root/assets/ad.txt" \
  "2|--fill and --dither go with --from|bad4|$root/assets/ad.txt --dither" \
  "2|needs the ad's DESCRIPTION.txt|bad5|" \
  "2|unknown option --frobnicate|bad6|$root/assets/ad.txt --frobnicate" ; do
  IFS='|' read -r status words name arguments <<< "$case"
  # shellcheck disable=SC2086  # the arguments hold no spaces
  "$make_pack" $arguments -o "$work/$name" > "$work/said" 2>&1
  got=$?
  [ "$got" = "$status" ] || fail "$arguments: exit $got, not $status"
  grep -qF -- "$words" "$work/said" || fail "$arguments: says '$(cat "$work/said")', not '$words'"
  [ "$name" = full ] || no_leftovers "$work" "$name"
done
[ "$(ls "$work/full")" = mine.txt ] || fail "a folder with something in it was touched"

# A part that fails (here bbsad cannot write the video) leaves no pack.
cat > "$work/no-video" <<SH
#!/bin/sh
case "\$*" in *--video*) echo "no video today" >&2; exit 1 ;; esac
exec "$bbsad" "\$@"
SH
chmod +x "$work/no-video"
"$make_pack" "$root/assets/ad.txt" -o "$work/failed" --bbsad "$work/no-video" > "$work/said" 2>&1
[ $? = 1 ] && grep -q "no video today" "$work/said" && grep -q -- "--video .* exited with status 1" "$work/said" ||
  fail "a failed video: $(cat "$work/said")"
no_leftovers "$work" failed

# A signal while bbsad makes the video ends both, and leaves nothing.
"$make_pack" "$root/assets/ad.txt" -o "$work/stopped" > /dev/null 2>&1 &
tool=$!
for _ in $(seq 200); do
  compgen -G "$work/.stopped.*/ossuary.gif" > /dev/null && break
  sleep 0.05
done
compgen -G "$work/.stopped.*/ossuary.gif" > /dev/null || fail "the pack never reached the video"
kill -TERM "$tool"
wait "$tool"
[ $? = 143 ] || fail "SIGTERM did not end the tool as it would have"
sleep 0.5
pgrep -f "$work/.stopped" > /dev/null && fail "bbsad goes on after the pack was ended"
no_leftovers "$work" stopped

[ "$failures" = 0 ] && echo "bbsad-make-pack: all checks passed"
exit $((failures > 0))

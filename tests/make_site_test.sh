#!/bin/bash
# bbsad-make-site as a sysop runs it, over a small stand-in for the prebuilt
# site (the browser test runs the real one): the page named and captioned
# from the description beside the picture, in HTML's escapes; the picture
# as it was given; an icon as bbsad-make-icon draws it; and every bad input
# a clear error, a non-zero exit and no folder, nor any temporary one.
# Usage: make_site_test.sh ROOT MAKE_SITE MAKE_ICON
set -uo pipefail
root=$1 make_site=$2 make_icon=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

prebuilt=$work/prebuilt
mkdir -p "$prebuilt/lib/fast-png"
# The build fills in the version; the board's words are the tool's.
sed 's/@PROJECT_VERSION@/0.0.0/' "$root/platform/web/index.html" > "$prebuilt/index.html.in"
for file in page.js scan_codes.js bbsad.js bbsad.wasm lib/fast-png/index.js; do
  echo "// $file" > "$prebuilt/$file"
done
ad=$work/ad
mkdir "$ad"
cp "$root/docs/artwork-picture.png" "$ad/night.png"
cat > "$ad/night.txt" <<'TXT'
[title]
Dusk & "Dawn" <BBS>
[left]
(555) 010-4477
[right]
Open all night
[banner]
Sunsets every night
TXT

# A site: the prebuilt files as they are, the page filled in, the picture
# and its icon.
"$make_site" "$ad/night.png" -o "$work/site" --prebuilt "$prebuilt" > "$work/out" 2>&1 ||
  fail "a site from night.png: $(cat "$work/out")"
for file in page.js scan_codes.js bbsad.js bbsad.wasm lib/fast-png/index.js; do
  cmp -s "$prebuilt/$file" "$work/site/$file" || fail "the site's $file is not the prebuilt one"
done
[ ! -e "$work/site/index.html.in" ] || fail "the page's template went into the site"
cmp -s "$ad/night.png" "$work/site/picture.png" || fail "picture.png is not the picture given"
"$make_icon" "$ad/night.png" 32 "$work/icon.png" && cmp -s "$work/icon.png" "$work/site/favicon.png" ||
  fail "favicon.png is not the icon drawn from the picture"
page=$work/site/index.html
grep -q '<title>Dusk &amp; &quot;Dawn&quot; &lt;BBS&gt;: a bulletin board advertisement</title>' "$page" ||
  fail "the page's title: $(grep '<title>' "$page")"
grep -q 'id="ad-line"> · Sunsets every night · (555) 010-4477</span>' "$page" ||
  fail "the caption: $(grep -o 'id="ad-line">[^<]*' "$page")"
grep -q '@[A-Z_]*@' "$page" && fail "the page keeps a blank: $(grep -o '@[A-Z_]*@' "$page")"
[ "$(stat -c %a "$work/site")" = "$(cd "$work" && umask 0022 && mkdir plain && stat -c %a plain)" ] ||
  fail "the site's folder is $(stat -c %a "$work/site"), not as a folder the user makes"

# The options over the description; an empty folder, named with a slash,
# is filled.
mkdir "$work/empty"
"$make_site" "$ad/night.png" -o "$work/empty/" --prebuilt "$prebuilt" --board 'Other Board' \
  --pitch 'Call us' > /dev/null 2>&1 || fail "an empty folder named with a slash was refused"
grep -q '<title>Other Board: ' "$work/empty/index.html" &&
  grep -q 'id="ad-line"> · Call us · (555) 010-4477<' "$work/empty/index.html" ||
  fail "--board and --pitch do not go over the description"

# Bad input: the tool's words, exit status, and nothing left behind.
mkdir "$work/lone" && cp "$root/docs/artwork-picture.png" "$work/lone/picture.png"
python3 -c "
import struct, zlib, sys
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
raw = b''.join(b'\0' + bytes(320) for _ in range(200))
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 320, 200, 8, 3, 0, 0, 0))
    + chunk(b'PLTE', bytes(768)) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))
" > "$work/small.png"
mkdir "$work/full" && touch "$work/full/mine.txt"
touch "$work/a-file"
printf '[title]\n\n[banner]\nx\n' > "$work/no-title.txt"
expect_refusal() {  # STATUS WORDS OUTPUT_DIR ARGS...: refused so, and nothing written
  local status=$1 words=$2 out=$3
  shift 3
  "$make_site" "$@" > "$work/said" 2>&1
  local got=$?
  [ "$got" = "$status" ] || fail "$*: exit $got, not $status"
  grep -qF -- "$words" "$work/said" || fail "$*: says '$(cat "$work/said")', not '$words'"
  ls -a "$(dirname "$out")" | grep -q "^\.$(basename "$out")\." && fail "$*: a temporary folder is left"
  [ ! -e "$out" ] || [ "$out" = "$work/full" ] || [ "$out" = "$work/a-file" ] || fail "$*: $out was written"
}
expect_refusal 1 "needs the board's name; no ad description was found ($work/lone/picture.txt and $work/lone/ad.txt): give --board" \
  "$work/o1" "$work/lone/picture.png" -o "$work/o1" --prebuilt "$prebuilt"
expect_refusal 1 "small.png: is 320x200, not 640x480" \
  "$work/o2" "$work/small.png" -o "$work/o2" --prebuilt "$prebuilt" --board B
expect_refusal 1 "cannot read $work/none.txt" \
  "$work/o3" "$ad/night.png" -o "$work/o3" --prebuilt "$prebuilt" --description "$work/none.txt"
expect_refusal 1 "no-title.txt: no [title] line" \
  "$work/o4" "$ad/night.png" -o "$work/o4" --prebuilt "$prebuilt" --description "$work/no-title.txt"
expect_refusal 1 "already exists and is not empty" \
  "$work/full" "$ad/night.png" -o "$work/full" --prebuilt "$prebuilt"
[ "$(ls "$work/full")" = mine.txt ] || fail "a folder with something in it was touched"
expect_refusal 1 "exists and is not a folder" \
  "$work/a-file" "$ad/night.png" -o "$work/a-file" --prebuilt "$prebuilt"
expect_refusal 1 "has no index.html.in (is bbsad installed with its web site?)" \
  "$work/o5" "$ad/night.png" -o "$work/o5" --prebuilt "$work/lone"
expect_refusal 1 "the board's name has a control character" \
  "$work/o6" "$ad/night.png" -o "$work/o6" --prebuilt "$prebuilt" --board $'Two\nLines'
expect_refusal 1 "the board's name is not UTF-8 text" \
  "$work/o7" "$ad/night.png" -o "$work/o7" --prebuilt "$prebuilt" --board $'Caf\xe9'
expect_refusal 2 "Usage: bbsad-make-site" "$work/o8" "$ad/night.png" -o "$work/o8" --frobnicate
expect_refusal 2 "Usage: bbsad-make-site" "$work/o9" "$ad/night.png"
cp -r "$prebuilt" "$work/no-blank" && sed -i 's/@AD_LINE@//' "$work/no-blank/index.html.in"
expect_refusal 1 "the page's template has no @AD_LINE@" \
  "$work/o10" "$ad/night.png" -o "$work/o10" --prebuilt "$work/no-blank"

[ "$failures" = 0 ] && echo "bbsad-make-site: all checks passed"
exit $((failures > 0))

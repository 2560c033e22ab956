#!/bin/bash
# bbsad-make-dos-exe as a sysop uses it, from the template alone:
# - an ad made from another picture, with its own colours, shows that
#   picture exactly in DOSBox (dosbox_test.sh, against the headless host);
# - its ZIP holds exactly the EXE, FILE_ID.DIZ (at most 10 lines of at most
#   45 characters, CRLF) and README.TXT;
# - without the board's text for FILE_ID.DIZ it names what is missing and
#   writes nothing;
# - when DOS grants less memory than the header asks for, the ad says so
#   and returns 1.
#   make_dos_exe_test.sh MAKE_DOS_EXE TEMPLATE BBSAD FIRE_FRAME_FINDER SOURCE_DIR
set -uo pipefail
make_exe=$1
template=$2
bbsad=$3
finder=$4
source_dir=$5
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
for tool in unzip python3; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

# Another picture: stripes and a checkerboard in greens and purples of its
# own, and a patch of noise that barely compresses.
"$bbsad" --headless --frames 0 --png "$scratch/shown.png" > /dev/null || fail "headless start-up"
PYTHONPATH="$source_dir/tests" python3 - "$scratch/shown.png" "$scratch/other.png" <<'PY'
import random, sys
import picture_checks
palette = bytearray(picture_checks.read_indexed_png(sys.argv[1])[2])
for k in range(64):
    palette[3 * (192 + k):3 * (193 + k)] = bytes(((k * 2) << 2 & 255, (63 - k) << 2, (k << 2) & 255))
indices = bytearray(640 * 480)
rng = random.Random(5)
for y in range(20, 400):
    for x in range(640):
        if 150 <= y < 250 and 200 <= x < 440:
            indices[640 * y + x] = 192 + rng.randrange(64)
        elif (x // 16 + y // 16) % 2:
            indices[640 * y + x] = 192 + (x + y) % 64
picture_checks.write_indexed_png(sys.argv[2], 640, 480, bytes(palette), bytes(indices))
PY

cd "$scratch" || exit 1
"$make_exe" other.png -o OTHER.EXE --zip OTHER.ZIP --template "$template" \
  --board "The Green Room" --phone "(555) 010-4242" \
  --pitch "Purple files, green doors, and a sysop who never sleeps: call now" ||
  fail "bbsad-make-dos-exe refused the picture"
listed=$(unzip -Z1 OTHER.ZIP 2> /dev/null | sort | tr '\n' ' ')
[ "$listed" = "FILE_ID.DIZ OTHER.EXE README.TXT " ] || fail "the ZIP holds: $listed"
unzip -p OTHER.ZIP OTHER.EXE | cmp -s - OTHER.EXE || fail "the ZIP's EXE is not OTHER.EXE"
unzip -p OTHER.ZIP FILE_ID.DIZ > FILE_ID.DIZ
python3 - FILE_ID.DIZ <<'PY' || fail "FILE_ID.DIZ does not fit the form"
import sys
text = open(sys.argv[1], "rb").read()
lines = text.split(b"\r\n")
assert lines[-1] == b"", "the last line ends in CRLF"
lines = lines[:-1]
assert all(b"\n" not in line and b"\r" not in line for line in lines), "bare line ends"
assert 1 <= len(lines) <= 10, f"{len(lines)} lines"
assert all(len(line) <= 45 for line in lines), [line for line in lines if len(line) > 45]
assert b"The Green Room" in text and b"(555) 010-4242" in text, text
PY
unzip -p OTHER.ZIP README.TXT | grep -q "Esc ends the show" || fail "README.TXT names no keys"

# The description beside the picture, found by its name.
cp "$source_dir/assets/ad.txt" other.txt
"$make_exe" other.png -o BESIDE.EXE --zip BESIDE.ZIP --template "$template" > /dev/null &&
  unzip -p BESIDE.ZIP FILE_ID.DIZ | grep -q "(413) 555-0166" ||
  fail "the description beside the picture did not reach FILE_ID.DIZ"
rm other.txt

# No description beside the picture and no options: nothing is written.
"$make_exe" other.png -o NONE.EXE --zip NONE.ZIP --template "$template" 2> missing.txt
status=$?
[ "$status" = 1 ] || fail "without the board's text: exit $status"
grep -q -- "--board, --phone, --pitch" missing.txt || fail "without the board's text: $(cat missing.txt)"
[ ! -e NONE.EXE ] && [ ! -e NONE.ZIP ] || fail "without the board's text, files were written"

"$here/dosbox_test.sh" "$scratch/OTHER.EXE" "$bbsad" "$finder" "$scratch/other.png" ||
  fail "the ad from another picture in DOSBox"

# The header's minimum and maximum memory cut down to the code's own
# segment: DOS grants no room for the decompression buffer.
python3 - OTHER.EXE SHORT.EXE <<'PY'
import struct, sys
exe = bytearray(open(sys.argv[1], "rb").read())
pages, last, code_paragraphs = struct.unpack_from("<H", exe, 4)[0], struct.unpack_from("<H", exe, 2)[0], struct.unpack_from("<H", exe, 0x16)[0]
file_bytes = pages * 512 - (512 - last if last else 0) - 32
extra = (code_paragraphs * 16 + 0x10000 - file_bytes) // 16
struct.pack_into("<HH", exe, 0x0A, extra, extra)
open(sys.argv[2], "wb").write(exe)
PY
cat > memory.sh <<'SESSION'
source "$1/dosbox_session.sh"
dosbox_prepare "$2/short" "$2/SHORT.EXE"
dosbox_start svga_s3 20000
dosbox_wait_for_exit 20 || echo "still running after 20 s"
echo "rc=$(dosbox_return_code) out=$(tr -d '\r' < "$work/c/OUT.TXT")"
SESSION
result=$(timeout 60 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" \
  bash memory.sh "$here" "$scratch")
[ "$result" = "rc=1 out=bbsad: not enough conventional memory" ] ||
  fail "with too little memory: $result"

[ "$failures" = 0 ] && echo "bbsad-make-dos-exe: all checks passed"
exit $((failures > 0))

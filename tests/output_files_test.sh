#!/bin/bash
# What the headless host does with the names it is given: a regular file or
# a new name is written whole or not at all, a symbolic link leads to the
# file it names, a pipe or a device is written straight through and never
# replaced, - is standard output, and a failed or interrupted run leaves
# nothing behind.
set -uo pipefail
bbsad=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
leftovers() { find "$work" -name '.bbsad-*'; }

hash600=$("$bbsad" --headless --frames 600 --raw ref.raw --png ref.png) || fail "reference run"
hash600=${hash600%% *}

# - is standard output, for each format; the SHA-256 line then goes to stderr.
"$bbsad" --headless --frames 600 --raw - 2> line.txt | sha256sum > piped.txt || fail "--raw - exit"
[ "$(cut -d' ' -f1 piped.txt)" = "$hash600" ] || fail "--raw - did not send the indices down the pipe"
[ "$(cut -d' ' -f1 line.txt)" = "$hash600" ] || fail "with --raw -, the SHA-256 line is not on stderr"
"$bbsad" --headless --frames 600 --png - 2>/dev/null | cmp -s - ref.png || fail "--png - differs from the PNG file"
"$bbsad" --headless --frames 30 --gif - 2>/dev/null | identify - 2>/dev/null | wc -l > frames.txt
[ "$(cat frames.txt)" = 15 ] || fail "--gif - to a pipe gave $(cat frames.txt) frames, not 15"
output=$("$bbsad" --headless --frames 1 --raw - --png - 2>&1); status=$?
[ "$status" = 2 ] && [[ "$output" == *"cannot both go to standard output"* ]] || fail "two outputs to stdout: $status '$output'"

# A FIFO is written through and stays a FIFO.
mkfifo fifo
cat fifo > from_fifo & reader=$!
"$bbsad" --headless --frames 600 --raw fifo > /dev/null || fail "--raw to a FIFO exit"
[ -p fifo ] || { fail "the FIFO was replaced"; kill "$reader"; }
wait "$reader"
cmp -s from_fifo ref.raw || fail "the FIFO's reader did not get the indices"

# A symbolic link: the file it names is written, the link stays.
echo old > real.raw
ln -s real.raw link.raw
ln -s missing/../new.raw dangling.raw
ln -s new2.raw dangling2.raw
"$bbsad" --headless --frames 600 --raw link.raw --png dangling2.raw > /dev/null || fail "--raw to a link"
[ -L link.raw ] && cmp -s real.raw ref.raw || fail "the link was replaced, or its file not written"
[ -L dangling2.raw ] && cmp -s new2.raw ref.png || fail "a link to a new file: the file was not made"

# Names up to the system's 255 bytes work: the temporary name is short.
long=$(printf 'a%.0s' $(seq 251)).raw
"$bbsad" --headless --frames 1 --raw "$long" > /dev/null && [ -s "$long" ] || fail "a 255-byte name"

# Errors name the file and the system's reason; nothing is left behind, and
# what the run had already made is gone.
# (A full device, below, shows the system's reason.)
# A bad name fails before the first frame, however long the run.
output=$(timeout 10 "$bbsad" --headless --frames 1000000000000 --png missing/x.png 2>&1); status=$?
[ "$status" = 1 ] && [[ "$output" == *"cannot write missing/x.png: No such file or directory"* ]] ||
  fail "a bad name for a long run: exit $status, '$output'"
output=$("$bbsad" --headless --frames 1 --raw . 2>&1); status=$?
[ "$status" = 1 ] && [[ "$output" == *"cannot write .: Is a directory"* ]] || fail "a folder: '$output'"
output=$("$bbsad" --headless --frames 1 --raw same.out --png ./same.out 2>&1); touch same.out
output=$("$bbsad" --headless --frames 1 --raw same.out --png ./same.out 2>&1); status=$?
[ "$status" = 2 ] && [[ "$output" == *"name the same file"* ]] || fail "one file twice: $status '$output'"
[ -z "$(leftovers)" ] || fail "temporary files left behind: $(leftovers)"

# SIGINT, SIGTERM and SIGHUP during a long run remove the temporary files.
for signal in INT TERM HUP; do
  # (a background job starts with SIGINT ignored; give it back its default)
  env --default-signal=INT "$bbsad" --headless --frames 100000000 --gif "sig-$signal.gif" \
    --raw "sig-$signal.raw" > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 50); do [ -n "$(leftovers)" ] && break; sleep 0.1; done
  [ -n "$(leftovers)" ] || fail "SIG$signal: no temporary file while running"
  kill -"$signal" "$pid"; { wait "$pid"; } 2>/dev/null; status=$?
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: exit $status"
  [ -z "$(leftovers)" ] || fail "SIG$signal left $(leftovers)"
  [ ! -e "sig-$signal.gif" ] || fail "SIG$signal left a GIF"
done

# Devices, as root, in a private mount namespace with a /dev of its own, so
# that a program that replaced them would harm nothing (as root, one that
# did turned /dev/full and /dev/stdout into files): the null device stays
# a device, the full one reports why it failed, a failed run leaves nothing,
# and /dev/stdout is the pipe, not a link to replace.
cat > devices.sh <<'DEVICES'
set -u
bbsad=$1
mount -t tmpfs none /dev && mknod /dev/null c 1 3 && mknod /dev/full c 1 7 &&
  ln -s /proc/self/fd/1 /dev/stdout || { echo "cannot make a /dev"; exit 1; }
bad=0
no() { echo "FAIL: $*" >&2; bad=1; }
"$bbsad" --headless --frames 1 --raw /dev/null > /dev/null 2>&1 || no "--raw /dev/null exit"
[ -c /dev/null ] || no "/dev/null is no longer a device"
echo keep > kept.raw
output=$("$bbsad" --headless --frames 2 --raw kept.raw --png new.png --gif /dev/full 2>&1 >/dev/null)
status=$?
[ "$status" = 1 ] || no "a full device: exit $status"
[[ "$output" == *"cannot write /dev/full: No space left on device"* ]] || no "a full device said '$output'"
[ "$(cat kept.raw)" = keep ] || no "a failed run changed a file it had written"
[ ! -e new.png ] || no "a failed run left a new file"
[ -c /dev/full ] || no "/dev/full is no longer a device"
# The SHA-256 line that cannot be written is a failure too, and undoes the files.
"$bbsad" --headless --frames 2 --raw new.raw > /dev/full 2>/dev/null && no "the line to a full disk exited 0"
[ ! -e new.raw ] || no "a run whose line failed left its file"
"$bbsad" --headless --frames 600 --raw /dev/stdout 2>/dev/null | cmp -s - ref.raw || no "--raw /dev/stdout"
[ -L /dev/stdout ] || no "/dev/stdout is no longer a link"
exit $bad
DEVICES
if [ "$(id -u)" = 0 ] && command -v unshare > /dev/null; then
  unshare -m bash devices.sh "$bbsad" || fail "devices in a private mount namespace"
else
  echo "devices in a mount namespace: skipped (needs root and unshare)"
fi
[ -z "$(leftovers)" ] || fail "temporary files left behind: $(leftovers)"

[ "$failures" = 0 ] && echo "output files: all checks passed"
exit $((failures > 0))

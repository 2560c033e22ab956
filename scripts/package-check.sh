#!/bin/bash
# Builds the Debian packages from this checkout's committed HEAD twice, in
# two folders, at two times, with other umasks, locales and time zones,
# and checks that lintian passes them with no warning and that both builds
# give the same bytes: every .deb, and BBSAD.EXE, the web site and the man
# page in them.
# With --install (as root, on a machine to spare such as the fresh root of
# scripts/fresh-debian-check.sh) it then installs the first build's
# packages with apt, runs the programs from them, and purges them.
# Usage: scripts/package-check.sh [--install]
# The builds skip the tests (DEB_BUILD_OPTIONS=nocheck): scripts/test.sh
# runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
install=no
case ${1:-} in
  --install) install=yes ;;
  "") ;;
  *) echo "usage: package-check.sh [--install]" >&2; exit 2 ;;
esac
sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
started=$SECONDS
# What debian/control names for the build, when something is missing: as
# README says, apt-get build-dep ./ is all a fresh machine needs for it.
if ! (cd "$root" && dpkg-checkbuilddeps 2> /dev/null); then
  "${sudo[@]}" apt-get update -qq
  (cd "$root" && DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get build-dep -y -qq \
    -o Dpkg::Use-Pty=0 ./ > /dev/null)
fi
command -v dpkg-buildpackage > /dev/null ||
  { echo "package-check.sh: apt-get build-dep ./ brought no dpkg-buildpackage" >&2; exit 1; }
# And for checking them.
"$root/scripts/install-deps.sh" package
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "package-check.sh: uncommitted changes are not part of the check" >&2

echo "== what the build and the checks need is installed after $((SECONDS - started)) s"
# Both builds are of this commit, whatever is committed while they run.
head=$(git -C "$root" rev-parse HEAD)
work=$(mktemp -d /var/tmp/bbsad-package-check.XXXXXX)
trap 'rm -rf "$work"' EXIT

# build FOLDER [ENVIRONMENT...]: the packages of HEAD, made in FOLDER/bbsad.
build() {
  local folder=$1
  shift
  mkdir -p "$folder"
  # Copies, not hard links: in an overlay, a link to a file of the lower
  # layer copies it up, and git then refuses the clone.
  git -c advice.detachedHead=false clone --quiet --no-hardlinks "$root" "$folder/bbsad"
  git -C "$folder/bbsad" -c advice.detachedHead=false checkout --quiet "$head"
  (cd "$folder/bbsad" && env "$@" DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -us -uc -b > ../build.log 2>&1) || {
    tail -40 "$folder/build.log" >&2
    echo "package-check.sh: dpkg-buildpackage failed in $folder (log above)" >&2
    exit 1
  }
}

echo "== dpkg-buildpackage in $work/one"
build "$work/one"
(cd "$work/one" && ls -1 ./*.deb)
echo "== built after $((SECONDS - started)) s; lintian"
lintian --fail-on warning --display-info "$work"/one/bbsad_*.changes

echo "== dpkg-buildpackage again in $work/two/another/folder: umask 002, LC_ALL=C, TZ=XYZ-14"
(umask 002 && build "$work/two/another/folder" LC_ALL=C LANG=C TZ=XYZ-14)
echo "== built again after $((SECONDS - started)) s; the same bytes?"
two=$work/two/another/folder
same=yes
for deb in "$work"/one/*.deb; do
  name=$(basename "$deb")
  if ! cmp -s "$deb" "$two/$name"; then
    echo "FAIL: $name differs between the two builds" >&2
    same=no
    command -v diffoscope > /dev/null && diffoscope --text - "$deb" "$two/$name" | head -100 >&2
  fi
done
# BBSAD.EXE, the site and the man page by name, for a clear message (and in
# case the .deb files ever stop showing them).
for package in one two/another/folder; do
  dpkg-deb -x "$work/$package"/bbsad_*.deb "$work/$package/unpacked"
done
for file in usr/share/bbsad/BBSAD.EXE usr/share/bbsad/site/bbsad.wasm usr/share/bbsad/site/bbsad.js \
  usr/share/bbsad/site/index.html.in usr/share/man/man1/bbsad.1.gz; do
  cmp "$work/one/unpacked/$file" "$two/unpacked/$file" || { same=no; echo "FAIL: $file differs" >&2; }
done
[ $same = yes ] || exit 1
echo "== reproducible: the packages, BBSAD.EXE, the site and the man page are the same bytes"

if [ $install = no ]; then
  echo "== package check passed in $((SECONDS - started)) s"
  exit 0
fi

echo "== apt install the packages, run them, purge them"
packages=(bbsad bbsad-make-picture)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq -o Dpkg::Use-Pty=0 \
  "$work"/one/bbsad_*.deb "$work"/one/bbsad-make-picture_*.deb > "$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
run=$work/run
mkdir "$run"
cd "$run"
shown=$(bbsad --headless --frames 600) || fail "bbsad --headless --frames 600 exits $?"
[[ "$shown" =~ ^[0-9a-f]{64} ]] || fail "bbsad --headless printed: $shown"
echo "bbsad --headless --frames 600: $shown"
# The installed tool makes the installed program again from the installed
# picture and template, and finds the board's text in ad.txt beside it.
bbsad-make-dos-exe /usr/share/bbsad/picture.png -o AD.EXE --zip AD.ZIP ||
  fail "bbsad-make-dos-exe exits $?"
cmp -s AD.EXE /usr/share/bbsad/BBSAD.EXE || fail "bbsad-make-dos-exe does not make BBSAD.EXE again"
[ -s AD.ZIP ] || fail "bbsad-make-dos-exe wrote no ZIP"
bbsad-check-picture /usr/share/bbsad/picture.png > /dev/null || fail "bbsad-check-picture refuses the picture"
# The generator draws the installed picture from its description with the
# fonts the package depends on: the same screen.
bbsad-make-picture /usr/share/bbsad/ad.txt drawn.png || fail "bbsad-make-picture exits $?"
[ "$(bbsad --headless --frames 0 --picture drawn.png 2> /dev/null)" = "$(bbsad --headless --frames 0)" ] ||
  fail "bbsad-make-picture does not draw the installed picture from ad.txt"
# The site from the installed prebuilt one, and the whole pack, whose
# programs run the installed ones (bbsad, and the DOS program's template).
bbsad-make-site /usr/share/bbsad/picture.png -o site > /dev/null || fail "bbsad-make-site exits $?"
cmp -s site/bbsad.wasm /usr/share/bbsad/site/bbsad.wasm && grep -q '<title>The Ossuary' site/index.html ||
  fail "bbsad-make-site does not make the installed site with the board's name"
bbsad-make-pack /usr/share/bbsad/ad.txt -o pack > /dev/null || fail "bbsad-make-pack exits $?"
cmp -s pack/OSSUARY.EXE /usr/share/bbsad/BBSAD.EXE && [ -s pack/OSSUARY.ZIP ] &&
  [ -s pack/ossuary.gif ] && [ -s pack/site/index.html ] || fail "bbsad-make-pack's pack is not whole"
[ -f /usr/share/man/man1/bbsad.1.gz ] || fail "no man page"
cd /
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get purge -y -qq -o Dpkg::Use-Pty=0 "${packages[@]}" \
  > "$work/purge.log" || { cat "$work/purge.log" >&2; exit 1; }
for package in "${packages[@]}"; do
  [ -z "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2> /dev/null)" ] ||
    fail "$package is still known to dpkg after the purge"
done
for path in /usr/bin/bbsad /usr/bin/bbsad-make-picture /usr/bin/bbsad-make-pack /usr/share/bbsad \
  /usr/share/doc/bbsad /usr/share/applications/bbsad.desktop /usr/share/man/man1/bbsad.1.gz; do
  [ ! -e "$path" ] || fail "$path is left after the purge"
done
[ $failures = 0 ] || exit 1
echo "== package check passed in $((SECONDS - started)) s"

#!/bin/bash
# The npm modules that the web page ships (fast-png, which decodes the
# site's picture and a previewed one, and the two modules it imports) are
# kept in third_party/npm as npm installs them, so that the site builds
# where nothing may be fetched: a Debian package build. This copies them
# from node_modules (the versions package-lock.json pins) into
# third_party/npm; with --check it only says whether the two differ.
# Usage: scripts/vendor-npm.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=no
case ${1:-} in
  --check) check=yes ;;
  "") ;;
  *) echo "usage: vendor-npm.sh [--check]" >&2; exit 2 ;;
esac
"$root/scripts/npm-deps.sh"

# shipped_files MODULE: the files of MODULE that the page loads, and its
# licence and package.json (which says its version), relative to it.
shipped_files() {
  case $1 in
    fast-png | iobuffer) (cd "$root/node_modules/$1" && find lib -name '*.js' | sort) ;;
    fflate) echo esm/browser.js ;;
  esac
  printf '%s\n' LICENSE package.json
}

vendored=$root/third_party/npm
if [ $check = yes ]; then
  status=0
  for module in fast-png iobuffer fflate; do
    expected=$(shipped_files $module)
    present=$(cd "$vendored/$module" 2> /dev/null && find . -type f | sed 's|^\./||' | sort)
    if [ "$(sort <<< "$expected")" != "$present" ]; then
      echo "third_party/npm/$module does not hold the files the page ships from npm" >&2
      status=1
      continue
    fi
    while read -r file; do
      cmp -s "$root/node_modules/$module/$file" "$vendored/$module/$file" || {
        echo "third_party/npm/$module/$file differs from npm's (scripts/vendor-npm.sh copies it)" >&2
        status=1
      }
    done <<< "$expected"
  done
  [ $status = 0 ] && echo "third_party/npm holds what package-lock.json pins"
  exit $status
fi

rm -rf "$vendored"
for module in fast-png iobuffer fflate; do
  mkdir -p "$vendored/$module"
  (cd "$root/node_modules/$module" && shipped_files $module | xargs cp --parents -t "$vendored/$module")
done
echo "copied into third_party/npm: fast-png, iobuffer and fflate, as package-lock.json pins them"

#!/bin/bash
# One version: the newest entry of debian/changelog (without an epoch or a
# Debian revision) is the project's version, which bbsad --version prints
# and the man page made from it and the prebuilt web site's page carry.
# Usage: package_version_test.sh PROJECT_VERSION CHANGELOG BBSAD [--man PAGE] [--site PAGE]
set -uo pipefail
project=$1 changelog=$2 bbsad=$3
shift 3
man_page='' site_page=''
while [ $# -ge 2 ]; do
  case $1 in
    --man) man_page=$2 ;;
    --site) site_page=$2 ;;
    *) echo "usage: package_version_test.sh VERSION CHANGELOG BBSAD [--man PAGE] [--site PAGE]" >&2; exit 2 ;;
  esac
  shift 2
done
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The first line is "bbsad (VERSION) DISTRIBUTION; urgency=...".
packaged=$(sed -n '1s/^bbsad (\([^)]*\)) .*/\1/p' "$changelog")
[ -n "$packaged" ] || fail "$changelog does not start with a bbsad entry"
upstream=${packaged#*:}
upstream=${upstream%-*}
[ "$upstream" = "$project" ] ||
  fail "debian/changelog says $packaged, CMake's project() says $project (dch -v $project)"

[ "$("$bbsad" --version | head -1)" = "bbsad $project" ] || fail "bbsad --version does not say $project"
if [ -n "$man_page" ]; then
  grep -q "^\.TH .*\"bbsad $project\"" "$man_page" || fail "$man_page does not carry $project"
fi
if [ -n "$site_page" ]; then
  grep -qF "<meta name=\"generator\" content=\"bbsad $project\">" "$site_page" ||
    fail "$site_page does not carry $project"
fi
[ $failures = 0 ] && echo "version $project everywhere"
exit $((failures > 0))

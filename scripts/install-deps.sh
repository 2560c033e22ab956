#!/bin/bash
# Installs the Debian packages that the named lists (scripts/packages/NAME.txt,
# or a list file given by its path) ask for, when they are missing. Needs
# root, or sudo, only if something is.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wanted=()
for list in "$@"; do
  while read -r name _; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    wanted+=("$name")
  done < "$([[ "$list" == */* ]] && echo "$list" || echo "$here/packages/$list.txt")"
done
# What is installed, and what installed packages provide: a machine whose
# nodejs comes from elsewhere has npm as a part of it, not as a package.
present=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Package}, ${Provides}\n' 2>/dev/null |
  awk '/^ii / { $1 = ""; print }' | sed -E 's/ *\([^)]*\)//g; s/,/ /g' | tr -s ' \n' '  ') "
missing=()
for name in "${wanted[@]}"; do
  [[ "$present" == *" $name "* ]] || missing+=("$name")
done
[ ${#missing[@]} = 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
# Plain lines, not a progress bar redrawn in a log.
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
  -o Dpkg::Use-Pty=0 "${missing[@]}"

#!/bin/bash
# Checks the README's promise on a machine that has nothing yet: makes a
# minimal Debian 12 root with debootstrap, clones this repository's
# committed HEAD into it and runs scripts/test.sh and scripts/show.sh --help
# there, as root with a clean environment, as a new user would.
# Before that, in an overlay on the same root that is thrown away afterwards
# (so that the tests still start from nothing), it builds the Debian packages
# with only what debian/control names (scripts/package-check.sh: lintian,
# two builds to the same bytes), installs them with apt, runs them and
# purges them.
# Usage (as root): scripts/fresh-debian-check.sh [--keep] [--packages-only] [DIR]
# The root is made in DIR (default: a new folder under /var/tmp) and removed
# afterwards unless --keep is given. Everything mounted into it is unmounted
# whatever happens. --packages-only stops after the packages' check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
keep=no
packages_only=no
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=yes ;;
    --packages-only) packages_only=yes ;;
    *) break ;;
  esac
  shift
done
if [ "$(id -u)" != 0 ]; then
  echo "fresh-debian-check.sh: needs root (debootstrap, chroot and mount)" >&2
  exit 1
fi
"$root/scripts/install-deps.sh" fresh-debian
target=${1:-$(mktemp -d /var/tmp/bbsad-fresh-debian.XXXXXX)}
mkdir -p "$target"
target=$(realpath "$target")
# The packages' overlay: its writable layer and the root as it sees it.
overlay=$target.packages

# The host's own Debian 12 sources, so a host that reaches Debian only
# through its own mirror works; the first of them is debootstrap's.
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' \
  'Created-By: Packages' 'Origin: Debian' | sort -u | grep -E ' bookworm(-[a-z]+)?$')
mirror=$(printf '%s\n' "${sources[@]}" | awk '$2 == "bookworm" { print $1; exit }')
if [ -z "$mirror" ]; then
  echo "fresh-debian-check.sh: the host's apt sources name no Debian bookworm mirror" >&2
  exit 1
fi

processes_in_root() {
  local process process_root
  for process in /proc/[0-9]*; do
    process_root=$(readlink "$process/root" 2>/dev/null) || continue
    [ "$process_root" = "$target" ] || [ "$process_root" = "$overlay/root" ] &&
      echo "${process#/proc/}"
  done
  return 0
}

mounts_in_root() {
  # Deepest first; /proc/mounts writes a space inside a path as \040.
  awk -v t="$target" -v o="$overlay" \
    '$2 == t || index($2, t "/") == 1 || $2 == o || index($2, o "/") == 1 { print $2 }' /proc/mounts |
    sort -r
}

clean_up() {
  local status=$? pids
  # Whatever the tests left running (a display server, a browser) holds its
  # mounts busy.
  pids=$(processes_in_root)
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null || true
    sleep 2
    pids=$(processes_in_root)
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
  fi
  local mount_point
  for mount_point in $(mounts_in_root); do
    umount "$mount_point" 2>/dev/null || umount --lazy "$mount_point"
  done
  if [ -n "$(mounts_in_root)" ]; then
    echo "fresh-debian-check.sh: still mounted under $target, left in place" >&2
    status=1
  elif [ $keep = no ]; then
    rm -rf --one-file-system "$target" "$overlay"
  else
    echo "fresh-debian-check.sh: the root is kept in $target" >&2
  fi
  exit $status
}
trap clean_up EXIT
trap 'exit 130' INT TERM

started=$SECONDS
echo "== debootstrap --variant=minbase bookworm from $mirror into $target"
debootstrap --variant=minbase --include=ca-certificates,git bookworm "$target" "$mirror" \
  > "$target.debootstrap.log" 2>&1 || {
  tail -20 "$target.debootstrap.log" >&2
  exit 1
}
rm -f "$target.debootstrap.log"
printf 'deb %s main\n' "${sources[@]}" > "$target/etc/apt/sources.list"
# The packages this host has fetched already, hard-linked in: apt checks
# each against its hash, and fetches only what the host lacks. Nothing is
# installed by this; a root on another file system fetches everything.
cp -al /var/cache/apt/archives/*.deb "$target/var/cache/apt/archives/" 2> /dev/null || true
cp /etc/resolv.conf "$target/etc/resolv.conf"
# A root to be thrown away: dpkg need not sync each file, nor man-db index
# each page it installs (the tests read pages with man -l).
echo force-unsafe-io > "$target/etc/dpkg/dpkg.cfg.d/bbsad-unsafe-io"
echo 'man-db man-db/auto-update boolean false' | chroot "$target" debconf-set-selections
# A host behind a TLS-inspecting proxy trusts that proxy through its own
# certificates; the new root must too, for npm and git.
if compgen -G '/usr/local/share/ca-certificates/*' > /dev/null; then
  cp -r /usr/local/share/ca-certificates/. "$target/usr/local/share/ca-certificates/"
  chroot "$target" update-ca-certificates > /dev/null
fi

# The file systems a running system has, mounted into the root DIR.
mount_system() {
  local dir=$1
  mount -t proc proc "$dir/proc"
  mount -t sysfs sysfs "$dir/sys"
  # A /dev of its own, not the host's: a program under test that replaces
  # /dev/stdout (or worse) does so only in the root.
  mount -t tmpfs -o mode=755,nosuid dev "$dir/dev"
  for node in null zero full random urandom tty kvm; do
    [ -e "/dev/$node" ] && cp -a "/dev/$node" "$dir/dev/"
  done
  ln -s /proc/self/fd "$dir/dev/fd"
  ln -s /proc/self/fd/0 "$dir/dev/stdin"
  ln -s /proc/self/fd/1 "$dir/dev/stdout"
  ln -s /proc/self/fd/2 "$dir/dev/stderr"
  mkdir "$dir/dev/pts" "$dir/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$dir/dev/pts"
  ln -s pts/ptmx "$dir/dev/ptmx"
  mount -t tmpfs -o mode=1777 shm "$dir/dev/shm"
}

# The root a mount point of its own, as / is: tests that unshare the mount
# namespace change its propagation, which a plain folder refuses.
mount --bind "$target" "$target"
mount_system "$target"

git -c advice.detachedHead=false clone --quiet "$root" "$target/root/bbsad"
[ "$(git -C "$target/root/bbsad" rev-parse HEAD)" = "$(git -C "$root" rev-parse HEAD)" ] || {
  echo "fresh-debian-check.sh: the clone is not at this checkout's HEAD" >&2
  exit 1
}
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "fresh-debian-check.sh: uncommitted changes are not part of the check" >&2
echo "== $(git -C "$target/root/bbsad" log --oneline -1)"
# in_dir DIR COMMAND...: runs COMMAND in the clone in the root DIR.
in_dir() {
  local dir=$1
  shift
  chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c 'cd /root/bbsad && "$@"' bash "$@"
}
in_root() { in_dir "$target" "$@"; }

echo "== ready after $((SECONDS - started)) s; the Debian packages, in an overlay on the root"
# Its writable layer in memory: quick to write, and gone at once when
# unmounted (a few GB at the most: the build dependencies and two builds).
mkdir -p "$overlay"
mount -t tmpfs -o size=8G,mode=755 packages "$overlay"
mkdir "$overlay/upper" "$overlay/work" "$overlay/root"
mount -t overlay overlay \
  -o "lowerdir=$target,upperdir=$overlay/upper,workdir=$overlay/work" "$overlay/root"
mount_system "$overlay/root"
# The packages the overlay fetches stay in the root's cache (like the
# host's, above: fetched, not installed), so that the root's own run does
# not fetch them again.
mount --bind "$target/var/cache/apt/archives" "$overlay/root/var/cache/apt/archives"
packages_started=$SECONDS
in_dir "$overlay/root" scripts/package-check.sh --install
echo "== the packages' check took $((SECONDS - packages_started)) s"
for mount_point in $(awk -v o="$overlay" '$2 == o || index($2, o "/") == 1 { print $2 }' \
  /proc/mounts | sort -r); do
  umount "$mount_point"
done
rmdir "$overlay"
if [ $packages_only = yes ]; then
  echo "== fresh Debian 12 check (packages only) passed in $((SECONDS - started)) s"
  exit 0
fi

# The host's compiler cache, lent to the root: its scripts/test.sh compiles
# what the host's has compiled already (in CI, just before) in a fraction
# of the time, while every header and library still has to be there.
if command -v ccache > /dev/null; then
  mkdir -p "$(ccache --get-config cache_dir)" "$target/root/.cache/ccache"
  mount --bind "$(ccache --get-config cache_dir)" "$target/root/.cache/ccache"
fi
echo "== scripts/test.sh"
in_root scripts/test.sh
echo "== tests passed after $((SECONDS - started)) s; scripts/show.sh --help"
in_root scripts/show.sh --help
echo "== fresh Debian 12 check passed in $((SECONDS - started)) s"

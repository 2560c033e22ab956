#!/bin/bash
# Sets up a fresh Debian machine and runs every test: the build with
# warnings as errors and all its tests, then the core's tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the tools' tests too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
started=$SECONDS
# took WHAT: how long the tests have run so far, for CI's time.
took() { echo "== test.sh: $* after $((SECONDS - started)) s"; }
lists=(build test)
for extra in "$root"/scripts/packages/*.txt; do
  name=$(basename "$extra" .txt)
  # The Debian packages' tools (lintian, diffoscope): no test needs them, and
  # scripts/package-check.sh installs them itself.
  [ "$name" = package ] && continue
  [[ " ${lists[*]} " == *" $name "* ]] || lists+=("$name")
done
"$root/scripts/install-deps.sh" "${lists[@]}"
# The web page's PNG decoder and the browser test's packages, from npm.
"$root/scripts/npm-deps.sh"
took "the packages and npm modules"
jobs=$(nproc)
# Every compile through ccache, keyed by paths under this checkout as
# relative ones, so that another checkout of the same tree (a new root's,
# which scripts/fresh-debian-check.sh lends this cache) finds what this one
# compiled. A missing header still fails: ccache checks each include.
export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true

"$root/scripts/configure.sh" "$root/build" -DBBSAD_WERROR=ON
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure
took "the build and its tests"

# Debug builds at -Og, not -O0: asserts and every sanitizer check stay in,
# and the sanitized tests run three times as fast.
sanitized_debug=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -Og" "-DCMAKE_C_FLAGS_DEBUG=-g -Og")
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DBBSAD_WERROR=ON -DBBSAD_SANITIZE=ON \
  -DBBSAD_HOSTS=OFF "${sanitized_debug[@]}" > /dev/null
cmake --build "$root/build-sanitize" -j "$jobs"
ctest --test-dir "$root/build-sanitize" -j "$jobs" -L core --output-on-failure
took "the core under the sanitizers"

# The programs and picture tools under the sanitizers too (the tests
# labelled "tools"); tests/sanitizer/leaks.supp names what system libraries
# keep by design, and nothing of ours.
cmake -S "$root" -B "$root/build-sanitize-tools" -G Ninja -DBBSAD_WERROR=ON -DBBSAD_SANITIZE=ON \
  "${sanitized_debug[@]}" > /dev/null
cmake --build "$root/build-sanitize-tools" -j "$jobs" --target bbsad bbsad-check-picture \
  bbsad-make-picture
ctest --test-dir "$root/build-sanitize-tools" -j "$jobs" -L tools --output-on-failure
took "the tools under the sanitizers"

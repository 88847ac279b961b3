#!/usr/bin/env bash
# Builds the Linux program's Debian package and checks it with lintian when
# lintian is there (scripts/install-deps.sh --native --package installs what
# it needs):
#
#   scripts/package.sh        prints the path of the .deb it made
#
# The build is the release build for /usr without the tests, in
# build/release, which scripts/run.sh runs too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="$root/build/release"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DQV_TESTS=OFF >/dev/null
cmake --build "$build" -j "${QV_JOBS:-$(nproc)}" >/dev/null
rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvane_*.deb)
if command -v lintian >/dev/null; then
  # Errors fail the build; warnings are shown.
  lintian --fail-on error "$deb" >&2
fi
echo "$deb"

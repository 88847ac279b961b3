#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, in the build folder's own
# prefix, quietly and without the Mono and Gecko installers.
# The build folder is found from the program's path (build/<preset>/...),
# or taken from QV_WINEPREFIX.
set -u
prog="$1"; shift
if [ -z "${QV_WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$prog")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  [ "$dir" = / ] && dir=$(cd "$(dirname "$prog")" && pwd)
  QV_WINEPREFIX="$dir/wineprefix"
fi
export WINEPREFIX="$QV_WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$prog" "$@"

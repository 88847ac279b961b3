#!/usr/bin/env bash
# Builds quorvane.exe for 32-bit Windows and runs it under Wine. It uses the
# display in DISPLAY, or starts an Xvfb display of its own when there is none.
# The configuration file and the optional log lie beside the executable:
# build/win32/quorvane.exe.ini and build/win32/quorvane.exe.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target quorvane -j "$(nproc)"
exe="$root/build/win32/quorvane.exe"
prefix="$root/build/win32/wineprefix"
if [ -x scripts/wine-setup-prefix.sh ]; then bash scripts/wine-setup-prefix.sh "$prefix"; fi

. scripts/xvfb.sh
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
  trap stop_xvfb EXIT
  echo "run: no display was set; Quorvane runs on the Xvfb display $DISPLAY"
  echo "run: look at it with: DISPLAY=$DISPLAY import -window root shot.png"
fi
echo "run: starting $exe"
echo "run: the tray icon is in Wine's notification area: with no desktop tray, Wine shows it in a small"
echo "run: window of its own at the top left of the screen; left click for the Config dialog, right click for the menu."
echo "run: choose Exit in the tray menu to stop."
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine "$exe"
status=$?
wineserver -w 2>/dev/null || true
exit $status

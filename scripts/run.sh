#!/usr/bin/env bash
# Builds and runs Quorvane: the native Linux program by default, or with
# --wine the Windows program quorvane.exe under Wine. It uses the display in
# DISPLAY, or starts an Xvfb display of its own when there is none.
#
#   scripts/run.sh [options of quorvane]    the Linux program (build/release/quorvane)
#   scripts/run.sh --wine                   quorvane.exe (build/win32/quorvane.exe)
#
# The Linux program keeps its configuration in ~/.config/quorvane/quorvane.ini
# (or the file of --config FILE); quorvane.exe keeps build/win32/quorvane.exe.ini.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
wine_mode=0
if [ "${1:-}" = "--wine" ]; then
  wine_mode=1
  shift
fi
if [ "$wine_mode" = 1 ]; then
  bash scripts/install-deps.sh
elif [ -z "${DISPLAY:-}" ]; then
  bash scripts/install-deps.sh --native --xvfb
else
  bash scripts/install-deps.sh --native
fi

. scripts/xvfb.sh
start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    start_xvfb
    trap stop_xvfb EXIT
    echo "run: no display was set; Quorvane runs on the Xvfb display $DISPLAY"
    echo "run: look at it with: DISPLAY=$DISPLAY import -window root shot.png"
  fi
}

if [ "$wine_mode" = 0 ]; then
  # The release build without the tests, as scripts/package.sh makes it.
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DQV_TESTS=OFF >/dev/null
  cmake --build build/release --target quorvane -j "$(nproc)"
  start_display
  echo "run: starting build/release/quorvane $*"
  echo "run: the tray icon goes into the desktop's notification area; where there is none (a plain X server,"
  echo "run: some Wayland desktops) a small window titled \"Quorvane\" at the top left of the screen stands in"
  echo "run: for it, and the program says so. Left click for the Config dialog, right click for the menu;"
  echo "run: choose Exit in the menu to stop."
  exec_status=0
  "$root/build/release/quorvane" "$@" || exec_status=$?
  exit $exec_status
fi

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target quorvane -j "$(nproc)"
exe="$root/build/win32/quorvane.exe"
prefix="$root/build/win32/wineprefix"
if [ -x scripts/wine-setup-prefix.sh ]; then bash scripts/wine-setup-prefix.sh "$prefix"; fi
start_display
echo "run: starting $exe"
echo "run: the tray icon is in Wine's notification area: with no desktop tray, Wine shows it in a small"
echo "run: window of its own at the top left of the screen; left click for the Config dialog, right click for the menu."
echo "run: choose Exit in the tray menu to stop."
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
status=0
wine "$exe" || status=$?
wineserver -w 2>/dev/null || true
exit $status

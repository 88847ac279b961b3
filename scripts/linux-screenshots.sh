#!/usr/bin/env bash
# The README's pictures of the Linux program: the configuration dialog, the
# name box over it, the About box and the tray menu, paused. Builds the
# program as scripts/run.sh does (build/release) when needed, runs it on an
# Xvfb display of its own with an XEmbed tray (trayer) at the top left, a
# configuration file of its own and a HOME of its own, and opens each window
# as a user does: a left click on the icon for the dialog, a right click for
# the menu, the keyboard inside them.
# Usage: scripts/linux-screenshots.sh [OUTDIR]   (build/linux-screenshots)
# Writes OUTDIR/linux-config-dialog.png, linux-name-box.png,
# linux-about-box.png and linux-tray-menu.png, each cut to its window (the
# menu with the tray beside it) as in docs/, and prints each one's size.
# scripts/linux-screenshots.sh docs replaces the README's pictures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/linux-screenshots}
for tool in cmake ninja Xvfb trayer xdotool xwininfo import; do
  command -v "$tool" >/dev/null ||
    { echo "linux-screenshots: $tool is missing; scripts/install-deps.sh installs it" >&2; exit 1; }
done

cd "$root"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DQV_TESTS=OFF >/dev/null
cmake --build build/release --target quorvane -j "$(nproc)"
program="$root/build/release/quorvane"
mkdir -p "$out"
out=$(cd "$out" && pwd)

. "$root/scripts/xvfb.sh"
start_xvfb
work=$(mktemp -d)
tray=""
quorvane=""
cleanup() {
  [ -z "$quorvane" ] || kill "$quorvane" 2>/dev/null || true
  [ -z "$tray" ] || kill "$tray" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
# Nothing of the user's: no settings, no autostart entry, no desktop bus.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
config="$work/quorvane.ini"
# The configurations of the Windows pictures (scripts/dpi-screenshots.sh),
# and the menu's: one in Japanese, one always valid.
printf 'version=11\r\nselected=0\r\n[Racing]\r\njoypadId=0\r\nextendedKey=2\r\nswapKey=9\r\nB1  vk=32\r\nU-  vk=37\r\nV+  vk=39\r\nV   gap=25\r\nmemo=Left stick steers, button 1 jumps\r\nprograms=game.exe; retroarch; steam_app_1091500\r\n[Flight]\r\njoypadId=1\r\n[レース用]\r\n[Always on]\r\nalwaysValid=1\r\n' \
  >"$config"

# Waits up to 20 s for a command to succeed; says what never came.
wait_for() {
  local what=$1 _
  shift
  for _ in $(seq 1 200); do
    "$@" && return 0
    sleep 0.1
  done
  echo "linux-screenshots: $what did not come within 20 s" >&2
  return 1
}
# The shown window titled exactly $1.
shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep .; }
gone() { ! shown "$1" >/dev/null; }
# The window's place on the screen as import's -crop takes it: WxH+X+Y.
place() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }'
}
# The program's icon inside the tray: a small shown window of the program
# whose parent is not the root window (the stand-in's is).
icon_in_tray() {
  local w
  for w in $(xdotool search --onlyvisible --class quorvane 2>/dev/null); do
    xwininfo -id "$w" | awk '/Width:/ { w = $NF } /Height:/ { h = $NF } END { exit !(w > 1 && w <= 48 && h <= 48) }' ||
      continue
    xwininfo -children -id "$w" | grep -q "Parent window id: $root_window" && continue
    echo "$w"
    return 0
  done
  return 1
}
# Takes the part $2 of the screen, after the program has drawn it.
shoot() {
  sleep 1
  import -window root -crop "$2" +repage "$out/$1"
  echo "linux-screenshots: $out/$1: $(identify -format '%wx%h' "$out/$1") pixels"
}
# A click near the icon's lower right corner: the menu opens there and leaves the icon in sight.
click_icon() {
  local at width height
  at=$(place "$icon")
  width=${at%%x*}
  height=${at#*x}
  height=${height%%+*}
  xdotool mousemove --window "$icon" $((width - 3)) $((height - 3)) sleep 0.1 click "$1"
}
menu_open() { [ "$(xdotool search --onlyvisible --class quorvane 2>/dev/null | wc -l)" -gt 1 ]; }
menu_closed() { [ "$(xdotool search --onlyvisible --class quorvane 2>/dev/null | wc -l)" -eq 1 ]; }
open_menu() {
  click_icon 3
  wait_for "the tray menu" menu_open
  sleep 0.5
}
key() { xdotool key --delay 30 "$@"; }
ended() { ! kill -0 "$quorvane" 2>/dev/null; }

root_window=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
trayer --edge top --align left --widthtype pixel --width 96 --heighttype pixel --height 32 \
  --SetDockType false --SetPartialStrut false >"$work/trayer.txt" 2>&1 &
tray=$!
wait_for "trayer's panel" xdotool search --onlyvisible --classname panel >/dev/null
"$program" --config "$config" --output=xtest >"$work/quorvane.txt" 2>&1 &
quorvane=$!
wait_for "the icon in the tray" icon_in_tray >/dev/null
icon=$(icon_in_tray)

# The dialog, then the name box of + over it, with a name typed in.
click_icon 1
wait_for "the Config dialog" shown Config >/dev/null
dialog=$(shown Config)
shoot linux-config-dialog.png "$(place "$dialog")"
xdotool windowfocus --sync "$dialog"
key Tab space  # from the Mapper list to +
wait_for "the name box" shown Input >/dev/null
box=$(shown Input)
xdotool type --delay 20 'Racing game'
shoot linux-name-box.png "$(place "$box")"
key Escape
wait_for "the name box to close" gone Input
xdotool windowfocus --sync "$dialog"
key Escape
wait_for "the dialog to close" gone Config

# The About box from the menu.
wait_for "the icon back in the tray" icon_in_tray >/dev/null
icon=$(icon_in_tray)
open_menu
key a
wait_for "the About box" shown "About Quorvane" >/dev/null
about=$(shown "About Quorvane")
shoot linux-about-box.png "$(place "$about")"
xdotool windowfocus --sync "$about"
key Escape
wait_for "the About box to close" gone "About Quorvane"

# The menu with Flight in use, paused, as the Windows picture shows it.
open_menu
key 2
wait_for "the menu to close" menu_closed
open_menu
key p
wait_for "the menu to close" menu_closed
open_menu
shoot linux-tray-menu.png 360x280+0+0
key e
wait_for "the program to end" ended
quorvane=""
echo "linux-screenshots: pictures in $out"

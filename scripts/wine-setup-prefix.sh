#!/usr/bin/env bash
# Prepares a Wine prefix for running quorvane.exe: creates it if needed and
# links the dialog and menu fonts to IPA Gothic, so the Japanese texts of the
# menu and the name input box render instead of showing boxes.
# Usage: scripts/wine-setup-prefix.sh PREFIX
# Idempotent: a marker file in the prefix records that the set-up is done.
# Needs no X display. Ends the prefix's wineserver so the registry is saved.
set -euo pipefail
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
prefix=$1
marker="$prefix/.quorvane-fonts-v2"
[ -f "$marker" ] && exit 0

mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Without a display the prefix is still created and the registry written.
unset DISPLAY

if [ ! -f "$prefix/system.reg" ]; then
  wineboot -i >/dev/null 2>&1 || true
fi

key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for font in 'Tahoma' 'MS Shell Dlg' 'Microsoft Sans Serif' 'MS UI Gothic'; do
  wine reg add "$key" /v "$font" /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1
done
# The About box asks for "MS UI Gothic", which Wine does not have: let it
# stand for IPA P Gothic, its proportional counterpart.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v 'MS UI Gothic' /t REG_SZ /d 'IPAPGothic' /f >/dev/null 2>&1

# The dialogs ask for "MS Shell Dlg" at 8 points. Japanese Windows, whose
# texts the program carries, gives that face its MS UI Gothic; IPA P Gothic
# is the nearest face here, and with it every label fits its template.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v 'MS Shell Dlg' /t REG_SZ /d 'IPAPGothic' /f >/dev/null 2>&1
# Menus and captions use Tahoma, and the caption buttons Marlett: Debian's
# fonts-wine has Wine's own versions, which this Wine does not find by itself.
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$f" ] && cp "/usr/share/wine/fonts/$f" "$fonts/"
done

# Xvfb runs no window manager: Wine then draws the captions and frames of
# the dialogs itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1

# The font links take effect once the server has gone; it saves the
# registry on the way out.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

if ! grep -q '^"MS Shell Dlg"=str(7):"ipag.ttf,IPAGothic' "$prefix/system.reg"; then
  echo "wine-setup-prefix: the font links did not reach $prefix/system.reg" >&2
  exit 1
fi
touch "$marker"

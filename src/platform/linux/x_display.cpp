// The X display: XTest output (keys by the keysym of the key table, found in
// the server's key map; pointer buttons 1, 2, 3; relative pointer motion)
// and the keyboard snapshot the Test box shows, from the server's key map
// translated back through the same table. A keysym the server's key map
// lacks (F13 to F24 on most layouts) is bound to a key code no key uses
// while the display is open, and unbound again when it closes.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <vector>

#include "platform/linux/linux_parts.h"

namespace {

Display* display = nullptr;
KeyCode keycodes[256];  // by key-table code; 0 where the key map has no such key
std::vector<KeyCode> boundSpares;  // the spare key codes this program bound

// The key codes of the server's range that carry no keysym at all.
std::vector<KeyCode> SpareKeycodes() {
  int min = 0, max = 0, perCode = 0;
  XDisplayKeycodes(display, &min, &max);
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min), max - min + 1, &perCode);
  std::vector<KeyCode> spares;
  if (map == nullptr) return spares;
  // From the top down: the low codes are the ones real keyboards use.
  for (int code = max; code >= min; --code) {
    bool empty = true;
    for (int k = 0; k < perCode; ++k) empty = empty && map[(code - min) * perCode + k] == NoSymbol;
    if (empty) spares.push_back(static_cast<KeyCode>(code));
  }
  XFree(map);
  return spares;
}

void LookUpKeycodes() {
  for (KeyCode& k : keycodes) k = 0;
  std::vector<KeyCode> spares;
  bool sparesRead = false;
  for (size_t i = 0; i < linuxKeyCount; ++i) {
    const LinuxKey& key = linuxKeys[i];
    if (key.keysym == 0) continue;
    keycodes[key.vk] = XKeysymToKeycode(display, key.keysym);
    if (keycodes[key.vk] != 0) continue;
    if (!sparesRead) {
      spares = SpareKeycodes();
      sparesRead = true;
    }
    if (spares.empty()) continue;
    KeySym keysym = key.keysym;
    XChangeKeyboardMapping(display, spares.back(), 1, &keysym, 1);
    keycodes[key.vk] = spares.back();
    boundSpares.push_back(spares.back());
    spares.pop_back();
  }
  XSync(display, False);
}

void UnbindSpares() {
  KeySym none = NoSymbol;
  for (KeyCode code : boundSpares) XChangeKeyboardMapping(display, code, 1, &none, 1);
  boundSpares.clear();
  XSync(display, False);
}

}  // namespace

bool OpenXDisplay(std::string& message) {
  if (display != nullptr) return true;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == 0) {
    message = "no X display (DISPLAY is not set)";
    return false;
  }
  display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    message = std::string("the X display ") + name + " cannot be opened";
    return false;
  }
  LookUpKeycodes();
  return true;
}

bool XTestAvailable(std::string& message) {
  int event, error, major, minor;
  if (display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor)) return true;
  message = display == nullptr ? "no X display" : "the X display has no XTEST extension";
  return false;
}

void CloseXDisplay() {
  if (display == nullptr) return;
  UnbindSpares();
  XCloseDisplay(display);
  display = nullptr;
}

bool XDisplayOpen() { return display != nullptr; }

void XTestKey(uint8_t vk, bool down) {
  const LinuxKey* key = FindLinuxKey(vk);
  if (display == nullptr || key == nullptr) return;
  if (key->xButton != 0) {
    XTestFakeButtonEvent(display, key->xButton, down ? True : False, CurrentTime);
  } else {
    if (keycodes[vk] == 0) return;
    XTestFakeKeyEvent(display, keycodes[vk], down ? True : False, CurrentTime);
  }
  XFlush(display);
}

void XTestMouseMove(int32_t dx, int32_t dy) {
  if (display == nullptr || (dx == 0 && dy == 0)) return;
  XTestFakeRelativeMotionEvent(display, dx, dy, CurrentTime);
  XFlush(display);
}

void XTestMouseButton(uint8_t button, bool down) { XTestKey(button, down); }

bool XServerKeyboardState(uint8_t keys[256]) {
  if (display == nullptr) return false;
  char map[32];
  XQueryKeymap(display, map);
  for (int i = 0; i < 256; ++i) keys[i] = 0;
  for (size_t i = 0; i < linuxKeyCount; ++i) {
    const LinuxKey& key = linuxKeys[i];
    KeyCode code = keycodes[key.vk];
    if (code != 0 && (map[code / 8] & (1 << (code % 8))) != 0) keys[key.vk] = 0x80;
  }
  return true;
}

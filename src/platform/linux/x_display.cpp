// The X display: XTest output (pointer buttons 1, 2, 3; relative pointer
// motion; keys as below) and the keyboard snapshot the Test box shows, from
// the server's key map translated back through the same key codes.
//
// Keys, looked up in the server's key map at open and again whenever it
// changes (a new layout, a switch of group): a letter is the key that
// carries it in the current group, lowest shift level first, and on a server
// that numbers its keys as evdev does (evdev code + 8) this also sets the
// letters' codes for uinput; any other row is its evdev position when the
// key there carries a symbol; a row typed by its keysym (F13 to F24), or any
// row on a server with other numbers, is the key that carries its keysym.
// While XTest is the output, a keysym no key carries is bound to a spare key
// code, one that carries no symbol at all, taken from the top of the range
// (the low free codes are real keys of Japanese and Brazilian keyboards),
// and unbound again when XTest stops being the output or the display closes.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/linux_parts.h"
#include "platform/linux/linux_platform.h"

namespace {

struct BoundSpare {
  KeyCode code;
  KeySym keysym;
};

Display* display = nullptr;
std::string displayName;
int xkbEventBase = -1;     // the XKB extension's event number; -1 without it
bool xtestOutput = false;  // spares are bound only while XTest is the output
bool lettersFromX = false;  // the letters' uinput codes come from this key map
KeyCode keycodes[256];     // by key-table code; 0 where the key map has no such key
KeyCode downWith[256];     // by key-table code: the key code a held key went down with
std::vector<BoundSpare> boundSpares;  // the spare key codes this program bound
void (*displayLostHook)() = nullptr;
XEventWatcher eventWatcher = nullptr;
XIOErrorHandler previousIoHandler = nullptr;

constexpr int kSearchedLevels = 8;  // in the current group; beyond, any group will do

// The server's key map through XKB: every group and level of every key.
struct KeyMap {
  XkbDescPtr xkb = nullptr;
  int group = 0;  // the group in force
  ~KeyMap() {
    if (xkb != nullptr) XkbFreeKeyboard(xkb, 0, True);
  }
  bool Read() {
    xkb = XkbGetMap(display, XkbKeySymsMask | XkbKeyTypesMask, XkbUseCoreKbd);
    if (xkb == nullptr) return false;
    XkbGetNames(display, XkbKeyNamesMask, xkb);
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) group = state.group;
    return true;
  }
  int Min() const { return xkb->min_key_code; }
  int Max() const { return xkb->max_key_code; }
  // The group of `code` that `group` selects (out-of-range groups wrap, as
  // XKB does by default); -1 when the key has none.
  int GroupOf(int code, int wanted) const {
    const int groups = XkbKeyNumGroups(xkb, code);
    return groups == 0 ? -1 : wanted % groups;
  }
  int Levels(int code, int g) const { return XkbKeyGroupWidth(xkb, code, g); }
  KeySym Sym(int code, int level, int g) const { return XkbKeySymEntry(xkb, code, level, g); }
  bool HasAnySymbol(int code) const {
    if (code < Min() || code > Max()) return false;
    const int count = XkbKeyNumSyms(xkb, code);
    const KeySym* syms = XkbKeySymsPtr(xkb, code);
    for (int i = 0; i < count; ++i) {
      if (syms[i] != NoSymbol) return true;
    }
    return false;
  }
  bool Carries(int code, KeySym keysym) const {
    if (code < Min() || code > Max()) return false;
    const int count = XkbKeyNumSyms(xkb, code);
    const KeySym* syms = XkbKeySymsPtr(xkb, code);
    for (int i = 0; i < count; ++i) {
      if (syms[i] == keysym) return true;
    }
    return false;
  }
  // The key carrying `keysym` in the current group at the lowest level (the
  // lowest code first), else in any group; 0 when none does.
  KeyCode Find(KeySym keysym) const {
    for (int level = 0; level < kSearchedLevels; ++level) {
      for (int code = Min(); code <= Max(); ++code) {
        const int g = GroupOf(code, group);
        if (g >= 0 && level < Levels(code, g) && Sym(code, level, g) == keysym) return static_cast<KeyCode>(code);
      }
    }
    for (int code = Min(); code <= Max(); ++code) {
      if (Carries(code, keysym)) return static_cast<KeyCode>(code);
    }
    return 0;
  }
  // Whether the server numbers its keys as evdev does: the names of a few
  // keys at their evdev code + 8.
  bool EvdevNumbered() const {
    if (xkb->names == nullptr || xkb->names->keys == nullptr) return false;
    static const struct {
      int code;
      const char* name;
    } probes[] = {{9, "ESC"}, {36, "RTRN"}, {38, "AC01"}, {65, "SPCE"}};
    for (const auto& probe : probes) {
      if (probe.code < Min() || probe.code > Max()) return false;
      if (std::strncmp(xkb->names->keys[probe.code].name, probe.name, XkbKeyNameLength) != 0) return false;
    }
    return true;
  }
};

// The spare key codes: those carrying no symbol at all, from the top down.
std::vector<KeyCode> SpareKeycodes(const KeyMap& map) {
  std::vector<KeyCode> spares;
  for (int code = map.Max(); code >= map.Min(); --code) {
    if (!map.HasAnySymbol(code)) spares.push_back(static_cast<KeyCode>(code));
  }
  return spares;
}

void UnbindSpares() {
  if (boundSpares.empty()) return;
  // Only the codes that still carry what this program bound: a new layout
  // may have given them keys of their own.
  KeyMap map;
  const bool read = map.Read();
  KeySym none = NoSymbol;
  for (const BoundSpare& spare : boundSpares) {
    if (read && map.Carries(spare.code, spare.keysym)) XChangeKeyboardMapping(display, spare.code, 1, &none, 1);
  }
  boundSpares.clear();
  XSync(display, False);
}

void LookUpKeycodes() {
  for (KeyCode& k : keycodes) k = 0;
  KeyMap map;
  if (!map.Read()) {
    // A server without XKB: each keysym where the core key map has it.
    for (size_t i = 0; i < linuxKeyCount; ++i) {
      if (linuxKeys[i].keysym != 0) keycodes[linuxKeys[i].vk] = XKeysymToKeycode(display, linuxKeys[i].keysym);
    }
    return;
  }
  // Spares a new key map no longer holds are not this program's any more.
  std::vector<BoundSpare> kept;
  for (const BoundSpare& spare : boundSpares) {
    if (map.Carries(spare.code, spare.keysym)) kept.push_back(spare);
  }
  boundSpares.swap(kept);

  LetterSearch letters;
  for (int code = map.Min(); code <= map.Max(); ++code) {
    const int g = map.GroupOf(code, map.group);
    if (g < 0) continue;
    for (int level = 0; level < map.Levels(code, g); ++level) {
      NoteLetterKey(letters, static_cast<uint32_t>(code), static_cast<uint32_t>(level),
                    static_cast<uint32_t>(map.Sym(code, level, g)));
    }
  }
  const bool evdev = map.EvdevNumbered();
  std::vector<KeyCode> spares;
  bool sparesRead = false;
  bool bound = false;
  for (size_t i = 0; i < linuxKeyCount; ++i) {
    const LinuxKey& key = linuxKeys[i];
    if (key.keysym == 0) continue;
    KeyCode& code = keycodes[key.vk];
    const bool letter = key.vk >= 'A' && key.vk <= 'Z';
    const int position = key.code + 8;
    if (letter && letters.keycode[key.vk - 'A'] != 0) {
      code = letters.keycode[key.vk - 'A'];
    } else if (evdev && !key.bySymbol && (letter || map.HasAnySymbol(position))) {
      code = static_cast<KeyCode>(position);
    } else {
      code = map.Find(key.keysym);
    }
    if (code != 0 || !xtestOutput) continue;
    if (!sparesRead) {
      spares = SpareKeycodes(map);
      sparesRead = true;
    }
    if (spares.empty()) continue;
    KeySym keysym = key.keysym;
    code = spares.front();
    spares.erase(spares.begin());
    XChangeKeyboardMapping(display, code, 1, &keysym, 1);
    boundSpares.push_back({code, keysym});
    bound = true;
  }
  if (bound) XSync(display, False);
  // On a server with other numbers the letters' uinput codes stay as the
  // platform set them (from the system's layout).
  if (evdev) {
    SetLetterCodes(&letters);
  } else if (lettersFromX) {
    SetLetterCodes(nullptr);
  }
  lettersFromX = evdev;
}

bool stoppingForLostDisplay = false;

// The stop sequence for a server that has gone, once, with no further call
// on this connection.
void StopForLostDisplay() {
  stoppingForLostDisplay = true;
  display = nullptr;
  if (displayLostHook != nullptr) displayLostHook();
  std::fprintf(stderr, "quorvane: the connection to the X display %s was lost; stopped\n", displayName.c_str());
  CloseUinput();
  std::fflush(nullptr);
}

// Xlib ends the program when this returns. The handler serves every Xlib
// connection of the process: whichever is lost, the server is gone, so the
// stop sequence runs and the program ends with a message.
int OnDisplayLost(Display*) {
  if (!stoppingForLostDisplay) StopForLostDisplay();
  _Exit(1);
}

// The server has closed this connection (or it failed), as the socket shows
// without a call through Xlib.
bool ConnectionClosed() {
  pollfd socket = {ConnectionNumber(display), POLLIN, 0};
  if (poll(&socket, 1, 0) <= 0) return false;
  if ((socket.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  char byte;
  return (socket.revents & POLLIN) != 0 && recv(socket.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// A toolkit with a connection of its own to the server (Qt's xcb) ends the
// program with exit(1) when that connection breaks, which it may see before
// Xlib reports ours: while the program runs, the same stop then, and the
// same end.
void OnExit() {
  if (stoppingForLostDisplay || display == nullptr || displayLostHook == nullptr || !ConnectionClosed()) return;
  StopForLostDisplay();
  _Exit(1);
}

// A toolkit that opens its own Xlib connection later sets its handler for
// the whole process; this one is put back in front.
void KeepIoHandler() {
  const XIOErrorHandler current = XSetIOErrorHandler(OnDisplayLost);
  if (current != OnDisplayLost) previousIoHandler = current;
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
  displayName = name;
  KeepIoHandler();
  static bool exitWatched = false;
  if (!exitWatched) exitWatched = std::atexit(OnExit) == 0;
  int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
  xkbEventBase = -1;
  if (XkbQueryExtension(display, &opcode, &xkbEventBase, &error, &major, &minor)) {
    XkbSelectEvents(display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                    XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
    XkbSelectEventDetails(display, XkbUseCoreKbd, XkbStateNotify, XkbGroupStateMask, XkbGroupStateMask);
  } else {
    xkbEventBase = -1;
  }
  for (KeyCode& k : downWith) k = 0;
  LookUpKeycodes();
  return true;
}

bool XTestAvailable(std::string& message) {
  int event, error, major, minor;
  if (display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor)) return true;
  message = display == nullptr ? "no X display" : "the X display has no XTEST extension";
  return false;
}

void SetXTestOutput(bool on) {
  xtestOutput = on;
  if (display == nullptr) return;
  if (!on) UnbindSpares();
  LookUpKeycodes();
}

void CloseXDisplay() {
  xtestOutput = false;
  if (display == nullptr) return;
  UnbindSpares();
  XCloseDisplay(display);
  display = nullptr;
  XSetIOErrorHandler(previousIoHandler);
  eventWatcher = nullptr;
  if (lettersFromX) SetLetterCodes(nullptr);
  lettersFromX = false;
}

bool XDisplayOpen() { return display != nullptr; }
Display* XDisplayConnection() { return display; }
bool XKeyMapGivesLetters() { return display != nullptr && lettersFromX; }

bool PumpXEvents() {
  if (display == nullptr) return false;
  KeepIoHandler();
  bool changed = false;
  while (display != nullptr && XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MappingNotify) {
      XRefreshKeyboardMapping(&event.xmapping);
      changed = changed || event.xmapping.request != MappingPointer;
    } else if (xkbEventBase >= 0 && event.type == xkbEventBase) {
      const XkbEvent& xkb = reinterpret_cast<const XkbEvent&>(event);
      if (xkb.any.xkb_type == XkbNewKeyboardNotify || xkb.any.xkb_type == XkbMapNotify) changed = true;
      if (xkb.any.xkb_type == XkbStateNotify && (xkb.state.changed & XkbGroupStateMask) != 0) changed = true;
    } else if (eventWatcher != nullptr) {
      eventWatcher(event);
    }
  }
  if (changed && display != nullptr) LookUpKeycodes();
  return changed;
}

void SetXDisplayLostHook(void (*hook)()) { displayLostHook = hook; }
void WatchXEvents(XEventWatcher watcher) { eventWatcher = watcher; }

void XTestKey(uint8_t vk, bool down) {
  const LinuxKey* key = FindLinuxKey(vk);
  if (display == nullptr || key == nullptr) return;
  if (key->xButton != 0) {
    XTestFakeButtonEvent(display, key->xButton, down ? True : False, CurrentTime);
  } else {
    // Up with the key code it went down with, whatever the layout is now.
    KeyCode& held = downWith[vk];
    const KeyCode code = held != 0 ? held : keycodes[vk];
    held = down ? code : 0;
    if (code == 0) return;
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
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
    KeyCode code = downWith[key.vk] != 0 ? downWith[key.vk] : keycodes[key.vk];
    if (code != 0 && (map[code / 8] & (1 << (code % 8))) != 0) keys[key.vk] = 0x80;
  }
  return true;
}

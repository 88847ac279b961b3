// The XEmbed tray of the X display, followed through the events of the
// platform's connection instead of by asking the server again and again: a
// tray that starts takes the _NET_SYSTEM_TRAY_S<screen> selection and says
// so with a MANAGER message to the root window, and one that ends destroys
// the window that owned the selection.
#include <X11/Xlib.h>

#include <string>

#include "platform/linux/linux_parts.h"
#include "platform/linux/linux_platform.h"

namespace {

Atom manager = None;
Atom selection = None;
Window owner = None;  // the tray's window; None while there is no tray
bool changed = false;

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Reads the selection's owner and watches it for its end. A tray may end
// between the two requests: the error that gives is dropped.
void FollowOwner(Display* display) {
  owner = XGetSelectionOwner(display, selection);
  if (owner == None) return;
  XSync(display, False);
  const XErrorHandler previous = XSetErrorHandler(IgnoreError);
  XSelectInput(display, owner, StructureNotifyMask);
  XSync(display, False);
  XSetErrorHandler(previous);
}

void OnXEvent(const XEvent& event) {
  if (event.type == ClientMessage && event.xclient.message_type == manager &&
      static_cast<Atom>(event.xclient.data.l[1]) == selection) {
    changed = true;
  } else if (event.type == DestroyNotify && owner != None && event.xdestroywindow.window == owner) {
    changed = true;
  }
}

}  // namespace

bool WatchXEmbedTray() {
  Display* display = XDisplayConnection();
  if (display == nullptr) return false;
  const int screen = DefaultScreen(display);
  manager = XInternAtom(display, "MANAGER", False);
  selection = XInternAtom(display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
  XSelectInput(display, RootWindow(display, screen), StructureNotifyMask);
  FollowOwner(display);
  changed = false;
  WatchXEvents(OnXEvent);
  return true;
}

bool TakeXEmbedTrayChange() {
  Display* display = XDisplayConnection();
  if (!changed || display == nullptr) return false;
  changed = false;
  FollowOwner(display);
  return true;
}

bool XEmbedTrayPresent() { return XDisplayOpen() && owner != None; }

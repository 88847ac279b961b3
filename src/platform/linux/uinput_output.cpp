// A virtual keyboard and mouse through /dev/uinput: the kernel feeds its
// events to every consumer of input devices, so it works on X11 and Wayland
// alike. The device announces every keyboard key code (a letter may sit on
// any key of a layout, and the layout may change while the device exists),
// the three mouse buttons and relative X/Y motion; each change is followed
// by a synchronisation report, so a consumer sees it at once. A key goes up
// with the code it went down with, even when the layout changed meanwhile.
#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/linux_parts.h"

namespace {

int RealOpen() { return open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC); }
int RealIoctl(int fd, unsigned long request, uintptr_t argument) { return ioctl(fd, request, argument); }
long RealWrite(int fd, const void* data, size_t size) { return static_cast<long>(write(fd, data, size)); }
void RealClose(int fd) { close(fd); }

const UinputCalls* calls = nullptr;
int device = -1;
uint16_t downWith[256];  // by key-table code: the evdev code of a key held down, else 0

constexpr uint16_t kLastKeyboardKey = 255;  // the codes below the buttons (BTN_MISC)

constexpr uint16_t kVendor = 0x1209;   // pid.codes, for open projects
constexpr uint16_t kProduct = 0x0001;

void Emit(uint16_t type, uint16_t code, int32_t value) {
  input_event event;
  std::memset(&event, 0, sizeof event);
  event.type = type;
  event.code = code;
  event.value = value;
  calls->Write(device, &event, sizeof event);
}

void Sync() { Emit(EV_SYN, SYN_REPORT, 0); }

bool Set(unsigned long request, uintptr_t argument) { return calls->Ioctl(device, request, argument) == 0; }

}  // namespace

const UinputCalls realUinputCalls = {RealOpen, RealIoctl, RealWrite, RealClose};
const UinputCalls* uinputCalls = &realUinputCalls;

bool OpenUinput(const UinputCalls* with, std::string& message) {
  CloseUinput();
  calls = with;
  device = calls->Open();
  if (device < 0) {
    message = std::string("/dev/uinput: ") + std::strerror(errno);
    calls = nullptr;
    return false;
  }
  bool ok = Set(UI_SET_EVBIT, EV_KEY) && Set(UI_SET_EVBIT, EV_REL) && Set(UI_SET_EVBIT, EV_SYN);
  for (uint16_t code = KEY_ESC; ok && code <= kLastKeyboardKey; ++code) ok = Set(UI_SET_KEYBIT, code);
  for (size_t i = 0; ok && i < linuxKeyCount; ++i) {
    if (linuxKeys[i].code > kLastKeyboardKey) ok = Set(UI_SET_KEYBIT, linuxKeys[i].code);
  }
  ok = ok && Set(UI_SET_RELBIT, REL_X) && Set(UI_SET_RELBIT, REL_Y);
  uinput_setup setup;
  std::memset(&setup, 0, sizeof setup);
  setup.id.bustype = BUS_VIRTUAL;
  setup.id.vendor = kVendor;
  setup.id.product = kProduct;
  setup.id.version = 1;
  std::strncpy(setup.name, "Quorvane virtual keyboard and mouse", UINPUT_MAX_NAME_SIZE - 1);
  ok = ok && Set(UI_DEV_SETUP, reinterpret_cast<uintptr_t>(&setup)) && Set(UI_DEV_CREATE, 0);
  if (!ok) {
    message = std::string("/dev/uinput: the device cannot be set up: ") + std::strerror(errno);
    calls->Close(device);
    device = -1;
    calls = nullptr;
    return false;
  }
  for (uint16_t& code : downWith) code = 0;
  return true;
}

void CloseUinput() {
  if (device < 0) return;
  Set(UI_DEV_DESTROY, 0);
  calls->Close(device);
  device = -1;
  calls = nullptr;
}

void UinputKey(uint8_t vk, bool down) {
  const LinuxKey* key = FindLinuxKey(vk);
  if (device < 0 || key == nullptr) return;
  uint16_t& held = downWith[vk];
  uint16_t code = held != 0 ? held : LinuxKeyCode(*key);
  held = down ? code : 0;
  Emit(EV_KEY, code, down ? 1 : 0);
  Sync();
}

void UinputMouseMove(int32_t dx, int32_t dy) {
  if (device < 0 || (dx == 0 && dy == 0)) return;
  if (dx != 0) Emit(EV_REL, REL_X, dx);
  if (dy != 0) Emit(EV_REL, REL_Y, dy);
  Sync();
}

void UinputMouseButton(uint8_t button, bool down) {
  // The mouse buttons are rows of the key table too.
  UinputKey(button, down);
}

// The input table over the chosen output. Key events of the mouse-button
// codes (1, 2, 4) are mouse clicks, as SendInput makes them on Windows.
#include "platform/linux/linux_parts.h"

namespace {

void (*testTextSink)(WindowHandle, const char16_t*) = nullptr;

void UinputKeyEvent(uint8_t vk, uint8_t, uint32_t flags) { UinputKey(vk, (flags & kKeyEventKeyUp) == 0); }
void XTestKeyEvent(uint8_t vk, uint8_t, uint32_t flags) { XTestKey(vk, (flags & kKeyEventKeyUp) == 0); }

// The evdev code stands in for the scan code; the key events ignore it.
uint32_t LinuxMapVirtualKey(uint32_t vk) {
  const LinuxKey* key = vk < 256 ? FindLinuxKey(static_cast<uint8_t>(vk)) : nullptr;
  return key != nullptr ? LinuxKeyCode(*key) : 0;
}

void LinuxSetTestText(WindowHandle dialog, const char16_t* text) {
  if (testTextSink != nullptr) testTextSink(dialog, text);
}

const InputOps uinputOps = {UinputKeyEvent, LinuxMapVirtualKey, UinputMouseMove,  XServerKeyboardState,
                            LinuxSetTestText, UinputMouseButton};
const InputOps xtestOps = {XTestKeyEvent, LinuxMapVirtualKey, XTestMouseMove, XServerKeyboardState,
                           LinuxSetTestText, XTestMouseButton};

}  // namespace

const InputOps* LinuxInputOps(bool uinput) { return uinput ? &uinputOps : &xtestOps; }

void SetLinuxTestTextSink(void (*sink)(WindowHandle, const char16_t*)) { testTextSink = sink; }

#pragma once
// Input synthesis and the keyboard snapshot, and the dialog's Test box that
// the polling tick writes into while the configuration dialog is open.
#include <cstdint>

#include "platform/handles.h"

constexpr uint32_t kKeyEventExtendedKey = 1;  // KEYEVENTF_EXTENDEDKEY
constexpr uint32_t kKeyEventKeyUp = 2;        // KEYEVENTF_KEYUP

// The mouse buttons, by the key codes that name them in the key name table.
constexpr uint8_t kMouseButtonLeft = 1;    // VK_LBUTTON
constexpr uint8_t kMouseButtonRight = 2;   // VK_RBUTTON
constexpr uint8_t kMouseButtonMiddle = 4;  // VK_MBUTTON

struct InputOps {
  // keybd_event(vk, scan, flags, 0).
  void (*KeyEvent)(uint8_t vk, uint8_t scan, uint32_t flags);
  // MapVirtualKeyW(vk, MAPVK_VK_TO_VSC).
  uint32_t (*MapVirtualKeyToScanCode)(uint32_t vk);
  // SendInput of one relative INPUT_MOUSE move.
  void (*MouseMove)(int32_t dx, int32_t dy);
  // GetKeyboardState: true on success; a key is down when its byte has 0x80 set.
  bool (*GetKeyboardState)(uint8_t keys[256]);
  // SetWindowTextW(GetDlgItem(dialog, 1051), text).
  void (*SetTestText)(WindowHandle dialog, const char16_t* text);
  // SendInput of one INPUT_MOUSE button press or release; `button` is one of
  // kMouseButtonLeft, kMouseButtonRight and kMouseButtonMiddle.
  void (*MouseButton)(uint8_t button, bool down);
};

extern const InputOps* inputOps;

#pragma once
// Input synthesis and the keyboard snapshot, and the dialog's Test box that
// the polling tick writes into while the configuration dialog is open.
#include <cstdint>

#include "platform/handles.h"

constexpr uint32_t kKeyEventExtendedKey = 1;  // KEYEVENTF_EXTENDEDKEY
constexpr uint32_t kKeyEventKeyUp = 2;        // KEYEVENTF_KEYUP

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
};

extern const InputOps* inputOps;

#pragma once
// A recording input table: every key event, mouse move, mouse button and Test text in the
// order they were asked for, a keyboard snapshot and a scan-code map set by
// the test. With `recording` off only the counters move, so a benchmark's
// tick allocates nothing here.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

enum class InputCallKind { Key, Move, TestText, Button };

struct InputCall {
  InputCallKind kind;
  uint8_t vk = 0;
  uint8_t scan = 0;
  uint32_t flags = 0;      // a Button call: kKeyEventKeyUp for a release
  int32_t dx = 0;
  int32_t dy = 0;
  WindowHandle dialog = nullptr;
  std::u16string text;
};

struct FakeInput {
  bool recording = true;
  std::vector<InputCall> calls;
  int keyEvents = 0;
  int mouseMoves = 0;
  int testTexts = 0;
  int mouseButtons = 0;
  uint8_t keys[256] = {};        // the keyboard snapshot; 0x80 marks a key down
  bool snapshotFails = false;    // GetKeyboardState returns false
  uint32_t scanCodes[256] = {};  // what MapVirtualKeyW answers per code
};

extern FakeInput fakeInput;

// Resets fakeInput and installs its table into inputOps. The scan-code map
// answers values above 0xFF, so a caller that does not take the low byte is
// caught: code v maps to 0xE000 + ((v * 3 + 1) & 0xFF).
void UseFakeInput();

// The low byte of what the map answers for `vk`: the scan code a key event carries.
uint8_t FakeScanCode(uint8_t vk);

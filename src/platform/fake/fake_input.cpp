#include "platform/fake/fake_input.h"

FakeInput fakeInput;

namespace {

void FakeKeyEvent(uint8_t vk, uint8_t scan, uint32_t flags) {
  ++fakeInput.keyEvents;
  if (!fakeInput.recording) return;
  InputCall call{InputCallKind::Key};
  call.vk = vk;
  call.scan = scan;
  call.flags = flags;
  fakeInput.calls.push_back(call);
}

uint32_t FakeMapVirtualKeyToScanCode(uint32_t vk) { return vk < 256 ? fakeInput.scanCodes[vk] : 0; }

void FakeMouseMove(int32_t dx, int32_t dy) {
  ++fakeInput.mouseMoves;
  if (!fakeInput.recording) return;
  InputCall call{InputCallKind::Move};
  call.dx = dx;
  call.dy = dy;
  fakeInput.calls.push_back(call);
}

bool FakeGetKeyboardState(uint8_t keys[256]) {
  if (fakeInput.snapshotFails) return false;
  for (int i = 0; i < 256; ++i) keys[i] = fakeInput.keys[i];
  return true;
}

void FakeSetTestText(WindowHandle dialog, const char16_t* text) {
  ++fakeInput.testTexts;
  if (!fakeInput.recording) return;
  InputCall call{InputCallKind::TestText};
  call.dialog = dialog;
  call.text = text;
  fakeInput.calls.push_back(call);
}

void FakeMouseButton(uint8_t button, bool down) {
  ++fakeInput.mouseButtons;
  if (!fakeInput.recording) return;
  InputCall call{InputCallKind::Button};
  call.vk = button;
  call.flags = down ? 0 : kKeyEventKeyUp;
  fakeInput.calls.push_back(call);
}

const InputOps fakeInputOps = {FakeKeyEvent, FakeMapVirtualKeyToScanCode, FakeMouseMove, FakeGetKeyboardState,
                               FakeSetTestText, FakeMouseButton};

}  // namespace

uint8_t FakeScanCode(uint8_t vk) { return static_cast<uint8_t>(fakeInput.scanCodes[vk] & 0xFF); }

void UseFakeInput() {
  fakeInput = FakeInput();
  for (uint32_t v = 0; v < 256; ++v) fakeInput.scanCodes[v] = 0xE000 + ((v * 3 + 1) & 0xFF);
  inputOps = &fakeInputOps;
}

// The record of the fake controls, shared by every set of fake controls:
// the instance, its reset, and the scripted message box.
#include "platform/fake/fake_controls.h"

FakeControls fakeControls;

void ResetFakeControlsRecord() {
  fakeControls.dialogs.clear();
  fakeControls.messageBoxAnswers.clear();
  fakeControls.messageBoxes.clear();
  fakeControls.nameBoxAnswers.clear();
  fakeControls.nameBoxes.clear();
  fakeControls.misuses.clear();
  fakeControls.whileMessageBox = nullptr;
}

int FakeMessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type) {
  // A box with the single button OK can only be confirmed; the scripted
  // answers are for the boxes that ask.
  int answer = kIdOk;
  if (type != kMbOk && !fakeControls.messageBoxAnswers.empty()) {
    answer = fakeControls.messageBoxAnswers.front();
    fakeControls.messageBoxAnswers.pop_front();
  }
  fakeControls.messageBoxes.push_back(MessageBoxCall{owner, text, caption, type, answer});
  if (fakeControls.whileMessageBox != nullptr) fakeControls.whileMessageBox(fakeControls.messageBoxes.back());
  return answer;
}

// The record of the fake controls, shared by every set of fake controls:
// the instance, its reset, the scripted message box and the scripted
// answer of a name box.
#include "platform/fake/fake_controls_record.h"

#include "resource_ids.h"

FakeControls fakeControls;

void ResetFakeControlsRecord() {
  fakeControls.dialogs.clear();
  fakeControls.messageBoxAnswers.clear();
  fakeControls.messageBoxes.clear();
  fakeControls.nameBoxAnswers.clear();
  fakeControls.nameBoxes.clear();
  fakeControls.misuses.clear();
  fakeControls.whileMessageBox = nullptr;
  fakeControls.nameBoxLogic = nullptr;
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

int AnswerFakeNameBox(WindowHandle owner, WindowHandle box, InputDialogParam* param, const FakeBoxHands& hands) {
  if (fakeControls.nameBoxLogic == nullptr) {
    fakeControls.misuses.push_back(u"a name box without its logic");
    return kIdCancel;
  }
  fakeControls.nameBoxLogic->Start(box, param);
  NameBoxCall call{owner, hands.controlOf(box, kInputTitleId)->text, hands.controlOf(box, kInputEditId)->text,
                   hands.controlOf(box, kInputEditId)->textLimit, param->maxCount, kIdCancel};

  NameBoxAnswer answer;
  if (!fakeControls.nameBoxAnswers.empty()) {
    answer = fakeControls.nameBoxAnswers.front();
    fakeControls.nameBoxAnswers.pop_front();
  }
  if (answer.typeText) hands.type(box, kInputEditId, answer.text);
  hands.press(box, answer.button);
  FakeDialog* dialog = hands.dialogOf(box);
  call.result = dialog->ended ? dialog->endResult : kIdCancel;
  fakeControls.nameBoxes.push_back(call);
  return call.result;
}

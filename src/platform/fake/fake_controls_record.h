#pragma once
// The record every set of recording controls keeps: the dialogs with their
// controls, the message boxes and name boxes shown and their scripted
// answers, and the calls that misused a control. The sets differ in what
// stands behind a dialog (plain records, or real dialogs they mirror); the
// record and the scripted boxes are the same for all.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"

enum class FakeControlKind { Static, List, CheckBox, ThreeState, Radio, Edit, Button, GroupBox };

struct FakeControl {
  int id = 0;
  FakeControlKind kind = FakeControlKind::Static;
  std::u16string text;
  std::vector<std::u16string> items;
  int selection = -1;
  int check = 0;
  bool enabled = true;
  bool visible = true;
  int textLimit = 0;  // 0: no limit set
  int fills = 0;      // times the list's items were replaced (ListReset, ListFill)
  int radioGroup = 0;
};

// The handler a dialog's commands go to: (dialog, id, notification, control window).
using FakeCommandHandler = bool (*)(WindowHandle dialog, int id, int notification, WindowHandle control);

struct FakeDialog {
  std::vector<FakeControl> controls;  // fixed once created: the addresses are the control windows
  FakeCommandHandler handler = nullptr;
  int focusId = 0;
  bool ended = false;
  int endResult = 0;
};

struct MessageBoxCall {
  WindowHandle owner;
  std::u16string text;
  std::u16string caption;
  uint32_t type;
  int answer;
};

// What the user does in a name box: optionally types `text` over the edit
// box's content (within its limit), then presses `button` (kIdOk or kIdCancel).
struct NameBoxAnswer {
  int button = kIdCancel;
  bool typeText = false;
  std::u16string text;
};

struct NameBoxCall {
  WindowHandle owner;
  std::u16string title;       // what the box showed above the edit box
  std::u16string shownText;   // what the edit box showed when it opened
  int textLimit;              // the edit box's limit
  size_t maxCount;
  int result;
};

struct FakeControls {
  std::deque<std::unique_ptr<FakeDialog>> dialogs;
  std::deque<int> messageBoxAnswers;         // answers of OK/Cancel boxes in order; kIdOk once they run out
  std::vector<MessageBoxCall> messageBoxes;
  std::deque<NameBoxAnswer> nameBoxAnswers;  // answers in order; Cancel once they run out
  std::vector<NameBoxCall> nameBoxes;
  // Calls that named a control the dialog lacks, or one of the wrong kind.
  std::vector<std::u16string> misuses;
  // Called while a message box is open (the platform's modal loop runs then).
  void (*whileMessageBox)(const MessageBoxCall& call) = nullptr;
  // The name box's logic the table runs; null: a name box is a misuse.
  const NameBoxLogic* nameBoxLogic = nullptr;
};

extern FakeControls fakeControls;

// The message box operation of the fake controls: records the box and
// answers it from the script (a box with the single button OK is confirmed).
int FakeMessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type);

// Empties fakeControls: no dialogs, no scripted answers, nothing recorded.
void ResetFakeControlsRecord();

// What a set of controls lends the scripted name box: the box's record and
// controls, typing into its edit box, and pressing one of its buttons.
struct FakeBoxHands {
  FakeDialog* (*dialogOf)(WindowHandle box);
  FakeControl* (*controlOf)(WindowHandle box, int id);
  bool (*type)(WindowHandle box, int id, const std::u16string& text);
  void (*press)(WindowHandle box, int button);
};

// Runs the name box `box`, already created, through the name box's logic
// (fakeControls.nameBoxLogic) with the next scripted answer: types the
// answer's text, then presses its button, both by `hands`; records the box
// and returns how it ended.
int AnswerFakeNameBox(WindowHandle owner, WindowHandle box, InputDialogParam* param, const FakeBoxHands& hands);

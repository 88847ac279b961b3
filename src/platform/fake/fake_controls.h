#pragma once
// In-memory dialogs for tests: controls by identifier with the behaviour the
// dialog logic relies on (unsorted lists, two- and three-state check boxes,
// radio pairs, edit boxes with a text limit, enabled and visible flags),
// message boxes and the name input box answered from a script, every box
// recorded. User actions (a click, a choice in a list, typing) change the
// control as the platform would and then send the dialog's command handler
// the notification the platform would send.
#include <string>
#include <vector>

#include "platform/fake/fake_controls_record.h"

struct FakeControlTemplate {
  int id;
  FakeControlKind kind;
  std::u16string text;
  bool visible = true;
  bool enabled = true;
  int radioGroup = 0;  // radio buttons with the same nonzero group form one choice
};

// Resets fakeControls and installs its table into controlOps; the table runs
// `nameBox` in the name boxes it makes.
void UseFakeControls(const NameBoxLogic* nameBox);

// A new dialog holding these controls, in this order.
WindowHandle CreateFakeDialog(const std::vector<FakeControlTemplate>& controls, FakeCommandHandler handler);
FakeDialog* FakeDialogOf(WindowHandle dialog);
// The control of that identifier, or null.
FakeControl* FakeControlOf(WindowHandle dialog, int id);

// The user clicks a button: a check box toggles, a three-state box cycles
// unchecked, checked, indeterminate; a radio button is selected and the others
// of its group cleared; then BN_CLICKED. False (and nothing sent) when the
// control is missing, disabled or hidden.
bool FakeClick(WindowHandle dialog, int id);
// The user chooses item `position` of a list; then CBN_SELCHANGE.
bool FakeChoose(WindowHandle dialog, int id, int position);
// The user replaces an edit box's text by typing `text`; what goes beyond the
// limit is not taken; then EN_CHANGE.
bool FakeType(WindowHandle dialog, int id, const std::u16string& text);
// The dialog receives a command as from a key (Enter: kIdOk, Esc: kIdCancel)
// or from another control; returns what the handler returned.
bool FakeCommand(WindowHandle dialog, int id, int notification);

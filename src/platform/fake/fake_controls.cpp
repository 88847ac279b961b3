#include "platform/fake/fake_controls.h"

#include "resource_ids.h"


namespace {

void Misuse(const char16_t* what, int id) {
  std::u16string text = what;
  text += u" ";
  for (char c : std::to_string(id)) text += static_cast<char16_t>(c);
  fakeControls.misuses.push_back(text);
}

FakeControl* Find(WindowHandle dialog, int id, const char16_t* what) {
  FakeControl* control = FakeControlOf(dialog, id);
  if (control == nullptr) Misuse(what, id);
  return control;
}

bool IsButton(const FakeControl& c) {
  return c.kind == FakeControlKind::CheckBox || c.kind == FakeControlKind::ThreeState ||
         c.kind == FakeControlKind::Radio || c.kind == FakeControlKind::Button;
}

FakeControl* FindList(WindowHandle dialog, int id, const char16_t* what) {
  FakeControl* c = Find(dialog, id, what);
  if (c != nullptr && c->kind != FakeControlKind::List) {
    Misuse(what, id);
    return nullptr;
  }
  return c;
}

FakeControl* FindCheckable(WindowHandle dialog, int id, const char16_t* what) {
  FakeControl* c = Find(dialog, id, what);
  if (c != nullptr && (!IsButton(*c) || c->kind == FakeControlKind::Button)) {
    Misuse(what, id);
    return nullptr;
  }
  return c;
}

// The control whose address is `control`, searched in every dialog.
FakeControl* ControlOfWindow(WindowHandle control) {
  for (auto& dialog : fakeControls.dialogs) {
    for (FakeControl& c : dialog->controls) {
      if (&c == control) return &c;
    }
  }
  return nullptr;
}

WindowHandle GetItem(WindowHandle dialog, int id) { return FakeControlOf(dialog, id); }

void ListReset(WindowHandle dialog, int id) {
  if (FakeControl* c = FindList(dialog, id, u"ListReset")) {
    c->items.clear();
    c->selection = -1;
    ++c->fills;
  }
}

void ListFill(WindowHandle dialog, int id, const char16_t* const* texts, size_t count) {
  if (FakeControl* c = FindList(dialog, id, u"ListFill")) {
    c->items.assign(texts, texts + count);
    c->selection = -1;
    ++c->fills;
  }
}

void ListAdd(WindowHandle dialog, int id, const char16_t* text) {
  if (FakeControl* c = FindList(dialog, id, u"ListAdd")) c->items.push_back(text);
}

void ListSetSelection(WindowHandle dialog, int id, int position) {
  if (FakeControl* c = FindList(dialog, id, u"ListSetSelection")) {
    c->selection = position >= 0 && position < static_cast<int>(c->items.size()) ? position : -1;
  }
}

int ListGetSelection(WindowHandle dialog, int id) {
  FakeControl* c = FindList(dialog, id, u"ListGetSelection");
  return c != nullptr ? c->selection : -1;
}

int GetCheck(WindowHandle dialog, int id) {
  FakeControl* c = FindCheckable(dialog, id, u"GetCheck");
  return c != nullptr ? c->check : 0;
}

int GetCheckOfControl(WindowHandle control) {
  FakeControl* c = ControlOfWindow(control);
  if (c == nullptr || !IsButton(*c) || c->kind == FakeControlKind::Button) {
    Misuse(u"GetCheckOfControl", c != nullptr ? c->id : -1);
    return 0;
  }
  return c->check;
}

void SetCheck(WindowHandle dialog, int id, int state) {
  if (FakeControl* c = FindCheckable(dialog, id, u"SetCheck")) {
    // As the platform's buttons do: a state beyond the button's last one
    // (taken unsigned) becomes that last state.
    unsigned last = c->kind == FakeControlKind::ThreeState ? 2u : 1u;
    unsigned value = static_cast<unsigned>(state);
    c->check = static_cast<int>(value > last ? last : value);
  }
}

void Enable(WindowHandle dialog, int id, bool enabled) {
  if (FakeControl* c = Find(dialog, id, u"Enable")) c->enabled = enabled;
}

void Show(WindowHandle dialog, int id, bool shown) {
  if (FakeControl* c = Find(dialog, id, u"Show")) c->visible = shown;
}

void SetText(WindowHandle dialog, int id, const char16_t* text) {
  if (FakeControl* c = Find(dialog, id, u"SetText")) {
    if (c->kind == FakeControlKind::List) Misuse(u"SetText", id);
    c->text = text;
  }
}

size_t GetText(WindowHandle dialog, int id, char16_t* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  buffer[0] = 0;
  FakeControl* c = Find(dialog, id, u"GetText");
  if (c == nullptr) return 0;
  size_t n = c->text.size() < capacity - 1 ? c->text.size() : capacity - 1;
  c->text.copy(buffer, n);
  buffer[n] = 0;
  return n;
}

size_t GetTextLength(WindowHandle dialog, int id) {
  FakeControl* c = Find(dialog, id, u"GetTextLength");
  return c != nullptr ? c->text.size() : 0;
}

void LimitText(WindowHandle dialog, int id, int limit) {
  FakeControl* c = Find(dialog, id, u"LimitText");
  if (c == nullptr) return;
  if (c->kind != FakeControlKind::Edit) Misuse(u"LimitText", id);
  c->textLimit = limit;
}

void SetFocus(WindowHandle dialog, int id) {
  if (Find(dialog, id, u"SetFocus") != nullptr) FakeDialogOf(dialog)->focusId = id;
}

bool NameBoxCommand(WindowHandle box, int id, int, WindowHandle) {
  return fakeControls.nameBoxLogic != nullptr && fakeControls.nameBoxLogic->Command(box, id);
}

// The name box as the platform runs it: a dialog of its own whose procedure
// is the input box's logic, driven by the scripted answer.
int RunNameBox(WindowHandle owner, InputDialogParam* param) {
  WindowHandle box = CreateFakeDialog(
      {
          {kInputEditId, FakeControlKind::Edit, u""},
          {kInputTitleId, FakeControlKind::Static, u"\u30b9\u30bf\u30c6\u30a3\u30c3\u30af"},
          {kIdOk, FakeControlKind::Button, u"OK"},
          {kIdCancel, FakeControlKind::Button, u"\u30ad\u30e3\u30f3\u30bb\u30eb"},
      },
      NameBoxCommand);
  static const FakeBoxHands hands = {FakeDialogOf, FakeControlOf, FakeType,
                                     [](WindowHandle b, int button) { FakeCommand(b, button, kBnClicked); }};
  return AnswerFakeNameBox(owner, box, param, hands);
}

void EndDialog(WindowHandle dialog, int result) {
  FakeDialog* d = FakeDialogOf(dialog);
  if (d == nullptr) {
    Misuse(u"EndDialog", result);
    return;
  }
  d->ended = true;
  d->endResult = result;
}

const ControlOps fakeControlOps = {
    GetItem, ListReset, ListAdd, ListFill, ListSetSelection, ListGetSelection, GetCheck, GetCheckOfControl, SetCheck,
    Enable, Show, SetText, GetText, GetTextLength, LimitText, SetFocus, FakeMessageBox, RunNameBox, EndDialog,
};

bool Usable(const FakeControl* c) { return c != nullptr && c->enabled && c->visible; }

}  // namespace

void UseFakeControls(const NameBoxLogic* nameBox) {
  ResetFakeControlsRecord();
  fakeControls.nameBoxLogic = nameBox;
  controlOps = &fakeControlOps;
}

WindowHandle CreateFakeDialog(const std::vector<FakeControlTemplate>& controls, FakeCommandHandler handler) {
  auto dialog = std::make_unique<FakeDialog>();
  dialog->handler = handler;
  dialog->controls.reserve(controls.size());
  for (const FakeControlTemplate& item : controls) {
    FakeControl c;
    c.id = item.id;
    c.kind = item.kind;
    c.text = item.text;
    c.visible = item.visible;
    c.enabled = item.enabled;
    c.radioGroup = item.radioGroup;
    dialog->controls.push_back(c);
  }
  fakeControls.dialogs.push_back(std::move(dialog));
  return fakeControls.dialogs.back().get();
}

FakeDialog* FakeDialogOf(WindowHandle dialog) {
  for (auto& d : fakeControls.dialogs) {
    if (d.get() == dialog) return d.get();
  }
  return nullptr;
}

FakeControl* FakeControlOf(WindowHandle dialog, int id) {
  FakeDialog* d = FakeDialogOf(dialog);
  if (d == nullptr) return nullptr;
  for (FakeControl& c : d->controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

bool FakeClick(WindowHandle dialog, int id) {
  FakeControl* c = FakeControlOf(dialog, id);
  if (!Usable(c) || !IsButton(*c)) return false;
  switch (c->kind) {
    case FakeControlKind::CheckBox:
      c->check = c->check == 0 ? 1 : 0;
      break;
    case FakeControlKind::ThreeState:
      c->check = (c->check + 1) % 3;
      break;
    case FakeControlKind::Radio:
      for (FakeControl& other : FakeDialogOf(dialog)->controls) {
        if (other.kind == FakeControlKind::Radio && other.radioGroup == c->radioGroup) other.check = 0;
      }
      c->check = 1;
      break;
    default:
      break;
  }
  FakeCommand(dialog, id, kBnClicked);
  return true;
}

bool FakeChoose(WindowHandle dialog, int id, int position) {
  FakeControl* c = FakeControlOf(dialog, id);
  if (!Usable(c) || c->kind != FakeControlKind::List) return false;
  if (position < 0 || position >= static_cast<int>(c->items.size())) return false;
  c->selection = position;
  FakeCommand(dialog, id, kCbnSelChange);
  return true;
}

bool FakeType(WindowHandle dialog, int id, const std::u16string& text) {
  FakeControl* c = FakeControlOf(dialog, id);
  if (!Usable(c) || c->kind != FakeControlKind::Edit) return false;
  c->text = c->textLimit > 0 && text.size() > static_cast<size_t>(c->textLimit) ? text.substr(0, c->textLimit) : text;
  FakeCommand(dialog, id, kEnChange);
  return true;
}

bool FakeCommand(WindowHandle dialog, int id, int notification) {
  FakeDialog* d = FakeDialogOf(dialog);
  if (d == nullptr || d->handler == nullptr) return false;
  return d->handler(dialog, id, notification, FakeControlOf(dialog, id));
}

// The recording controls of platform/fake/fake_controls.h over real Qt
// dialogs, so that the dialog-logic tests of tests/ui run unchanged against
// the Qt controls. A dialog the tests create is built from the resource
// script's template whose controls the test names, in the same order; the
// test's view of a control is read from its widget, and what a test writes
// into that view is written to the widget before the next action. User
// actions go through the widgets (a click, typing, a choice), so the Qt
// controls' own behaviour is what the tests see; message boxes (those of
// the fake controls) and the name box are answered from the script, the
// name box being a real Qt dialog.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fake/fake_controls.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_edit.h"
#include "platform/qt/qt_text.h"
#include "resource_ids.h"
#include "ui/input_dialog.h"

namespace {

struct Mirror {
  std::unique_ptr<QtDialog> qt;
  FakeDialog* view;    // in fakeControls.dialogs
  FakeDialog synced;   // the view as last read from the widgets
};
std::deque<Mirror> mirrors;

void Misuse(const char16_t* what, int id) {
  std::u16string text = what;
  text += u" ";
  for (char c : std::to_string(id)) text += static_cast<char16_t>(c);
  fakeControls.misuses.push_back(text);
}

FakeControlKind KindOf(DialogControlKind kind) {
  switch (kind) {
    case DialogControlKind::Static:
      return FakeControlKind::Static;
    case DialogControlKind::List:
      return FakeControlKind::List;
    case DialogControlKind::PushButton:
    case DialogControlKind::DefaultPush:
      return FakeControlKind::Button;
    case DialogControlKind::CheckBox:
      return FakeControlKind::CheckBox;
    case DialogControlKind::ThreeState:
      return FakeControlKind::ThreeState;
    case DialogControlKind::Radio:
      return FakeControlKind::Radio;
    case DialogControlKind::GroupBox:
      return FakeControlKind::GroupBox;
    case DialogControlKind::Edit:
      return FakeControlKind::Edit;
  }
  return FakeControlKind::Static;
}

Mirror* MirrorOf(WindowHandle dialog) {
  for (Mirror& m : mirrors)
    if (m.qt.get() == dialog || m.view == dialog) return &m;
  return nullptr;
}

std::u16string TextOf(QtDialog* dialog, int id) {
  char16_t buffer[1024];
  QtControlOps(&inputDialogLogic)->GetText(dialog, id, buffer, 1024);
  return buffer;
}

// Widgets to view.
void Pull(Mirror& m) {
  const std::vector<QtControl>& controls = m.qt->Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const QtControl& qc = controls[i];
    FakeControl& c = m.view->controls[i];
    c.id = qc.source->id;
    c.kind = KindOf(qc.source->kind);
    c.radioGroup = qc.radioGroup;
    c.enabled = qc.widget->isEnabled();
    c.visible = !qc.widget->isHidden();
    c.items.clear();
    c.selection = -1;
    c.check = 0;
    c.textLimit = 0;
    c.text = TextOf(m.qt.get(), c.id);
    if (auto* list = qobject_cast<QComboBox*>(qc.widget)) {
      for (int k = 0; k < list->count(); ++k) {
        QString item = list->itemText(k);
        c.items.emplace_back(reinterpret_cast<const char16_t*>(item.utf16()), static_cast<size_t>(item.size()));
      }
      c.selection = list->currentIndex();
      c.text.clear();
    } else if (qobject_cast<QAbstractButton*>(qc.widget) != nullptr && c.kind != FakeControlKind::Button) {
      c.check = QtControlOps(&inputDialogLogic)->GetCheck(m.qt.get(), c.id);
    } else if (auto* edit = qobject_cast<QtMultiLineEdit*>(qc.widget)) {
      c.textLimit = edit->Limit();
    } else if (auto* line = qobject_cast<QLineEdit*>(qc.widget)) {
      c.textLimit = line->maxLength() == 32767 ? 0 : line->maxLength();
    }
  }
  QWidget* focus = m.qt->focusWidget();
  for (const QtControl& qc : controls)
    if (qc.widget == focus) m.view->focusId = qc.source->id;
  m.synced = *m.view;
}

// What the test wrote into the view, to the widgets.
void Push(Mirror& m) {
  const ControlOps* qt = QtControlOps(&inputDialogLogic);
  for (size_t i = 0; i < m.view->controls.size(); ++i) {
    FakeControl& c = m.view->controls[i];
    const FakeControl& was = m.synced.controls[i];
    QWidget* widget = m.qt->Controls()[i].widget;
    if (c.items != was.items) {
      qt->ListReset(m.qt.get(), c.id);
      for (const std::u16string& item : c.items) qt->ListAdd(m.qt.get(), c.id, item.c_str());
    }
    if (c.selection != was.selection || c.items != was.items) qt->ListSetSelection(m.qt.get(), c.id, c.selection);
    if (c.check != was.check) qt->SetCheck(m.qt.get(), c.id, c.check);
    if (c.enabled != was.enabled) widget->setEnabled(c.enabled);
    if (c.visible != was.visible) widget->setVisible(c.visible);
    if (c.text != was.text) qt->SetText(m.qt.get(), c.id, c.text.c_str());
    if (c.textLimit != was.textLimit) qt->LimitText(m.qt.get(), c.id, c.textLimit);
  }
}

Mirror* Sync(WindowHandle dialog) {
  Mirror* m = MirrorOf(dialog);
  if (m == nullptr) return nullptr;
  Push(*m);
  Pull(*m);
  return m;
}

// The template whose controls are these, in this order.
const DialogTemplate* TemplateFor(const std::vector<FakeControlTemplate>& controls) {
  for (int t = 0; t < kDialogTemplateCount; ++t) {
    const DialogTemplate& candidate = kDialogTemplates[t];
    if (candidate.controlCount != static_cast<int>(controls.size())) continue;
    bool same = true;
    for (size_t i = 0; i < controls.size() && same; ++i) same = candidate.controls[i].id == controls[i].id;
    if (same) return &candidate;
  }
  return nullptr;
}

WindowHandle Adopt(std::unique_ptr<QtDialog> qt) {
  auto view = std::make_unique<FakeDialog>();
  view->controls.resize(qt->Controls().size());
  FakeDialog* v = view.get();
  fakeControls.dialogs.push_back(std::move(view));
  QObject::connect(qt.get(), &QDialog::finished, [v](int result) {
    v->ended = true;
    v->endResult = result;
  });
  mirrors.push_back(Mirror{std::move(qt), v, FakeDialog{}});
  Pull(mirrors.back());
  return mirrors.back().qt.get();
}

// The Qt table, with every call that names a missing control recorded.
const ControlOps* Qt() { return QtControlOps(&inputDialogLogic); }

bool Has(WindowHandle dialog, int id, const char16_t* what) {
  if (MirrorOf(dialog) != nullptr && QtDialog::FromHandle(dialog)->Widget(id) != nullptr) return true;
  Misuse(what, id);
  return false;
}

WindowHandle GetItem(WindowHandle d, int id) { return Qt()->GetItem(d, id); }
// The view counts the times a list's items were replaced, as the fake does.
void CountFill(WindowHandle d, int id) {
  Mirror* m = MirrorOf(d);
  for (size_t i = 0; i < m->view->controls.size(); ++i) {
    if (m->view->controls[i].id != id) continue;
    ++m->view->controls[i].fills;
    ++m->synced.controls[i].fills;
  }
}
void ListReset(WindowHandle d, int id) {
  if (!Has(d, id, u"ListReset")) return;
  Qt()->ListReset(d, id);
  CountFill(d, id);
}
void ListFill(WindowHandle d, int id, const char16_t* const* texts, size_t count) {
  if (!Has(d, id, u"ListFill")) return;
  Qt()->ListFill(d, id, texts, count);
  CountFill(d, id);
}
void ListAdd(WindowHandle d, int id, const char16_t* text) {
  if (Has(d, id, u"ListAdd")) Qt()->ListAdd(d, id, text);
}
void ListSetSelection(WindowHandle d, int id, int position) {
  if (Has(d, id, u"ListSetSelection")) Qt()->ListSetSelection(d, id, position);
}
int ListGetSelection(WindowHandle d, int id) { return Has(d, id, u"ListGetSelection") ? Qt()->ListGetSelection(d, id) : -1; }
int GetCheck(WindowHandle d, int id) { return Has(d, id, u"GetCheck") ? Qt()->GetCheck(d, id) : 0; }
int GetCheckOfControl(WindowHandle control) { return Qt()->GetCheckOfControl(control); }
void SetCheck(WindowHandle d, int id, int state) {
  if (Has(d, id, u"SetCheck")) Qt()->SetCheck(d, id, state);
}
void Enable(WindowHandle d, int id, bool enabled) {
  if (Has(d, id, u"Enable")) Qt()->Enable(d, id, enabled);
}
void Show(WindowHandle d, int id, bool shown) {
  if (Has(d, id, u"Show")) Qt()->Show(d, id, shown);
}
void SetText(WindowHandle d, int id, const char16_t* text) {
  if (Has(d, id, u"SetText")) Qt()->SetText(d, id, text);
}
size_t GetText(WindowHandle d, int id, char16_t* buffer, size_t capacity) {
  if (Has(d, id, u"GetText")) return Qt()->GetText(d, id, buffer, capacity);
  if (capacity > 0) buffer[0] = 0;
  return 0;
}
size_t GetTextLength(WindowHandle d, int id) { return Has(d, id, u"GetTextLength") ? Qt()->GetTextLength(d, id) : 0; }
void LimitText(WindowHandle d, int id, int limit) {
  if (Has(d, id, u"LimitText")) Qt()->LimitText(d, id, limit);
}
void SetFocusTo(WindowHandle d, int id) {
  if (Has(d, id, u"SetFocus")) Qt()->SetFocus(d, id);
}

bool NameBoxCommand(WindowHandle box, int id, int, WindowHandle) { return InputDialogCommand(box, id); }

// The real name box of template 131, answered by typing into it and
// pressing its button.
int ScriptedNameBox(WindowHandle owner, InputDialogParam* param) {
  const DialogTemplate* t = FindDialogTemplate(kInputTemplate);
  WindowHandle box = Adopt(std::make_unique<QtDialog>(*t, NameBoxCommand, nullptr, nullptr));
  static const FakeBoxHands hands = {FakeDialogOf, FakeControlOf, FakeType, [](WindowHandle b, int button) {
                                       if (auto* pushed = qobject_cast<QPushButton*>(QtDialog::FromHandle(b)->Widget(button)))
                                         pushed->click();
                                     }};
  return AnswerFakeNameBox(owner, box, param, hands);
}

void EndDialog(WindowHandle d, int result) {
  if (MirrorOf(d) == nullptr) {
    Misuse(u"EndDialog", result);
    return;
  }
  Qt()->EndDialog(d, result);
}

const ControlOps qtRecordingOps = {
    GetItem, ListReset, ListAdd, ListFill, ListSetSelection, ListGetSelection, GetCheck, GetCheckOfControl, SetCheck,
    Enable, Show, SetText, GetText, GetTextLength, LimitText, SetFocusTo, FakeMessageBox, ScriptedNameBox, EndDialog,
};

// Key presses carrying the characters of `text`; a line break is Enter.
void TypeInto(QWidget* widget, const QString& text) {
  for (QChar ch : text) {
    if (ch == QLatin1Char('\n')) {
      QTest::keyClick(widget, Qt::Key_Return);
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

bool Usable(WindowHandle dialog, int id, QWidget** widget) {
  Mirror* m = Sync(dialog);
  if (m == nullptr) return false;
  *widget = m->qt->Widget(id);
  return *widget != nullptr && (*widget)->isEnabled() && !(*widget)->isHidden();
}

// The dialogs go while the application still runs, at the end of the tests.
class ReleaseDialogsAtTheEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    mirrors.clear();
    fakeControls.dialogs.clear();
  }
};
::testing::Environment* const releaseDialogs = ::testing::AddGlobalTestEnvironment(new ReleaseDialogsAtTheEnd);

}  // namespace

void UseFakeControls(const NameBoxLogic* nameBox) {
  mirrors.clear();
  ResetFakeControlsRecord();
  fakeControls.nameBoxLogic = nameBox;
  controlOps = &qtRecordingOps;
}

WindowHandle CreateFakeDialog(const std::vector<FakeControlTemplate>& controls, FakeCommandHandler handler) {
  const DialogTemplate* t = TemplateFor(controls);
  if (t == nullptr) {
    Misuse(u"CreateFakeDialog: no template has these controls", static_cast<int>(controls.size()));
    return nullptr;
  }
  WindowHandle dialog = Adopt(std::make_unique<QtDialog>(*t, handler, nullptr, nullptr));
  // The test's table of the template's controls must say what the script says.
  FakeDialog* view = MirrorOf(dialog)->view;
  for (size_t i = 0; i < controls.size(); ++i) {
    const FakeControl& c = view->controls[i];
    // Labels are read by the dialog logic (the slot labels fill the Swap Key list).
    const bool textShown = c.kind == FakeControlKind::Static && !controls[i].text.empty();
    if (c.kind != controls[i].kind || c.visible != controls[i].visible || c.enabled != controls[i].enabled ||
        (textShown && c.text != controls[i].text))
      Misuse(u"CreateFakeDialog: the test's control differs from the template's", c.id);
  }
  return dialog;
}

FakeDialog* FakeDialogOf(WindowHandle dialog) {
  Mirror* m = Sync(dialog);
  return m != nullptr ? m->view : nullptr;
}

FakeControl* FakeControlOf(WindowHandle dialog, int id) {
  Mirror* m = Sync(dialog);
  if (m == nullptr) return nullptr;
  for (FakeControl& c : m->view->controls)
    if (c.id == id) return &c;
  return nullptr;
}

bool FakeClick(WindowHandle dialog, int id) {
  QWidget* widget = nullptr;
  if (!Usable(dialog, id, &widget)) return false;
  auto* button = qobject_cast<QAbstractButton*>(widget);
  if (button == nullptr) return false;
  button->click();
  return true;
}

bool FakeChoose(WindowHandle dialog, int id, int position) {
  QWidget* widget = nullptr;
  if (!Usable(dialog, id, &widget)) return false;
  auto* list = qobject_cast<QComboBox*>(widget);
  if (list == nullptr || position < 0 || position >= list->count()) return false;
  // As a choice in the open list does: the item becomes current, then the
  // list reports the user's choice.
  list->setCurrentIndex(position);
  emit list->activated(position);
  return true;
}

bool FakeType(WindowHandle dialog, int id, const std::u16string& text) {
  QWidget* widget = nullptr;
  if (!Usable(dialog, id, &widget)) return false;
  QString typed = ToQString(text.c_str());
  typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    TypeInto(line, typed);
  } else if (auto* edit = qobject_cast<QtMultiLineEdit*>(widget)) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    TypeInto(edit, typed);
  } else {
    return false;
  }
  return true;
}

bool FakeCommand(WindowHandle dialog, int id, int notification) {
  Mirror* m = Sync(dialog);
  if (m == nullptr) return false;
  return m->qt->Command(id, notification, m->qt->Widget(id));
}

// Drives the configuration dialog of the real quorvane.exe from outside: Add
// through the name box, keys in both planes, a gap and a delta, Apply,
// Rename, Esc, and Delete, each checked against the file on disk; and the
// Test box while the dialog is open.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/key_names.h"
#include "program_driver.h"
#include "resource_ids.h"
#include "support/expected_ini.h"
#include "support/temp_dir.h"

namespace {

constexpr int kMessageTextId = 0xFFFF;  // the text of a message box

class DialogEndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteFileBytes(Ini(), IniFile(0, {Racing()}));
  }

  static std::string Racing() { return IniSection("Racing", {{"B1  vk", "32"}, {"Y   gap", "25"}}, false); }
  std::string IniBytes() const { return ReadFileBytes(Ini()); }

  HWND FindDialog(const wchar_t* title) {
    return WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", title); });
  }

  void OpenDialog() {
    ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
    dialog = FindDialog(L"Config");
    ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
    Sync(dialog);
  }

  void CloseWithEsc() {
    SetForegroundWindow(dialog);
    WaitFor([&] { return GetForegroundWindow() == dialog; });
    KeyEvent(VK_ESCAPE);
    KeyEvent(VK_ESCAPE, KEYEVENTF_KEYUP);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "Esc did not close the Config dialog";
    Sync(window);
  }

  // A click on a push button of the dialog, as the button reports it.
  void Press(int id) {
    ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))));
  }

  // Waits for the message box with `text`, then confirms it with OK.
  void Confirm(const wchar_t* text) {
    HWND box = FindDialog(L"Quorvane");
    ASSERT_NE(box, nullptr) << "no message box \"" << Utf8(text) << "\"";
    EXPECT_EQ(Utf8(TextOf(GetDlgItem(box, kMessageTextId))), Utf8(text));
    ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    Sync(dialog);
  }

  // Waits for the name box, checks what it shows, types `name` and presses OK.
  void AnswerNameBox(const wchar_t* title, const wchar_t* shown, const wchar_t* name) {
    HWND box = FindDialog(L"Input");
    ASSERT_NE(box, nullptr) << "the name box did not open";
    EXPECT_EQ(Utf8(TextOf(GetDlgItem(box, kInputTitleId))), Utf8(title));
    HWND edit = GetDlgItem(box, kInputEditId);
    EXPECT_EQ(Utf8(TextOf(edit)), Utf8(shown));
    EXPECT_EQ(SendBounded(edit, EM_GETLIMITTEXT, 0, 0), 64);
    SendBounded(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK))));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  }

  // Chooses item `position` of a list and tells the dialog, as a choice by
  // the user does.
  void Choose(int id, int position) {
    HWND list = GetDlgItem(dialog, id);
    ASSERT_NE(list, nullptr) << id;
    ASSERT_EQ(SendBounded(list, CB_SETCURSEL, static_cast<WPARAM>(position), 0), position) << id;
    SendBounded(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  }

  void ChooseKey(int id, int32_t vk) {
    int row = FindKeyName(vk);
    ASSERT_GE(row, 0) << vk;
    Choose(id, row);
  }

  void ClickRadio(int id) {
    HWND button = GetDlgItem(dialog, id);
    SendBounded(button, BM_CLICK, 0, 0);
    ASSERT_EQ(SendBounded(button, BM_GETCHECK, 0, 0), BST_CHECKED) << id;
  }

  HWND dialog = nullptr;
};

TEST_F(DialogEndToEnd, AddEditApplyRenameAndDelete) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenDialog());

  // No joystick: the Test box holds only the line break and the keys held.
  HWND test = GetDlgItem(dialog, kTestId);
  EXPECT_TRUE(WaitFor([&] { return TextOf(test) == L"\r\n"; })) << Utf8(TextOf(test));
  SetForegroundWindow(dialog);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
  // Keys without an effect in the dialog: a held key shows in angle brackets.
  for (BYTE vk : {BYTE(VK_LSHIFT), BYTE(VK_F13)}) {
    EXPECT_TRUE(HeldKeyShows(test, vk, vk == VK_LSHIFT ? L"\r\n<LT SHFT>" : L"\r\n<F13>")) << Utf8(TextOf(test));
    EXPECT_TRUE(WaitFor([&] { return TextOf(test) == L"\r\n"; })) << Utf8(TextOf(test));
  }
  // Opening the dialog, and its ticks, leave the file's content as it was.
  EXPECT_EQ(IniBytes(), IniFile(0, {Racing()}));

  Press(kMapperAddId);
  ASSERT_NO_FATAL_FAILURE(AnswerNameBox(L"Add", L"", L"Fighter"));
  ASSERT_NO_FATAL_FAILURE(Confirm(L"Add finished."));
  EXPECT_EQ(SendBounded(GetDlgItem(dialog, kMapperListId), CB_GETCURSEL, 0, 0), 2);
  // Add applied the configuration chosen before: its deltas of 0 show as "1"
  // and are stored so.
  const std::string racing = IniSection("Racing", {{"B1  vk", "32"}, {"Y   gap", "25"}}, true);
  EXPECT_EQ(IniBytes(), IniFile(1, {racing, IniSection("Fighter", {}, false)}));

  ChooseKey(kXMinusKeyId, 37);   // X-, normal plane
  ChooseKey(kButton1KeyId, 32);  // button 1, normal plane
  ClickRadio(kPlaneSwappedId);
  ChooseKey(kButton2KeyId, 13);    // button 2, swapped plane
  ChooseKey(kRPlusKeyId, 0x8004);  // R+, swapped plane
  ClickRadio(kPlaneNormalId);
  EXPECT_EQ(SendBounded(GetDlgItem(dialog, kXMinusKeyId), CB_GETCURSEL, 0, 0), FindKeyName(37));
  EXPECT_EQ(SendBounded(GetDlgItem(dialog, kButton2KeyId), CB_GETCURSEL, 0, 0), 0);
  Choose(kGapYId, 40);           // Y gap 40 %
  Choose(kDeltaRateAxisId, 24);  // rate 25
  Press(kApplyId);
  ASSERT_NO_FATAL_FAILURE(Confirm(L"Apply finished."));

  const std::map<std::string, std::string> edits = {
      {"X-  vk", "37"}, {"B1  vk", "32"}, {"B2  swapped vk", "13"}, {"R+  swapped vk", "32772"},
      {"Y   gap", "40"}, {"deltaRateAxis", "25"}};
  EXPECT_EQ(IniBytes(), IniFile(1, {racing, IniSection("Fighter", edits, true)}));

  Press(kMapperRenameId);
  ASSERT_NO_FATAL_FAILURE(AnswerNameBox(L"Rename", L"Fighter", L"Fighter Two"));
  ASSERT_NO_FATAL_FAILURE(Confirm(L"Rename finished."));
  EXPECT_EQ(SendBounded(GetDlgItem(dialog, kMapperListId), CB_GETCURSEL, 0, 0), 2);
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc());
  const std::string renamed = IniFile(1, {racing, IniSection("Fighter Two", edits, true)});
  EXPECT_EQ(IniBytes(), renamed);

  // The dialog opens on the active configuration; Delete removes it.
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  EXPECT_EQ(SendBounded(GetDlgItem(dialog, kMapperListId), CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendBounded(GetDlgItem(dialog, kXMinusKeyId), CB_GETCURSEL, 0, 0), FindKeyName(37));
  EXPECT_EQ(IniBytes(), renamed);
  Press(kMapperDeleteId);
  ASSERT_NO_FATAL_FAILURE(Confirm(L"Delete?"));
  ASSERT_NO_FATAL_FAILURE(Confirm(L"Delete finished."));
  EXPECT_EQ(SendBounded(GetDlgItem(dialog, kMapperListId), CB_GETCOUNT, 0, 0), 2);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kApplyId)));
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc());
  EXPECT_EQ(IniBytes(), IniFile(-1, {racing}));

  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
}

// The Test box is a read-only edit box that the tick writes only when its
// text changes: a selection in it stays through the ticks and copies.
TEST_F(DialogEndToEnd, TheTestBoxCanBeSelectedAndCopied) {
  // A joystick the ticks read, so they can be counted.
  StandInPad pad;
  ASSERT_TRUE(pad.Install(dir.path())) << "the stand-in winmm.dll";
  pad->plugged = 1;
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  HWND test = GetDlgItem(dialog, kTestId);
  ASSERT_TRUE(WaitFor([&] { return TextOf(test) == L"\r\n"; })) << Utf8(TextOf(test));
  EXPECT_NE(GetWindowLongW(test, GWL_STYLE) & ES_READONLY, 0);
  EXPECT_TRUE(IsWindowEnabled(test));
  SendBounded(test, EM_SETSEL, 0, -1);
  const LONG readsAtSelection = pad->reads;
  ASSERT_TRUE(WaitFor([&] { return pad->reads >= readsAtSelection + 30; })) << "no 30 ticks after the selection";
  // Without pointers the answer is the start and the end in one value.
  const LRESULT selection = SendBounded(test, EM_GETSEL, 0, 0);
  EXPECT_EQ(LOWORD(selection), 0);
  EXPECT_EQ(HIWORD(selection), 2);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  SendBounded(test, WM_COPY, 0, 0);
  std::wstring copied;
  ASSERT_TRUE(WaitFor([&] {
    if (!OpenClipboard(nullptr)) return false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const wchar_t* text = static_cast<const wchar_t*>(GlobalLock(data))) {
        copied = text;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return !copied.empty();
  }));
  EXPECT_EQ(copied, L"\r\n");
}

}  // namespace

namespace {

// A read-only file: Apply says that the save failed, naming the file and
// the reason, instead of "Apply finished."; the file stays as it was. Opening
// and closing the dialog writes nothing, so the file keeps its time.
TEST_F(DialogEndToEnd, AReadOnlyFileGivesTheErrorBoxNotApplyFinished) {
  const std::string before = IniBytes();
  const std::wstring ini = Ini().wstring();
  ASSERT_NO_FATAL_FAILURE(Start());
  WIN32_FILE_ATTRIBUTE_DATA stamp{};
  ASSERT_TRUE(GetFileAttributesExW(ini.c_str(), GetFileExInfoStandard, &stamp));
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc());
  WIN32_FILE_ATTRIBUTE_DATA later{};
  ASSERT_TRUE(GetFileAttributesExW(ini.c_str(), GetFileExInfoStandard, &later));
  EXPECT_EQ(CompareFileTime(&stamp.ftLastWriteTime, &later.ftLastWriteTime), 0);

  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_NO_FATAL_FAILURE(OpenDialog());
  ASSERT_NO_FATAL_FAILURE(ChooseKey(kXMinusKeyId, 37));
  Press(kApplyId);
  const std::wstring message =
      L"Quorvane could not save the configurations to " + ini + L": access is denied.";
  ASSERT_NO_FATAL_FAILURE(Confirm(message.c_str()));
  EXPECT_EQ(IniBytes(), before);
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc());
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

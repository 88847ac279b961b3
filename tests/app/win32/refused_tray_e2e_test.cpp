// The real quorvane.exe with a taskbar that refuses its icon, as at logon
// before Explorer is ready: the joysticks are still polled, the add is
// retried on its own timer a bounded number of times, and the icon comes
// when the taskbar takes it, through a retry or through "TaskbarCreated".
#include <windows.h>
#include <dbt.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/tray_icon.h"
#include "program_driver.h"
#include "stand_in_taskbar.h"
#include "support/expected_ini.h"

namespace {

const std::string kRefused = "[ShellShowTrayIcon()] The tray refused the icon: trying again on a timer";
const std::string kGaveUp = "[ShellShowTrayIcon()] The tray refused the icon every time: no more tries";

class RefusedTrayEndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteFileBytes(Ini(), IniFile(0, {IniSection("Racing", {{"B1  vk", "32"}}, false)}));
    WriteFileBytes(Log(), "");
    ASSERT_TRUE(taskbar.Start(false)) << "no stand-in taskbar";
  }
  void TearDown() override {
    ProgramTest::TearDown();
    taskbar.Stop();
  }

  long LogCount(const std::string& text) {
    const std::vector<std::string> texts = LogTexts(ReadFileBytes(Log()));
    return std::count(texts.begin(), texts.end(), text);
  }
  int Adds() { return taskbar.Requests(window, NIM_ADD); }

  // Returns once a retry the program still ran would have asked the
  // taskbar: a running retry timer is due within kTrayRetryPeriodMs of the
  // last request, so the wait is for that period to have passed since it
  // and then for a timer of the program's own thread set after it (the
  // settle wait of a device change, kDeviceChangeSettleMs later still) to
  // have fired and traced its rebuild. Wine hands a thread's expired timers
  // out in the order they fell due, and a retry asks the taskbar before its
  // timer procedure returns.
  void PastTheNextRetry() {
    const ULONGLONG last = taskbar.LastRequestMs(window);
    ASSERT_NE(last, 0u) << "no request came to the taskbar";
    ASSERT_TRUE(WaitFor([&] { return GetTickCount64() >= last + kTrayRetryPeriodMs; }))
        << "the clock did not pass the retry period";
    const long rebuilds = LogCount("[WM_DEVICECHANGE] RefreshJoyDevices()");
    ASSERT_TRUE(PostMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
    ASSERT_TRUE(WaitFor([&] { return LogCount("[WM_DEVICECHANGE] RefreshJoyDevices()") > rebuilds; }))
        << "the device change was not traced";
  }

  // The dialog from a left click on the icon: the Test box shows the keys
  // held, which only the polling tick writes.
  void ExpectTheTickInTheDialog() {
    ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
    HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
    ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
    EXPECT_FALSE(taskbar.HasIcon(window)) << "the icon stays while the dialog is open";
    HWND test = GetDlgItem(dialog, 1051);
    EXPECT_TRUE(WaitFor([&] { return TextOf(test) == L"\r\n"; })) << "no tick wrote the Test box";
    SetForegroundWindow(dialog);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
    EXPECT_TRUE(HeldKeyShows(test, VK_LSHIFT, L"\r\n<LT SHFT>")) << Utf8(TextOf(test));
    KeyEvent(VK_ESCAPE);
    KeyEvent(VK_ESCAPE, KEYEVENTF_KEYUP);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "Esc did not close the Config dialog";
    EXPECT_TRUE(WaitFor([&] { return taskbar.HasIcon(window); })) << "the icon did not come back after the dialog";
  }

  StandInTaskbar taskbar;
};

// Refused until the retries end, then accepted after Explorer's
// "TaskbarCreated".
TEST_F(RefusedTrayEndToEnd, RetriesEndAndTaskbarCreatedBringsTheIcon) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitFor([&] { return LogCount(kRefused) == 1; }));
  // kTrayAddAttempts adds in all, kTrayRetryPeriodMs apart; the last
  // refusal ends the tries.
  const DWORD allTries = kTrayRetryPeriodMs * (kTrayAddAttempts - 1);
  ASSERT_TRUE(WaitFor([&] { return LogCount(kGaveUp) > 0; }, allTries + kWaitMs))
      << Adds() << " adds, and the tries did not end";
  ASSERT_NO_FATAL_FAILURE(PastTheNextRetry());  // no try after the last one
  EXPECT_EQ(Adds(), kTrayAddAttempts);
  EXPECT_EQ(LogCount(kRefused), 1);
  EXPECT_EQ(LogCount(kGaveUp), 1);
  EXPECT_FALSE(taskbar.HasIcon(window));

  taskbar.SetAccepting(true);
  SendBounded(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(taskbar.HasIcon(window)) << "TaskbarCreated did not bring the icon";
  ASSERT_NO_FATAL_FAILURE(ExpectTheTickInTheDialog());

  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
  EXPECT_FALSE(taskbar.HasIcon(window)) << "the icon stays after Exit";
  EXPECT_EQ(LogCount(kRefused), 1);
  EXPECT_EQ(LogCount(kGaveUp), 1);
}

// The taskbar comes up a little after the program: the next retry adds the
// icon, and no more tries follow.
TEST_F(RefusedTrayEndToEnd, ARetryAddsTheIconOnceTheTaskbarTakesIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitFor([&] { return LogCount(kRefused) == 1; }));
  ASSERT_EQ(Adds(), 1);
  taskbar.SetAccepting(true);
  ASSERT_TRUE(WaitFor([&] { return taskbar.HasIcon(window); }, kTrayRetryPeriodMs + kWaitMs));
  const int adds = Adds();
  EXPECT_EQ(adds, 2);
  ASSERT_NO_FATAL_FAILURE(ExpectTheTickInTheDialog());
  ASSERT_NO_FATAL_FAILURE(PastTheNextRetry());
  EXPECT_EQ(Adds(), adds + 1) << "one add after the dialog, and no retry";
  EXPECT_EQ(LogCount(kRefused), 1);
  EXPECT_EQ(LogCount(kGaveUp), 0);
}

// A taskbar that never takes the icon, and so never lets it go: once the
// retries have ended, a posted click and a second start each open the
// dialog, whose Test box shows the pad, and a second click while it is open
// opens no second one.
TEST_F(RefusedTrayEndToEnd, TheDialogOpensThoughTheIconNeverCame) {
  StandInPad pad;
  ASSERT_TRUE(pad.Install(dir.path())) << "the stand-in winmm.dll";
  pad->plugged = 1;
  ASSERT_NO_FATAL_FAILURE(Start());
  const DWORD allTries = kTrayRetryPeriodMs * (kTrayAddAttempts - 1);
  ASSERT_TRUE(WaitFor([&] { return LogCount(kGaveUp) > 0; }, allTries + kWaitMs))
      << Adds() << " adds, and the tries did not end";

  const auto openedBy = [&](const char* how, const std::function<void()>& open) {
    SCOPED_TRACE(how);
    open();
    HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
    ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
    HWND test = GetDlgItem(dialog, 1051);
    pad->buttons = 1;
    EXPECT_TRUE(WaitFor([&] { return TextOf(test).find(L"[0],PUSH B1  ") == 0; })) << Utf8(TextOf(test));
    pad->buttons = 0;
    EXPECT_TRUE(WaitFor([&] { return TextOf(test).find(L"[0]") == std::wstring::npos; })) << Utf8(TextOf(test));
    // The dialog, not the icon, keeps a second one from opening: the click
    // comes first in the thread's queue, and a dialog it opened would keep
    // the first one from ending and stay.
    ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
    ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the Config dialog did not close";
    Sync(window);
    EXPECT_EQ(FindProgramWindow(process.dwProcessId, L"#32770", L"Config"), nullptr) << "a second dialog opened";
  };
  openedBy("a click", [&] { ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP)); });
  openedBy("a second start", [&] { EXPECT_EQ(SecondStartExitCode(), 0u) << "the second start did not exit with 0"; });
  EXPECT_FALSE(taskbar.HasIcon(window));
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  EXPECT_EQ(WaitForExitCode(process), 0u) << "the program did not exit";
}

// Three window-less timers at once: the add's retries, the focus's poll
// under Wine and its settle time. Each keeps its own procedure: notepad's
// configuration comes into force while the retries run, and they still
// end after their count.
TEST_F(RefusedTrayEndToEnd, TheFocusIsFollowedWhileTheRetriesRun) {
  WriteFileBytes(Ini(), ReadFileBytes(Ini()) + "[Pad]\r\nprograms=notepad.exe\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitFor([&] { return LogCount(kRefused) == 1; }));
  NotepadInFront notepad;
  ASSERT_TRUE(notepad.Start()) << "notepad did not come to the front";
  ASSERT_TRUE(WaitFor([&] { return LogCount("[FollowFocus] notepad.exe in front: Pad in force") == 1; }))
      << "the configuration listing notepad did not come into force";
  EXPECT_LT(Adds(), kTrayAddAttempts) << "the retries were over before the focus was followed";
  const DWORD allTries = kTrayRetryPeriodMs * (kTrayAddAttempts - 1);
  ASSERT_TRUE(WaitFor([&] { return LogCount(kGaveUp) > 0; }, allTries + kWaitMs))
      << Adds() << " adds, and the tries did not end";
  ASSERT_NO_FATAL_FAILURE(PastTheNextRetry());
  EXPECT_EQ(Adds(), kTrayAddAttempts);
  EXPECT_EQ(LogCount(kGaveUp), 1);
}

}  // namespace

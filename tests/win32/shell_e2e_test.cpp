// Drives the real quorvane.exe from outside, through its hidden window only:
// the tray menu, the configuration dialog and Exit. The program runs from a
// temporary folder holding a prepared configuration file and an empty log.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "program_driver.h"
#include "support/shell_trace_model.h"
#include "support/temp_dir.h"

namespace {

// A shown popup menu: Wine and Windows both use the class "#32768".
HWND FindShownMenu() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

using shell_trace::ConfigFile;

class ShellEndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteFileBytes(Ini(), ConfigFile(0));
    WriteFileBytes(Log(), "");
  }

  // A right click on the tray icon, then the access key of an item.
  void ChooseFromTrayMenu(BYTE accessKey) {
    ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_RBUTTONUP));
    HWND menu = WaitFor(FindShownMenu);
    ASSERT_NE(menu, nullptr) << "the tray menu did not open";
    TapKey(accessKey);
    ASSERT_TRUE(WaitFor([] { return FindShownMenu() == nullptr; })) << "the tray menu did not close";
    Sync(window);
  }

  std::string IniBytes() { return ReadFileBytes(Ini()); }
};

TEST_F(ShellEndToEnd, TrayMenuDialogAndExit) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Loading the file's own selection does not rewrite it.
  EXPECT_EQ(IniBytes(), ConfigFile(0));

  // "&2:Flight" becomes the active configuration, and the file says so.
  ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu('2'));
  EXPECT_EQ(IniBytes(), ConfigFile(1));
  // Choosing the checked one again leaves none active.
  ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu('2'));
  EXPECT_EQ(IniBytes(), ConfigFile(-1));
  // "&1:Racing" again.
  ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu('1'));
  EXPECT_EQ(IniBytes(), ConfigFile(0));

  // A left click opens the configuration dialog; Esc closes it.
  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
  HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
  ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
  SetForegroundWindow(dialog);
  WaitFor([&] { return GetForegroundWindow() == dialog; });
  TapKey(VK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "Esc did not close the Config dialog";
  Sync(window);
  // The dialog kept the active configuration.
  EXPECT_EQ(IniBytes(), ConfigFile(0));

  // Config in the menu opens the same dialog.
  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_RBUTTONUP));
  ASSERT_NE(WaitFor(FindShownMenu), nullptr);
  TapKey('C');
  dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
  ASSERT_NE(dialog, nullptr) << "Config in the menu did not open the dialog";
  SetForegroundWindow(dialog);
  WaitFor([&] { return GetForegroundWindow() == dialog; });
  TapKey(VK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  Sync(window);

  // About from the menu: the box owned by the main window, closed with Esc.
  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_RBUTTONUP));
  ASSERT_NE(WaitFor(FindShownMenu), nullptr);
  TapKey('A');
  HWND about = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"About Quorvane"); });
  ASSERT_NE(about, nullptr) << "About in the menu did not open the About box";
  EXPECT_EQ(GetWindow(about, GW_OWNER), window);
  wchar_t version[64] = {};
  SendMessageTimeoutW(GetDlgItem(about, 1200), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(version), SMTO_NORMAL,
                      kWaitMs, nullptr);
  EXPECT_STREQ(version, L"Quorvane, Version 2.9");
  SetForegroundWindow(about);
  WaitFor([&] { return GetForegroundWindow() == about; });
  TapKey(VK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); })) << "Esc did not close the About box";
  Sync(window);

  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
  DWORD exitCode = 1;
  ASSERT_TRUE(GetExitCodeProcess(process.hProcess, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_EQ(IniBytes(), ConfigFile(0));

  shell_trace::ExpectLogOfTheRun(ReadFileBytes(dir.path() / "quorvane.exe.log"));
}

// A burst of device-change notifications rebuilds the joystick table once,
// traced, and the program carries on to a normal exit.
TEST_F(ShellEndToEnd, DeviceChangeBurstRebuildsTheJoystickTableOnce) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string rebuilt = "[WM_DEVICECHANGE] RefreshJoyDevices()";
  auto rebuilds = [&] {
    const Lines texts = LogTexts(ReadFileBytes(Log()));
    return std::count(texts.begin(), texts.end(), rebuilt);
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageW(window, WM_DEVICECHANGE, 0x0007, 0));  // DBT_DEVNODES_CHANGED
  ASSERT_TRUE(WaitFor([&] { return rebuilds() > 0; })) << "the table was not rebuilt";
  Sync(window);
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
  const Lines texts = LogTexts(ReadFileBytes(Log()));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), rebuilt), 1);
  const auto created = std::find(texts.begin(), texts.end(), "[WM_CREATE] End");
  const auto line = std::find(texts.begin(), texts.end(), rebuilt);
  const auto destroyed = std::find(texts.begin(), texts.end(), "[WM_DESTROY] Start");
  EXPECT_TRUE(created < line && line < destroyed);
}

}  // namespace

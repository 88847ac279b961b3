// Drives the real quorvane.exe from outside, through its hidden window only:
// the tray menu, the configuration dialog and Exit. The program runs from a
// temporary folder holding a prepared configuration file and an empty log.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "program_driver.h"
#include "support/temp_dir.h"

namespace {

// A shown popup menu: Wine and Windows both use the class "#32768".
HWND FindShownMenu() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// One configuration section in the file's format version 11, every key in
// the order the program writes them.
std::string Section(const std::string& name, int joypadId, int buttonOneVk) {
  static const char* const slots[28] = {"X-  ", "X+  ", "Y-  ", "Y+  ", "PvUP", "PvRT", "PvDN", "PvLT",
                                        "B1  ", "B2  ", "B3  ", "B4  ", "B5  ", "B6  ", "B7  ", "B8  ",
                                        "B9  ", "B10 ", "B11 ", "B12 ", "B13 ", "B14 ", "B15 ", "B16 ",
                                        "Z-  ", "Z+  ", "R-  ", "R+  "};
  static const char* const gaps[4] = {"X   ", "Y   ", "Z   ", "R   "};
  std::string s = "[" + name + "]\r\n";
  s += "joypadId=" + std::to_string(joypadId) + "\r\n";
  s += "extendedKey=0\r\nalwaysValid=0\r\nswapKey=-1\r\n";
  for (int m = 0; m < 28; ++m) {
    const std::string slot = slots[m];
    s += slot + "vk=" + std::to_string(m == 8 ? buttonOneVk : 0) + "\r\n";
    s += slot + "ex=0\r\n";
    s += slot + "swapped vk=0\r\n";
    s += slot + "swapped ex=0\r\n";
  }
  for (const char* gap : gaps) s += std::string(gap) + "gap=25\r\n";
  s += "deltaFixedAxis=0\r\ndeltaValueAxis=10\r\ndeltaRateAxis=20\r\ndeltaValue=30\r\n";
  s += "memo=" + name + " memo\r\n";
  return s;
}

std::string ConfigFile(int selected) {
  return "version=11\r\nselected=" + std::to_string(selected) + "\r\n" + Section("Racing", 0, 32) +
         Section("Flight", 1, 13);
}

// The texts of the log's entries (after the stamp and its tab).
std::vector<std::string> LogTexts(const std::string& bytes) {
  std::vector<std::string> texts;
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (bytes.compare(pos, 2, "\r\n") != 0) {
      texts.push_back("<no line break>");
      break;
    }
    pos += 2;
    size_t next = bytes.find("\r\n", pos);
    std::string entry = bytes.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    pos = next == std::string::npos ? bytes.size() : next;
    size_t tab = entry.find('\t');
    texts.push_back(tab == 23 ? entry.substr(24) : "<no stamp>");
  }
  return texts;
}

size_t CountOf(const std::vector<std::string>& texts, const std::string& line) {
  size_t n = 0;
  for (const std::string& text : texts) n += text == line ? 1 : 0;
  return n;
}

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

  const std::string log = ReadFileBytes(dir.path() / "quorvane.exe.log");
  EXPECT_EQ(log.substr(0, 2), "\r\n");
  EXPECT_NE(log.back(), '\n');
  const std::vector<std::string> texts = LogTexts(log);
  const std::vector<std::string> start = {
      "vvvvvvvvvvvvvvvv Log Start(WM_CREATE) vvvvvvvvvvvvvvvv",
      "[WM_CREATE] RefreshMapperConfigs(false)",
      "[RefreshMapperConfigs(bool)] Start",
      "[RefreshMapperConfigs(bool)] <Release>",
      "[RefreshMapperConfigs(bool)] GetFileAttributesEx(szConfigPath, GetFileExInfoStandard, &fileAttrData)",
      "[RefreshMapperConfigs(bool)] <Allocation>",
      "[IniLoad(void)] CIniIO iniIO(szConfigPath, true)",
      "[IniLoad(void)] iniIO.Read([&version](LPCTSTR section, LPCTSTR key, LPCTSTR value) Start",
  };
  const std::vector<std::string> end = {
      "[WM_DESTROY] Start",
      "[WM_DESTROY] KillTimer(NULL, timerId)",
      "[WM_DESTROY] RefreshMapperConfigs(true)",
      "[RefreshMapperConfigs(bool)] Start",
      "[RefreshMapperConfigs(bool)] <Release>",
      "[RefreshMapperConfigs(bool)] End with releaseOnly",
      "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^",
  };
  ASSERT_GE(texts.size(), start.size() + end.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + start.size()), start);
  EXPECT_EQ(std::vector<std::string>(texts.end() - end.size(), texts.end()), end);
  // The creation steps after the load, in order, exactly once.
  const std::vector<std::string> created = {"[WM_CREATE] RefreshJoyDevices(false)",
                                            "[WM_CREATE] SetTimer(NULL, NULL, 1, Timer)", "[WM_CREATE] End"};
  size_t at = 0;
  for (const std::string& text : texts) {
    if (at < created.size() && text == created[at]) ++at;
  }
  EXPECT_EQ(at, created.size());
  for (const std::string& line : created) EXPECT_EQ(CountOf(texts, line), 1u) << line;
  // One whole save for each of the three choices in the menu (the dialog may add its own).
  EXPECT_GE(CountOf(texts, "[IniSave(void)] Start"), 3u);
  for (const std::string& text : texts) {
    EXPECT_NE(text, "<no line break>");
    EXPECT_NE(text, "<no stamp>");
  }
}

}  // namespace

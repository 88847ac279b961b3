// Drives the real quorvane.exe from outside, through its hidden window only:
// the tray menu, the configuration dialog and Exit. The program runs from a
// temporary folder holding a prepared configuration file and an empty log.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "program_driver.h"
#include "support/temp_dir.h"

namespace {

// A shown popup menu: Wine and Windows both use the class "#32768".
HWND FindShownMenu() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// One configuration section with its joystick, the key of button 1, gaps of
// 25 and some mouse-move values.
std::string Section(const std::string& name, int joypadId, int buttonOneVk) {
  std::map<std::string, std::string> changes = {{"joypadId", std::to_string(joypadId)},
                                                {"B1  vk", std::to_string(buttonOneVk)},
                                                {"deltaValueAxis", "10"},
                                                {"deltaRateAxis", "20"},
                                                {"deltaValue", "30"},
                                                {"memo", name + " memo"}};
  for (const char* gap : {"X   gap", "Y   gap", "Z   gap", "R   gap"}) changes[gap] = "25";
  return IniSection(name, changes);
}

std::string ConfigFile(int selected) { return IniFile(selected, {Section("Racing", 0, 32), Section("Flight", 1, 13)}); }

// The trace the program must write, built from the file it reads and the
// steps the test takes, so that the log is checked line by line.
using Lines = std::vector<std::string>;

void Append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// The load callback's lines for every line of `file`.
Lines LoadLines(const std::string& file) {
  const std::string p = "[IniLoad(void)] [&version](LPCTSTR section, LPCTSTR key, LPCTSTR value)";
  Lines lines;
  bool inSection = false;
  size_t pos = 0;
  while (pos < file.size()) {
    size_t end = file.find("\r\n", pos);
    const std::string line = file.substr(pos, end - pos);
    pos = end + 2;
    lines.push_back(p + " Start");
    if (line[0] == '[') {
      inSection = true;
      Append(lines, {p + " if (section)", p + " if (section) if (!key) Start", p + " if (section) if (!key) End"});
    } else if (!inSection) {
      lines.push_back(p + " if (!section && key)");
    } else {
      Append(lines, {p + " if (section)", p + " if (section) if (!key) else Start", p + " if (section) if (!key) else End"});
    }
    lines.push_back(p + " End");
  }
  return lines;
}

// IniSave's lines for `count` configurations.
Lines SaveLines(int count) {
  const std::string p = "[IniSave(void)] ";
  Lines lines = {p + "Start", p + "CIniIO iniIO(szConfigPath, false)",
                 p + "iniIO.WriteValue(LPCTSTR section, LPCTSTR key, LPCTSTR value)",
                 p + "for i => " + std::to_string(count) + " Start"};
  for (int i = 0; i < count; ++i) {
    Append(lines, {p + "for i = " + std::to_string(i), p + "for auto &mapperConfig = mapperConfigList[i]",
                   p + "iniIO.WriteSection(LPCTSTR section)", p + "for mappingId => 28 Start"});
    for (int m = 0; m < 28; ++m) Append(lines, {p + "for mappingId = " + std::to_string(m), p + "iniIO.WriteValue(LPCTSTR key, LPCTSTR value)"});
    Append(lines, {p + "for mappingId => 28 End", p + "for gapId => 4 Start"});
    for (int g = 0; g < 4; ++g) Append(lines, {p + "for gapId = " + std::to_string(g), p + "iniIO.WriteValue(LPCTSTR key, LPCTSTR value)"});
    Append(lines, {p + "for gapId => 4 End", p + "for delta =>  Start", p + "for delta =>  End"});
  }
  lines.push_back(p + "for i => " + std::to_string(count) + " End");
  return lines;
}

// A reload of `file`; `keepsSelection` when the count is unchanged, which
// restores the selection held before and saves.
Lines ReloadLines(const std::string& file, bool keepsSelection, int count) {
  const std::string r = "[RefreshMapperConfigs(bool)] ";
  const std::string read = "[IniLoad(void)] iniIO.Read([&version](LPCTSTR section, LPCTSTR key, LPCTSTR value)";
  Lines lines = {r + "Start", r + "<Release>",
                 r + "GetFileAttributesEx(szConfigPath, GetFileExInfoStandard, &fileAttrData)", r + "<Allocation>",
                 "[IniLoad(void)] CIniIO iniIO(szConfigPath, true)", read + " Start"};
  Append(lines, LoadLines(file));
  Append(lines, {read + " End", "[IniLoad(void)] ChangeMapperConfigListIndex(mapperConfigListIndex)",
                 r + "if (beforeCount == mapperConfigList.size())"});
  if (keepsSelection) {
    lines.push_back(r + "mapperConfigListIndex = beforeIndex");
    Append(lines, SaveLines(count));
  }
  lines.push_back(r + "End");
  return lines;
}

// Compares the log's entries with the model, from `at` on; a block that the
// dialog repeats (one save per command it handles) may stand there once or
// more. Reports the first entry that differs.
class LogReader {
 public:
  explicit LogReader(const Lines& texts) : texts_(texts) {}
  bool Take(const Lines& block) {
    if (!Matches(block)) {
      size_t i = 0;
      while (i < block.size() && at_ + i < texts_.size() && texts_[at_ + i] == block[i]) ++i;
      ADD_FAILURE() << "log entry " << at_ + i << " is \""
                    << (at_ + i < texts_.size() ? texts_[at_ + i] : std::string("<end>")) << "\"; expected \""
                    << (i < block.size() ? block[i] : std::string("<nothing>")) << "\"";
      return false;
    }
    at_ += block.size();
    return true;
  }
  bool TakeRepeated(const Lines& block) {
    if (!Take(block)) return false;
    while (Matches(block)) at_ += block.size();
    return true;
  }
  bool AtEnd() const { return at_ == texts_.size(); }

 private:
  bool Matches(const Lines& block) const {
    if (texts_.size() - at_ < block.size()) return false;
    return std::equal(block.begin(), block.end(), texts_.begin() + static_cast<std::ptrdiff_t>(at_));
  }
  const Lines& texts_;
  size_t at_ = 0;
};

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
  const Lines texts = LogTexts(log);
  // Start: the file's own selection is loaded and not saved back.
  LogReader reader(texts);
  Lines start = {"vvvvvvvvvvvvvvvv Log Start(WM_CREATE) vvvvvvvvvvvvvvvv", "[WM_CREATE] RefreshMapperConfigs(false)"};
  Append(start, ReloadLines(ConfigFile(0), false, 2));
  Append(start, {"[WM_CREATE] RefreshJoyDevices(false)", "[WM_CREATE] SetTimer(NULL, NULL, 1, Timer)", "[WM_CREATE] End"});
  ASSERT_TRUE(reader.Take(start));
  // The three choices in the menu: one whole save each. With no joystick
  // the timer writes nothing.
  for (int choice = 0; choice < 3; ++choice) ASSERT_TRUE(reader.Take(SaveLines(2))) << "menu choice " << choice;
  // Each opening of the dialog reloads the file, keeps the selection and
  // saves; then every command the dialog handles (its own selection step,
  // the notifications Wine sends, Esc) saves once more.
  for (int opening = 0; opening < 2; ++opening) {
    ASSERT_TRUE(reader.Take(ReloadLines(ConfigFile(0), true, 2))) << "dialog opening " << opening;
    ASSERT_TRUE(reader.TakeRepeated(SaveLines(2))) << "dialog opening " << opening;
  }
  // The About box traces nothing; Exit stops everything in reverse.
  ASSERT_TRUE(reader.Take({"[WM_DESTROY] Start", "[WM_DESTROY] KillTimer(NULL, timerId)",
                           "[WM_DESTROY] RefreshMapperConfigs(true)", "[RefreshMapperConfigs(bool)] Start",
                           "[RefreshMapperConfigs(bool)] <Release>", "[RefreshMapperConfigs(bool)] End with releaseOnly",
                           "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^"}));
  EXPECT_TRUE(reader.AtEnd()) << "entries after the end banner";
}

// The same text as UTF-16 LE with its byte order mark, as Notepad saves it
// when asked for "Unicode".
std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

// Ends the program through Exit and waits for it, ready for another Start.
void ExitAndWait(PROCESS_INFORMATION& process, HWND window) {
  PostMessageW(window, WM_COMMAND, 105, 0);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  process = PROCESS_INFORMATION{};
}

std::vector<std::string> OtherFiles(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "quorvane.exe" && name != "quorvane.exe.ini" && name != "quorvane.exe.log") names.push_back(name);
  }
  return names;
}

TEST_F(ShellEndToEnd, AByteOrderMarkKeepsEveryMappingThroughAMenuChoice) {
  WriteFileBytes(Ini(), "\xEF\xBB\xBF" + ConfigFile(0));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu('2'));
  EXPECT_EQ(IniBytes(), ConfigFile(1));
  EXPECT_TRUE(OtherFiles(dir.path()).empty());
}

// The first save that replaces a file the program could not read whole
// keeps its bytes as "quorvane.exe.ini.bak" first; the log says so.
TEST_F(ShellEndToEnd, AFileNotReadWholeIsKeptAsBakBeforeTheFirstSave) {
  std::string unreadable = ConfigFile(0);
  unreadable.insert(unreadable.find("[Flight]"), "memo=\xC3(\r\n");
  const struct {
    const char* what;
    std::string bytes;
    char menuKey;  // 0: the start itself saves (the list it read is empty)
    std::string after;
  } cases[] = {
      {"UTF-16", Utf16Le(ConfigFile(0)), 0, IniFile(-1, {})},
      {"an unreadable line", unreadable, '2', ConfigFile(1)},
  };
  const auto bak = dir.path() / "quorvane.exe.ini.bak";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Ini(), c.bytes);
    WriteFileBytes(Log(), "");
    std::filesystem::remove(bak);
    ASSERT_NO_FATAL_FAILURE(Start());
    if (c.menuKey != 0) {
      EXPECT_FALSE(std::filesystem::exists(bak)) << "copied before any save";
      ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu(c.menuKey));
    }
    EXPECT_EQ(IniBytes(), c.after);
    ASSERT_TRUE(std::filesystem::exists(bak));
    EXPECT_EQ(ReadFileBytes(bak), c.bytes);
    EXPECT_NE(ReadFileBytes(Log()).find("its bytes are kept in"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ExitAndWait(process, window));
    EXPECT_EQ(ReadFileBytes(bak), c.bytes);
  }
}

TEST_F(ShellEndToEnd, AHiddenFileStaysHiddenAfterASave) {
  const std::wstring ini = Ini().wstring();
  ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu('2'));
  EXPECT_EQ(IniBytes(), ConfigFile(1));
  EXPECT_NE(GetFileAttributesW(ini.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_TRUE(OtherFiles(dir.path()).empty());
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The program is killed again and again while the dialog saves a large
// file: what is left is the old file or the new one, whole, and at most the
// one temporary file, which the next save replaces. ReplaceFileW is two
// steps, under Wine as on Windows (the old file goes, then the new one is
// moved in): a kill between them leaves the whole new file under the
// temporary name only, and the next start puts it in place.
TEST_F(ShellEndToEnd, KillsDuringSavesLeaveAWholeFileAndAtMostOneTemporaryFile) {
  std::filesystem::remove(Log());
  std::vector<std::string> sections;
  for (int i = 0; i < 1000; ++i) sections.push_back(Section("Config " + std::to_string(i), i % 16, 32 + i % 50));
  const std::string files[2] = {IniFile(0, sections), IniFile(1, sections)};
  auto whole = [&](const std::string& bytes) { return bytes == files[0] || bytes == files[1]; };
  WriteFileBytes(Ini(), files[0]);
  const auto temporary = dir.path() / "quorvane.exe.ini.tmp";
  int cut = 0;
  int betweenTheSteps = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Start());
    // What the kill left is in place again before anything else happens.
    ASSERT_TRUE(whole(IniBytes())) << IniBytes().size() << " bytes after the start";
    ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
    HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, 1000);
    // Each choice in the list saves the whole file with its selection.
    for (int i = 0; i < 400; ++i) {
      PostMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(1 + i % 2), 0);
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1000, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    Sleep(150 + 90 * static_cast<DWORD>(round));
    ASSERT_TRUE(TerminateProcess(process.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    process = PROCESS_INFORMATION{};

    const std::vector<std::string> others = OtherFiles(dir.path());
    ASSERT_LE(others.size(), 1u);
    if (!others.empty()) {
      EXPECT_EQ(others[0], "quorvane.exe.ini.tmp");
      ++cut;
    }
    if (std::filesystem::exists(Ini())) {
      ASSERT_TRUE(whole(IniBytes())) << IniBytes().size() << " bytes";
    } else {
      ASSERT_TRUE(whole(ReadFileBytes(temporary))) << "the file is gone and its replacement is not whole";
      ++betweenTheSteps;
    }
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(whole(IniBytes()));
  std::printf("kills inside a save: %d of 8, %d of them between ReplaceFileW's two steps\n", cut, betweenTheSteps);
}

// Explorer restarted: the new taskbar has none of the old icons and sends
// "TaskbarCreated" to every top-level window.
TEST_F(ShellEndToEnd, TaskbarCreatedBringsTheIconBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  NOTIFYICONDATAW probe{};
  probe.cbSize = sizeof probe;
  probe.hWnd = window;
  probe.uID = 0;
  // A modify that changes nothing tells whether the tray has the icon.
  ASSERT_TRUE(WaitFor([&] { return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE; }));
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &probe));
  ASSERT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &probe));
  SendBounded(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe));
  // The icon still opens the dialog and the menu as before.
  ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu('2'));
  EXPECT_EQ(IniBytes(), ConfigFile(1));
}

// A close request from outside while the dialog is open: the dialog ends
// without saving, the program stops, and the file is as it was.
TEST_F(ShellEndToEnd, ACloseRequestWhileTheDialogIsOpenLeavesTheFile) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
  HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
  ASSERT_NE(dialog, nullptr);
  Sync(dialog);
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
  EXPECT_EQ(IniBytes(), ConfigFile(0));
  const Lines texts = LogTexts(ReadFileBytes(Log()));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^");
}

}  // namespace

// Drives the real quorvane.exe from outside, through its hidden window only:
// the tray menu, the configuration dialog and Exit. The program runs from a
// temporary folder holding a prepared configuration file and an empty log.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "program_driver.h"
#include "resource_ids.h"
#include "support/expected_ini.h"
#include "support/shell_trace_model.h"
#include "support/temp_dir.h"

namespace {

using shell_trace::ConfigFile;

class ShellEndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteFileBytes(Ini(), ConfigFile(0));
    WriteFileBytes(Log(), "");
  }

  void ChooseFromTrayMenu(BYTE accessKey) { ChooseFromTheTrayMenu(window, accessKey); }

  std::string IniBytes() { return ReadFileBytes(Ini()); }

  // A left click opens the Config dialog, which is then cancelled.
  void OpenAndCancelDialog() {
    ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
    HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
    ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
    ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the Config dialog did not close";
    Sync(window);
  }

  // Ends the program as a kill does: at once, without its stop sequence.
  void KillProgram() {
    ASSERT_TRUE(TerminateProcess(process.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    process = PROCESS_INFORMATION{};
  }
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

// A configuration added by hand while the program runs is in the tray
// menu the next time it opens (its access key chooses it), and in the file
// after that choice.
TEST_F(ShellEndToEnd, AHandEditIsInTheNextTrayMenuAndInTheFileAfterAChoice) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string diving = Section("Diving", 2, 65);
  std::string edited = ConfigFile(0) + diving;
  WriteFileBytes(Ini(), edited);
  ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu('3'));
  edited.replace(edited.find("selected=0"), 10, "selected=2");
  EXPECT_EQ(IniBytes(), edited);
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

// The start leaves a file the program could not read whole as it is; the
// first save that replaces it keeps its bytes as "quorvane.exe.ini.bak"
// first; the log says so.
TEST_F(ShellEndToEnd, AFileNotReadWholeIsKeptAsBakBeforeTheFirstSave) {
  // Each of these lines inside the first section is more than the list holds.
  auto withLine = [](const std::string& line) {
    std::string bytes = ConfigFile(0);
    return bytes.insert(bytes.find("[Flight]"), line + "\r\n");
  };
  // The first section under a name of `length` characters.
  auto named = [](std::string bytes, size_t length) {
    return bytes.replace(bytes.find("[Racing]"), 8, "[" + std::string(length, 'n') + "]");
  };
  const struct {
    const char* what;
    std::string bytes;
    char menuKey;  // 0: nothing to choose (the list it read is empty)
    std::string after;
  } cases[] = {
      {"UTF-16", Utf16Le(ConfigFile(0)), 0, Utf16Le(ConfigFile(0))},
      {"an unreadable line", withLine("memo=\xC3("), '2', ConfigFile(1)},
      {"a comment line", withLine("; the left pad"), '2', ConfigFile(1)},
      {"a key the format does not know", withLine("colour=red"), '2', ConfigFile(1)},
      // Texts longer than the record holds: the save writes them cut.
      {"a 330-character name", named(ConfigFile(0), 330), '2', named(ConfigFile(1), 64)},
      {"a 300-character memo", withLine("memo=" + std::string(300, 'm')), '2', [] {
         std::string bytes = ConfigFile(1);
         return bytes.replace(bytes.find("memo=Racing memo"), 16, "memo=" + std::string(256, 'm'));
       }()},
  };
  const auto bak = dir.path() / "quorvane.exe.ini.bak";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(Ini(), c.bytes);
    WriteFileBytes(Log(), "");
    std::filesystem::remove(bak);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The window answers messages sent to it while its creation still waits
    // on the tray, before the start's own save: the end of the creation is
    // what the log shows last.
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(Log()).find("[WM_CREATE] End") != std::string::npos; }));
    EXPECT_FALSE(std::filesystem::exists(bak)) << "copied before any save";
    EXPECT_EQ(IniBytes(), c.bytes) << "rewritten at start";
    if (c.menuKey == 0) {
      ASSERT_NO_FATAL_FAILURE(ExitAndWait(process, window));
      EXPECT_EQ(IniBytes(), c.bytes);
      EXPECT_FALSE(std::filesystem::exists(bak));
      continue;
    }
    // The dialog reads the file again and saves at each of its commands,
    // but with nothing changed writes nothing.
    ASSERT_NO_FATAL_FAILURE(OpenAndCancelDialog());
    EXPECT_EQ(IniBytes(), c.bytes) << "rewritten by the dialog";
    EXPECT_FALSE(std::filesystem::exists(bak)) << "copied by the dialog";
    ASSERT_NO_FATAL_FAILURE(ChooseFromTrayMenu(c.menuKey));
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
// file: what is left is the old file or the new one, whole, and at most one
// file beside it: the temporary one, possibly cut short, or the complete
// one, which is whole. ReplaceFileW is two steps, under Wine as on Windows
// (the old file goes, then the new one is moved in): a kill between them
// leaves the whole new file under its complete name only, and the next
// start puts it in place.
TEST_F(ShellEndToEnd, KillsDuringSavesLeaveAWholeFileAndAtMostOneTemporaryFile) {
  std::filesystem::remove(Log());
  std::vector<std::string> sections;
  for (int i = 0; i < 1000; ++i) sections.push_back(Section("Config " + std::to_string(i), i % 16, 32 + i % 50));
  const std::string files[2] = {IniFile(0, sections), IniFile(1, sections)};
  auto whole = [&](const std::string& bytes) { return bytes == files[0] || bytes == files[1]; };
  WriteFileBytes(Ini(), files[0]);
  const auto complete = dir.path() / "quorvane.exe.ini.new";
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
    HWND list = GetDlgItem(dialog, kMapperListId);
    // Each choice in the list saves the whole file with its selection.
    for (int i = 0; i < 400; ++i) {
      PostMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(1 + i % 2), 0);
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kMapperListId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    // The saves have begun once the second choice is in the file, however
    // slowly the program got going; the kill falls at a different moment
    // of the saves after that each round.
    ASSERT_TRUE(WaitFor([&] { return IniBytes() == files[1]; })) << "the choices were not saved";
    Sleep(150 + 90 * static_cast<DWORD>(round));
    ASSERT_NO_FATAL_FAILURE(KillProgram());

    std::vector<std::string> others = OtherFiles(dir.path());
    // Wine's ReplaceFileW first moves the old file to a temporary file of
    // its own in the folder ("rf" and a number, ".tmp"), which a kill
    // inside it leaves behind; Windows makes none. It holds the old file or
    // nothing, and is not ours to take.
    others.erase(std::remove_if(others.begin(), others.end(),
                                [](const std::string& name) {
                                  return name.size() > 6 && name.compare(0, 2, "rf") == 0 &&
                                         name.compare(name.size() - 4, 4, ".tmp") == 0;
                                }),
                 others.end());
    std::string names;
    for (const std::string& name : others) names += " " + name;
    ASSERT_LE(others.size(), 1u) << "beside the file:" << names;
    if (!others.empty()) {
      EXPECT_TRUE(others[0] == "quorvane.exe.ini.tmp" || others[0] == "quorvane.exe.ini.new") << others[0];
      if (others[0] == "quorvane.exe.ini.new") {
        EXPECT_TRUE(whole(ReadFileBytes(complete)));
      }
      ++cut;
    }
    if (std::filesystem::exists(Ini())) {
      ASSERT_TRUE(whole(IniBytes())) << IniBytes().size() << " bytes";
    } else {
      ASSERT_TRUE(whole(ReadFileBytes(complete))) << "the file is gone and its replacement is not whole";
      ++betweenTheSteps;
    }
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(whole(IniBytes()));
  std::printf("kills inside a save: %d of 8, %d of them between ReplaceFileW's two steps\n", cut, betweenTheSteps);
}

// Delete goes through the full save only: killed at any moment after the
// confirmation, the program leaves the file with the section or without
// it, whole, never a file cut short in between.
TEST_F(ShellEndToEnd, KillsDuringDeleteLeaveTheOldOrTheNewFileWhole) {
  std::filesystem::remove(Log());
  std::vector<std::string> sections;
  for (int i = 0; i < 1000; ++i) sections.push_back(Section("Config " + std::to_string(i), i % 16, 32 + i % 50));
  WriteFileBytes(Ini(), IniFile(0, sections));
  int deleted = 0;
  int inside = 0;  // kills that left a replacement behind
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
    HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
    ASSERT_NE(dialog, nullptr);
    // The first configuration is chosen and saved as such before the Delete.
    const std::string before = IniFile(0, sections);
    ASSERT_TRUE(WaitFor([&] { return IniBytes() == before; }));
    std::vector<std::string> remaining(sections.begin() + 1, sections.end());
    const std::string after = IniFile(-1, remaining);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kMapperDeleteId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kMapperDeleteId)));
    HWND box = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Quorvane"); });
    ASSERT_NE(box, nullptr) << "no Delete? box";
    // The kills land from the start of the save on: once its temporary
    // file is there, 5 ms later each round.
    const std::wstring temporary = Ini().wstring() + L".tmp";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    for (const DWORD start = GetTickCount(); GetTickCount() - start < kWaitMs; Sleep(1)) {
      if (GetFileAttributesW(temporary.c_str()) != INVALID_FILE_ATTRIBUTES) break;
    }
    Sleep(5 * static_cast<DWORD>(round));
    ASSERT_NO_FATAL_FAILURE(KillProgram());
    if (!OtherFiles(dir.path()).empty()) ++inside;

    // What the next start finds: the old file or the new one, whole.
    Win32FileOps()->FinishReplacement(Ini().u16string().c_str());
    const std::string left = IniBytes();
    ASSERT_TRUE(left == before || left == after) << left.size() << " bytes, not " << before.size() << " or "
                                                 << after.size();
    if (left == after) {
      ++deleted;
      sections = remaining;
    }
    WriteFileBytes(Ini(), IniFile(0, sections));
  }
  std::printf("kills after the Delete's save: %d of 8, inside it: %d\n", deleted, inside);
}

// One program per file: a second start exits 0 and the first one opens its
// dialog; once the first is killed, a start runs again.
TEST_F(ShellEndToEnd, ASecondStartOpensTheFirstOnesDialogAndExits) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const PROCESS_INFORMATION first = process;
  EXPECT_EQ(SecondStartExitCode(), 0u) << "the second start did not exit with 0";
  HWND dialog = WaitFor([&] { return FindProgramWindow(first.dwProcessId, L"#32770", L"Config"); });
  EXPECT_NE(dialog, nullptr) << "the first program did not open its dialog";

  ASSERT_NO_FATAL_FAILURE(KillProgram());
  ASSERT_NO_FATAL_FAILURE(Start());
  // It holds the file now: another start hands it the request for the dialog.
  EXPECT_EQ(SecondStartExitCode(), 0u) << "the start after the new one did not exit with 0";
  EXPECT_NE(WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); }), nullptr)
      << "the new first program did not open its dialog for another start";
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the new start stopped";
}

// A temporary file left by a save cut short, beside a configuration file
// the user deleted, is never loaded as the configurations.
TEST_F(ShellEndToEnd, APartialTemporaryFileIsNotLoaded) {
  const std::string whole = ConfigFile(0);
  std::filesystem::remove(Ini());
  WriteFileBytes(dir.path() / "quorvane.exe.ini.tmp", whole.substr(0, whole.size() / 2));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(Log()).find("[WM_CREATE] End") != std::string::npos; }));
  EXPECT_FALSE(std::filesystem::exists(Ini()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "quorvane.exe.ini.tmp"));
  EXPECT_EQ(ReadFileBytes(Log()).find("[IniLoad(void)] CIniIO iniIO(szConfigPath, true)"), std::string::npos);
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

namespace {

// A folder so deep that the configuration file's path would not fit: the
// program says so in a message box and ends with 1, instead of running
// without a file.
TEST_F(ShellEndToEnd, APathTooLongIsRefusedWithAMessageBox) {
  // The program's own path stays below MAX_PATH (257 characters), so it
  // starts; with ".ini" it no longer fits into 261 with the terminator.
  std::filesystem::path deep = dir.path();
  const size_t folderLength = 257 - std::wstring(L"\\quorvane.exe").size();
  while (deep.wstring().size() + 41 < folderLength) deep /= std::wstring(40, L'd');
  deep /= std::wstring(folderLength - deep.wstring().size() - 1, L'e');
  ASSERT_EQ(deep.wstring().size(), folderLength);
  std::filesystem::create_directories(deep);
  const std::filesystem::path program = deep / "quorvane.exe";
  std::filesystem::copy_file(exe, program);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  ASSERT_TRUE(CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             deep.wstring().c_str(), &startup, &process));
  HWND box = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Quorvane"); });
  ASSERT_NE(box, nullptr) << "no message box";
  wchar_t text[512] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 512);
  EXPECT_NE(std::wstring(text).find(L"would be longer than 260 characters"), std::wstring::npos);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  ASSERT_EQ(WaitForExitCode(process), 1u) << "the program did not exit with 1";
  // Nothing was made beside it: no file, no log.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), std::filesystem::directory_iterator()), 1);
}

}  // namespace

// The real quorvane.exe under Wine runs no timer while nothing can give it
// work, a joystick plugged in afterwards works from its first press, and
// the 1 ms ticks reach the engine in every message loop of the program.
// The joystick is the stand-in winmm.dll's (Wine offers none here); the
// timers are seen through Wine's relay trace of the program's SetTimer and
// KillTimer calls. polling_e2e.sh runs these tests with the trace going to
// the file QV_RELAY_TRACE names and the stand-in allowed in.
#include <windows.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "program_driver.h"


namespace {

const wchar_t kRelayKey[] = L"Software\\Wine\\Debug";

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// One configuration on joystick 0, in force: button 1 is F24, U- F23 and
// V+ F22.
std::string PadConfig() {
  return "version=11\r\nselected=0\r\n[Pad]\r\njoypadId=0\r\nextendedKey=0\r\nalwaysValid=0\r\nswapKey=-1\r\n"
         "B1  vk=135\r\nU-  vk=134\r\nV+  vk=133\r\n";
}

// The program's timers that are running, as the relay trace's calls and
// returns tell them: user32's thread timers by window and identifier, and
// the tick thread's waitable timer by its handle (under the window ~0),
// with their periods.
using Timers = std::map<std::pair<unsigned long, unsigned long>, unsigned long>;
constexpr unsigned long kWaitableTimer = ~0ul;

// The arguments of a relayed call of `function` (any DLL) on `line`, or null.
const char* CallOf(const std::string& line, const char* function) {
  const size_t call = line.find("Call ");
  if (call == std::string::npos) return nullptr;
  const size_t name = line.find(std::string(".") + function + "(", call);
  return name == std::string::npos ? nullptr : line.c_str() + name + std::strlen(function) + 2;
}

Timers RunningTimers(const std::string& trace, int& started) {
  Timers timers;
  started = 0;
  unsigned long window = 0, id = 0, period = 0, due = 0;
  bool setting = false;
  size_t at = 0;
  while (at < trace.size()) {
    size_t end = trace.find('\n', at);
    if (end == std::string::npos) break;  // a line still being written
    const std::string line = trace.substr(at, end - at);
    at = end + 1;
    const char* args = nullptr;
    if ((args = CallOf(line, "SetTimer")) != nullptr && std::sscanf(args, "%lx,%lx,%lx", &window, &id, &period) == 3) {
      setting = true;
      continue;
    }
    size_t ret = line.find("Ret  user32.SetTimer() retval=");
    unsigned long value = 0;
    if (ret != std::string::npos && setting &&
        std::sscanf(line.c_str() + ret, "Ret  user32.SetTimer() retval=%lx", &value) == 1) {
      setting = false;
      if (value == 0) continue;
      timers[{window, window == 0 ? value : id}] = period;
      ++started;
      continue;
    }
    if ((args = CallOf(line, "KillTimer")) != nullptr && std::sscanf(args, "%lx,%lx", &window, &id) == 2) {
      timers.erase({window, id});
      continue;
    }
    if ((args = CallOf(line, "SetWaitableTimer")) != nullptr &&
        std::sscanf(args, "%lx,%lx,%lx", &id, &due, &period) == 3) {
      timers[{kWaitableTimer, id}] = period;
      ++started;
      continue;
    }
    if ((args = CallOf(line, "CancelWaitableTimer")) != nullptr && std::sscanf(args, "%lx", &id) == 1) {
      timers.erase({kWaitableTimer, id});
    }
  }
  return timers;
}

class PollingEndToEnd : public ProgramTest {
 protected:
  void SetUp() override {
    const char* relayTrace = std::getenv("QV_RELAY_TRACE");
    if (!UnderWine() || relayTrace == nullptr) GTEST_SKIP() << "run by polling_e2e.sh under Wine";
    tracePath = WinePath(relayTrace);
    ProgramTest::SetUp();
    ASSERT_TRUE(pad.Install(dir.path())) << "the stand-in winmm.dll";
    // Only the program's own calls of the two, so the trace stays small.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRelayKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &relayKey,
                              nullptr),
              ERROR_SUCCESS);
    SetRelayList(L"RelayInclude", L"user32.SetTimer;user32.KillTimer;SetWaitableTimer;CancelWaitableTimer");
    SetRelayList(L"RelayFromInclude", L"quorvane.exe");
    WriteFileBytes(Ini(), PadConfig());
    WriteFileBytes(Log(), "");
  }

  void TearDown() override {
    ProgramTest::TearDown();
    if (relayKey != nullptr) {
      RegDeleteValueW(relayKey, L"RelayInclude");
      RegDeleteValueW(relayKey, L"RelayFromInclude");
      RegCloseKey(relayKey);
    }
  }

  void SetRelayList(const wchar_t* name, const wchar_t* list) {
    const DWORD bytes = static_cast<DWORD>((wcslen(list) + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetValueExW(relayKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(list), bytes), ERROR_SUCCESS);
  }

  // Starts the program with the relay trace on; the trace goes to the
  // standard error it inherits, the file of QV_RELAY_TRACE.
  void StartTraced() {
    traceStart = ReadFileBytes(tracePath).size();
    std::wstring environment;
    for (const wchar_t* entry = GetEnvironmentStringsW(); *entry != 0; entry += wcslen(entry) + 1) {
      if (_wcsnicmp(entry, L"WINEDEBUG=", 10) == 0) continue;
      environment += entry;
      environment += L'\0';
    }
    environment += L"WINEDEBUG=+relay";
    environment += L'\0';
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    ASSERT_TRUE(CreateProcessW(exe.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_UNICODE_ENVIRONMENT, environment.data(), dir.path().wstring().c_str(), &startup,
                               &process));
    window = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"QUORVANE"); });
    ASSERT_NE(window, nullptr) << "no main window of class QUORVANE";
    ASSERT_TRUE(WaitFor([&] { return LogHas("[WM_CREATE] End"); }));
    Sync(window);
    ASSERT_NE(ReadFileBytes(tracePath).find("Call window proc", traceStart), std::string::npos)
        << "no relay trace of the program";
  }

  bool LogHas(const std::string& text) { return ReadFileBytes(Log()).find(text) != std::string::npos; }
  size_t LogCount(const std::string& text) {
    const std::string log = ReadFileBytes(Log());
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  Timers Running(int& started) { return RunningTimers(ReadFileBytes(tracePath).substr(traceStart), started); }

  // Tells the program that the set of devices changed, and waits for its
  // rebuild (its `n`th).
  void DeviceChange(size_t n) {
    ASSERT_TRUE(PostMessageW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0));
    ASSERT_TRUE(WaitFor([&] { return LogCount("[WM_DEVICECHANGE] RefreshJoyDevices()") >= n; }))
        << "no rebuild of the joystick table";
    Sync(window);
  }

  StandInPad pad;
  HKEY relayKey = nullptr;
  std::filesystem::path tracePath;
  size_t traceStart = 0;
};

bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }
bool F24Down() { return KeyDown(VK_F24); }

TEST_F(PollingEndToEnd, TheTimerRunsOnlyWithAJoystickThereOrTheDialogOpenAndTheFirstPressArrives) {
  ASSERT_NO_FATAL_FAILURE(StartTraced());
  // The About box, asked for by a posted message, opens only after every
  // message the program posted itself at its start has been handled: a
  // timer started by any of them is in the trace by then.
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 104, 0));
  HWND about = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"About Quorvane"); });
  ASSERT_NE(about, nullptr) << "the About box did not open";
  ASSERT_TRUE(PostMessageW(about, WM_COMMAND, IDCANCEL, 0));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); })) << "the About box did not close";
  Sync(window);
  int started = 0;
  EXPECT_TRUE(Running(started).empty()) << "a timer runs with no joystick there";
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(LogHas("DOWN"));

  pad->plugged = 1;
  ASSERT_NO_FATAL_FAILURE(DeviceChange(1));
  Timers timers = Running(started);
  ASSERT_EQ(timers.size(), 1u) << "the polling timer, and nothing else (the device-change timer has ended)";
  EXPECT_EQ(timers.begin()->first.first, kWaitableTimer) << "the tick thread's waitable timer";
  EXPECT_EQ(timers.begin()->second, 1u) << "of 1 ms";

  EXPECT_FALSE(F24Down());
  pad->buttons = 1;
  EXPECT_TRUE(WaitFor(F24Down)) << "the first press did not arrive";
  EXPECT_TRUE(WaitFor([&] { return LogHas("[0],DOWN B1  "); }));
  pad->buttons = 0;
  EXPECT_TRUE(WaitFor([] { return !F24Down(); }));

  pad->plugged = 0;
  ASSERT_NO_FATAL_FAILURE(DeviceChange(2));
  EXPECT_TRUE(Running(started).empty()) << "the timer runs on after the joystick went";

  // The dialog's Test box is written on every tick, joystick or not.
  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
  HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
  ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
  timers = Running(started);
  ASSERT_EQ(timers.size(), 1u) << "no timer while the dialog is open";
  EXPECT_EQ(timers.begin()->first.first, kWaitableTimer);
  EXPECT_EQ(timers.begin()->second, 1u);
  ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  Sync(window);
  EXPECT_TRUE(Running(started).empty()) << "the timer runs on after the dialog";

  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
}

// A device change while button 1 holds F24 (another device plugged in, as
// far as the program can tell): the joystick is the one it was, so F24
// stays down through the rebuild, and goes up once, when button 1 lets go.
TEST_F(PollingEndToEnd, AKeyHeldThroughADeviceChangeStaysDownUntilLetGo) {
  pad->plugged = 1;
  ASSERT_NO_FATAL_FAILURE(Start());
  pad->buttons = 1;
  ASSERT_TRUE(WaitFor(F24Down)) << "button 1 did not press F24";
  ASSERT_NO_FATAL_FAILURE(DeviceChange(1));
  EXPECT_TRUE(F24Down()) << "F24 went up at the rebuild";
  EXPECT_EQ(LogCount("[0],  UP B1  "), 0u) << "the rebuild let go of F24";
  pad->buttons = 0;
  EXPECT_TRUE(WaitFor([] { return !F24Down(); })) << "F24 stayed down after button 1 let go";
  ASSERT_TRUE(WaitFor([&] { return LogHas("[0],  UP B1  "); }));
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
  const std::string log = ReadFileBytes(Log());
  EXPECT_EQ(LogCount("[0],DOWN B1  "), 1u);
  EXPECT_EQ(LogCount("[0],  UP B1  "), 1u);
  EXPECT_LT(log.find("[WM_DEVICECHANGE] RefreshJoyDevices()"), log.find("[0],  UP B1  "));
}

// The fifth and sixth axes of joyGetPosEx send their keys and show in the
// dialog's Test box by their slot names.
TEST_F(PollingEndToEnd, TheUAndVAxesSendTheirKeysAndTheTestBoxNamesThem) {
  ASSERT_NO_FATAL_FAILURE(StartTraced());
  pad->plugged = 1;
  ASSERT_NO_FATAL_FAILURE(DeviceChange(1));

  const struct {
    int axis;
    LONG offset;
    int vk;
    const char* entry;
  } cases[] = {{4, -32767, VK_F23, "[0],DOWN U-  "}, {5, 32768, VK_F22, "[0],DOWN V+  "}};
  for (const auto& c : cases) {
    EXPECT_FALSE(KeyDown(c.vk)) << c.entry;
    pad->axes[c.axis] = c.offset;
    EXPECT_TRUE(WaitFor([&] { return KeyDown(c.vk); })) << "no key from " << c.entry;
    EXPECT_TRUE(WaitFor([&] { return LogHas(c.entry); })) << c.entry;
    pad->axes[c.axis] = 0;
    EXPECT_TRUE(WaitFor([&] { return !KeyDown(c.vk); })) << "the key of " << c.entry << " stays down";
  }

  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
  HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
  ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
  pad->axes[4] = 32768;
  pad->axes[5] = -32767;
  auto testBox = [&] {
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, 1051, text, 256);
    return std::wstring(text);
  };
  EXPECT_TRUE(WaitFor([&] { return testBox().find(L"[0],PUSH U+  ,PUSH V-  ") != std::wstring::npos; }))
      << "the Test box shows: " << std::string(testBox().begin(), testBox().end());
  EXPECT_FALSE(KeyDown(VK_F23) || KeyDown(VK_F22)) << "the dialog sends nothing";
  pad->axes[4] = pad->axes[5] = 0;
  ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
}

// The ticks come as posted messages: every loop of the program's thread
// dispatches them, so the pad works (the key follows it, or the Test box
// does while the dialog is open) in the tray menu, the dialog, a message
// box of the dialog and the name box.
TEST_F(PollingEndToEnd, TicksReachTheEngineInEveryLoopOfTheProgram) {
  pad->plugged = 1;
  ASSERT_NO_FATAL_FAILURE(Start());

  // The log tells what the ticks sent (while the menu is open Wine leaves
  // the key state of keys sent then as it was).
  const auto keyFollowsPad = [&](const char* loop) {
    const size_t downs = LogCount("[0],DOWN B1  "), ups = LogCount("[0],  UP B1  ");
    pad->buttons = 1;
    EXPECT_TRUE(WaitFor([&] { return LogCount("[0],DOWN B1  ") > downs; })) << "no press was sent in " << loop;
    pad->buttons = 0;
    EXPECT_TRUE(WaitFor([&] { return LogCount("[0],  UP B1  ") > ups; })) << "no release was sent in " << loop;
  };
  keyFollowsPad("the main loop");

  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_RBUTTONUP));
  HWND menu = WaitFor([&] {
    HWND shown = FindProgramWindow(process.dwProcessId, L"#32768");
    return shown != nullptr && IsWindowVisible(shown) ? shown : nullptr;
  });
  ASSERT_NE(menu, nullptr) << "the tray menu did not open";
  keyFollowsPad("the tray menu");
  TapKey(VK_ESCAPE);
  ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(menu); })) << "the tray menu did not close";

  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP));
  HWND dialog = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Config"); });
  ASSERT_NE(dialog, nullptr) << "the Config dialog did not open";
  HWND test = GetDlgItem(dialog, 1051);
  const auto testBoxFollowsPad = [&](const char* loop) {
    pad->buttons = 1;
    EXPECT_TRUE(WaitFor([&] { return TextOf(test).find(L"B1  ") != std::wstring::npos; }))
        << "the Test box did not show the press in " << loop << ": " << Utf8(TextOf(test));
    pad->buttons = 0;
    EXPECT_TRUE(WaitFor([&] { return TextOf(test).find(L"B1  ") == std::wstring::npos; }))
        << "the Test box did not show the release in " << loop << ": " << Utf8(TextOf(test));
  };
  testBoxFollowsPad("the dialog");

  // Delete asks first; Cancel leaves the configuration.
  ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1005, BN_CLICKED), 0));
  HWND box = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Quorvane"); });
  ASSERT_NE(box, nullptr) << "no \"Delete?\" box";
  testBoxFollowsPad("a message box of the dialog");
  ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));

  // Add asks for a name; Cancel adds nothing.
  ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0));
  box = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"#32770", L"Input"); });
  ASSERT_NE(box, nullptr) << "the name box did not open";
  testBoxFollowsPad("the name box");
  ASSERT_TRUE(PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));

  ASSERT_TRUE(PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0));
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
  keyFollowsPad("the main loop after the dialog");
  ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 105, 0));
  ASSERT_EQ(WaitForSingleObject(process.hProcess, kWaitMs), WAIT_OBJECT_0) << "the program did not exit";
}

}  // namespace

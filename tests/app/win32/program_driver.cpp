#include "program_driver.h"

#include <cstdlib>

#ifndef QV_EXE_PATH
#error "QV_EXE_PATH names the quorvane.exe under test"
#endif

#ifndef QV_STAND_IN_WINMM_PATH
#error "QV_STAND_IN_WINMM_PATH names the stand-in winmm.dll"
#endif

namespace {

const wchar_t kOverridesKey[] = L"Software\\Wine\\AppDefaults\\quorvane.exe\\DllOverrides";

}  // namespace

std::filesystem::path WinePath(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  return std::filesystem::path(path);
}

std::filesystem::path ExePath() { return WinePath(QV_EXE_PATH); }

bool StandInPad::Install(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::copy_file(WinePath(QV_STAND_IN_WINMM_PATH), folder / "winmm.dll",
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(StandInJoystick),
                                kStandInJoystickName);
  if (mapping_ == nullptr) return false;
  pad_ = static_cast<StandInJoystick*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, sizeof(StandInJoystick)));
  if (pad_ == nullptr) return false;
  pad_->plugged = 0;
  pad_->buttons = 0;
  pad_->reads = 0;
  for (volatile LONG& axis : pad_->axes) axis = 0;
  // Wine's overrides for quorvane.exe alone, read when a program starts.
  static const wchar_t value[] = L"native,builtin";
  overridden_ = RegCreateKeyExW(HKEY_CURRENT_USER, kOverridesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &overrides_,
                                nullptr) == ERROR_SUCCESS &&
                RegSetValueExW(overrides_, L"winmm", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value) ==
                    ERROR_SUCCESS;
  return overridden_;
}

StandInPad::~StandInPad() {
  if (overrides_ != nullptr) {
    RegDeleteValueW(overrides_, L"winmm");
    RegCloseKey(overrides_);
  }
  if (pad_ != nullptr) UnmapViewOfFile(pad_);
  if (mapping_ != nullptr) CloseHandle(mapping_);
}

LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kWaitMs, &result);
  return static_cast<LRESULT>(result);
}

DWORD WaitForExitCode(PROCESS_INFORMATION& process) {
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(process.hProcess, kWaitMs) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, kWaitMs);
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  process = PROCESS_INFORMATION{};
  return code;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  SendBounded(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text));
  return text;
}

std::string Utf8(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

void KeyEvent(BYTE vk, DWORD flags) {
  keybd_event(vk, static_cast<BYTE>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)), flags, 0);
}

bool HeldKeyShows(HWND test, BYTE vk, const std::wstring& shown) {
  bool seen = false;
  for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
    KeyEvent(vk);
    seen = WaitFor([&] { return TextOf(test) == shown; }, 5000);
    if (!seen) KeyEvent(vk, KEYEVENTF_KEYUP);
  }
  if (seen) KeyEvent(vk, KEYEVENTF_KEYUP);
  return seen;
}

HWND FindShownMenu() {
  HWND menu = FindWindowW(L"#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

void ChooseFromTheTrayMenu(HWND window, BYTE accessKey) {
  ASSERT_TRUE(PostMessageW(window, kTrayCallback, 0, WM_RBUTTONUP));
  HWND menu = WaitFor(FindShownMenu);
  ASSERT_NE(menu, nullptr) << "the tray menu did not open";
  TapKey(accessKey);
  ASSERT_TRUE(WaitFor([] { return FindShownMenu() == nullptr; })) << "the tray menu did not close";
  Sync(window);
}

void ProgramTest::SetUp() {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the program's windows need an X display (Xvfb)";
  exe = dir.path() / "quorvane.exe";
  std::filesystem::copy_file(ExePath(), exe);
}

bool NotepadInFront::Start() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  wchar_t commandLine[] = L"notepad.exe";
  if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
    return false;
  }
  HWND editor = WaitFor([&] { return FindProgramWindow(process_.dwProcessId, L"Notepad"); });
  if (editor == nullptr) return false;
  SetForegroundWindow(editor);
  return WaitFor([&] { return GetForegroundWindow() == editor; });
}

NotepadInFront::~NotepadInFront() {
  if (process_.hProcess == nullptr) return;
  TerminateProcess(process_.hProcess, 0);
  WaitForSingleObject(process_.hProcess, kWaitMs);
  CloseHandle(process_.hProcess);
  CloseHandle(process_.hThread);
}

void ProgramTest::TearDown() {
  if (process.hProcess == nullptr) return;
  if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
  WaitForSingleObject(process.hProcess, kWaitMs);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

bool ProgramTest::Launch(PROCESS_INFORMATION& started) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
  return CreateProcessW(exe.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.path().wstring().c_str(), &startup, &started) != FALSE;
}

DWORD ProgramTest::SecondStartExitCode() {
  PROCESS_INFORMATION second{};
  return Launch(second) ? WaitForExitCode(second) : 1;
}

void ProgramTest::Start() {
  ASSERT_TRUE(Launch(process));
  window = WaitFor([&] { return FindProgramWindow(process.dwProcessId, L"QUORVANE"); });
  ASSERT_NE(window, nullptr) << "no main window of class QUORVANE";
  Sync(window);
}

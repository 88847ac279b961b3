#pragma once
// Drives the real quorvane.exe from outside, as another program would: it
// runs from a temporary folder of its own and is reached only through its
// windows. Shared by the end-to-end tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_windows.h"
#include "stand_in_winmm/stand_in_joystick.h"
#include "support/temp_dir.h"

constexpr UINT kTrayCallback = WM_APP + 1;
constexpr DWORD kWaitMs = 30000;  // an upper bound for every wait, not a timing check

// The quorvane.exe of the build.
std::filesystem::path ExePath();

// Polls `found` every 20 ms until it gives a non-null (true) result or
// `bound` runs out.
template <typename F>
auto WaitFor(F found, DWORD bound = kWaitMs) -> decltype(found()) {
  for (DWORD waited = 0; waited < bound; waited += 20) {
    auto result = found();
    if (result) return result;
    Sleep(20);
  }
  return found();
}

// SendMessageW with a bound, so a hung program fails the test instead of
// hanging it.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// A window's text, asked across processes (at most 511 characters).
std::wstring TextOf(HWND window);
// The text with every character outside ASCII as "?", for messages.
std::string Utf8(const std::wstring& text);

// Waits for the process to end (ending it when it does not in time), closes
// its handles and clears the record; its exit code, or STILL_ACTIVE when it
// had to be ended.
DWORD WaitForExitCode(PROCESS_INFORMATION& process);

// Waits until the window's thread has handled everything sent before.
inline void Sync(HWND window) { SendBounded(window, WM_NULL, 0, 0); }

// A Unix path, as the build gives it, reached through Z:.
std::filesystem::path WinePath(std::string path);

// Joystick 0 of the stand-in winmm.dll (stand_in_winmm/), for the program
// under test: Install puts the DLL into the program's folder and has Wine
// load it before the system's in every quorvane.exe started from then on
// (until the object ends); the
// record it shares plugs the joystick in and presses its buttons. Unplugged
// and nothing pressed at first.
class StandInPad {
 public:
  // False when the DLL could not be copied or the record not made.
  bool Install(const std::filesystem::path& folder);
  ~StandInPad();
  StandInJoystick* operator->() const { return pad_; }

 private:
  HANDLE mapping_ = nullptr;
  StandInJoystick* pad_ = nullptr;
  HKEY overrides_ = nullptr;
  bool overridden_ = false;
};

// keybd_event with the key's own scan code.
void KeyEvent(BYTE vk, DWORD flags = 0);
inline void TapKey(BYTE vk) {
  KeyEvent(vk);
  KeyEvent(vk, KEYEVENTF_KEYUP);
}

// Holds `vk` down until the configuration dialog's Test box `test` shows
// `shown`, then lets it go; false when it never did. Under Wine the first
// key after the dialog came to the foreground can be lost on the way, so a
// key not seen is pressed again, a few times at most.
bool HeldKeyShows(HWND test, BYTE vk, const std::wstring& shown);

// A shown popup menu: Wine and Windows both use the class "#32768".
HWND FindShownMenu();

// A right click on the tray icon of the program's `window`, then the
// access key of an item; waits until the menu has closed and the window
// has handled the choice.
void ChooseFromTheTrayMenu(HWND window, BYTE accessKey);

// Wine's notepad, started and brought to the foreground for the tests that
// follow the focus; ended with the object.
class NotepadInFront {
 public:
  // False when notepad did not start or did not come to the front.
  bool Start();
  ~NotepadInFront();

 private:
  PROCESS_INFORMATION process_{};
};

// A test that runs quorvane.exe from a temporary folder, where the test
// puts the configuration file and the log beside it first.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program and waits for its hidden main window (class "QUORVANE").
  void Start();
  // Starts another quorvane.exe from the same folder, as the user's second
  // start does, and waits for its end: its exit code (STILL_ACTIVE when it
  // did not end, or 1 when it did not start).
  DWORD SecondStartExitCode();

  std::filesystem::path Ini() const { return dir.path() / "quorvane.exe.ini"; }
  std::filesystem::path Log() const { return dir.path() / "quorvane.exe.log"; }

  TempDir dir;
  std::filesystem::path exe;
  PROCESS_INFORMATION process{};
  HWND window = nullptr;

 private:
  bool Launch(PROCESS_INFORMATION& started);
};

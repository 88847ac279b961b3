#pragma once
// A taskbar of the test's own for the end-to-end tests: a hidden window of
// the class "Shell_TrayWnd" on a thread of its own, which Shell_NotifyIconW
// in the program under test finds before the system's one. It keeps the
// icons it accepted, as a taskbar does, or refuses every request while
// told to. Under Wine each request arrives as WM_COPYDATA with the action
// (NIM_ADD, NIM_MODIFY, NIM_DELETE) in dwData and the icon's window in
// wParam; the answer is what Shell_NotifyIconW returns.
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class StandInTaskbar {
 public:
  // Creates the window on its thread and waits until it answers. False
  // when it could not be created.
  bool Start(bool accepting);
  // Destroys the window and ends the thread; the system's taskbar is
  // found again.
  void Stop();
  ~StandInTaskbar() { Stop(); }

  void SetAccepting(bool accepting) { accepting_ = accepting; }
  // Requests of each action from `window`, answered or not.
  int Requests(HWND window, DWORD action);
  // When the last request from `window` came, on GetTickCount64's clock;
  // 0 before the first.
  ULONGLONG LastRequestMs(HWND window);
  // Whether the icon of `window` is in the taskbar.
  bool HasIcon(HWND window);
  // The bytes of the last request from `window` that the taskbar took:
  // what the shell passed on of the icon record (its tip and its image).
  std::string LastRecord(HWND window);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool Answer(HWND from, DWORD action, const COPYDATASTRUCT* data);
  void Run();

  std::atomic<bool> accepting_{false};
  std::atomic<HWND> window_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::thread thread_;
  std::mutex mutex_;
  std::set<HWND> icons_;
  std::multiset<std::pair<HWND, DWORD>> requests_;
  std::map<HWND, std::string> records_;
  std::map<HWND, ULONGLONG> lastRequestMs_;
};

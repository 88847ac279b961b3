/*
 * Runs a window of the class Shell_TrayWnd on its own thread and answers the tray icon requests
 * that reach it as WM_COPYDATA. The window procedure is static, so it finds the object through the
 * file-wide pointer, which Start sets before the thread begins. Answer writes the request history
 * and the icon state on that thread, while the query methods read them from the caller's, all
 * under one mutex. Stop ends the message loop, joins the thread and empties the state, so a later
 * Start begins afresh.
 */
#include "stand_in_taskbar.h"

#include <shellapi.h>

namespace {

constexpr wchar_t kTaskbarClass[] = L"Shell_TrayWnd";
StandInTaskbar* running = nullptr;  // one at a time: the window procedure's way back

}  // namespace

bool StandInTaskbar::Start(bool accepting) {
  Stop();
  accepting_ = accepting;
  running = this;
  thread_ = std::thread([this] { Run(); });
  for (int waited = 0; waited < 5000 && threadId_ == 0; waited += 10) Sleep(10);
  if (window_ == nullptr) {
    Stop();
    return false;
  }
  return true;
}

void StandInTaskbar::Stop() {
  if (!thread_.joinable()) return;
  // The thread may still be creating its window; a quit message posted to
  // it before its loop runs is kept until the loop takes it.
  while (threadId_ == 0) Sleep(10);
  PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
  thread_.join();
  threadId_ = 0;
  window_ = nullptr;
  running = nullptr;
  // Taken only after the join: held earlier, it could block Answer on the thread, which would then
  // never reach the quit message.
  std::lock_guard<std::mutex> lock(mutex_);
  icons_.clear();
  requests_.clear();
  records_.clear();
  lastRequestMs_.clear();
}

int StandInTaskbar::Requests(HWND window, DWORD action) {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(requests_.count({window, action}));
}

ULONGLONG StandInTaskbar::LastRequestMs(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = lastRequestMs_.find(window);
  return found != lastRequestMs_.end() ? found->second : 0;
}

bool StandInTaskbar::HasIcon(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  return icons_.count(window) != 0;
}

std::string StandInTaskbar::LastRecord(HWND window) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = records_.find(window);
  return found != records_.end() ? found->second : std::string();
}

bool StandInTaskbar::Answer(HWND from, DWORD action, const COPYDATASTRUCT* data) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Recorded before the accepting test, so refused requests also show up in Requests and
  // LastRequestMs.
  requests_.insert({from, action});
  lastRequestMs_[from] = GetTickCount64();
  if (!accepting_) return false;
  const bool has = icons_.count(from) != 0;
  const std::string record(static_cast<const char*>(data->lpData), data->cbData);
  switch (action) {
    case NIM_ADD:
      // Icons are told apart by window alone: a second add for the same window fails and leaves
      // the first record in place.
      if (has) return false;
      icons_.insert(from);
      records_[from] = record;
      return true;
    case NIM_MODIFY:
      if (has) records_[from] = record;
      return has;
    case NIM_DELETE:
      // The record stays, so LastRecord still returns the last accepted one after a delete.
      icons_.erase(from);
      return has;
  }
  return false;
}

LRESULT CALLBACK StandInTaskbar::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA && running != nullptr) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    return running->Answer(reinterpret_cast<HWND>(wParam), static_cast<DWORD>(data->dwData), data) ? TRUE : FALSE;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void StandInTaskbar::Run() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Proc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kTaskbarClass;
  RegisterClassExW(&windowClass);
  // Topmost, so that a search by class in z-order meets it before the
  // system's taskbar.
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kTaskbarClass, L"", WS_POPUP, 0,
                                0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Must be set before threadId_, because Start waits for a nonzero threadId_ and then judges
  // success by window_.
  window_ = window;
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before anyone posts to it
  threadId_ = GetCurrentThreadId();
  if (window == nullptr) return;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  DestroyWindow(window);
  UnregisterClassW(kTaskbarClass, GetModuleHandleW(nullptr));
}

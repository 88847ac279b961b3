// Opens one of the windows of a running quorvane.exe from outside, for
// screenshots (scripts/dpi-screenshots.sh runs it at each DPI). Not a test.
//
//   qv_show_window.exe config|input|about|menu|close
//
// config: the configuration dialog, as a left click on the tray icon opens
// it; input: the name box over it, as its "+" button opens it; about: the
// About box; menu: the tray menu at the cursor; close: ends every dialog
// with Esc and then the program with Exit. Waits until the window is shown
// and prints the window's place in pixels (WIDTHxHEIGHT+LEFT+TOP, as
// ImageMagick's -crop takes it) and the DPI the program runs it at.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "../program_windows.h"

namespace {

constexpr UINT kTrayCallback = WM_APP + 1;
constexpr int kAddButton = 1004;

// A shown window of the program; with `title` null, any of the class.
HWND WaitForWindow(DWORD pid, const wchar_t* className, const wchar_t* title) {
  for (int i = 0; i < 500; ++i) {
    HWND found = FindProgramWindow(pid, className, title);
    if (found != nullptr && IsWindowVisible(found)) return found;
    Sleep(20);
  }
  return nullptr;
}

void Key(BYTE vk) {
  const BYTE scan = static_cast<BYTE>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  keybd_event(vk, scan, 0, 0);
  keybd_event(vk, scan, KEYEVENTF_KEYUP, 0);
}

// Windows 10 1607 and later, and Wine.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
  const auto getDpi = reinterpret_cast<GetDpiForWindowProc>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return getDpi != nullptr ? getDpi(window) : 0;
}

int Report(HWND window, const char* what) {
  if (window == nullptr) {
    std::fprintf(stderr, "show_window: the %s did not appear\n", what);
    return 1;
  }
  RECT rect{};
  GetWindowRect(window, &rect);
  SetForegroundWindow(window);
  std::printf("%s: %ldx%ld+%ld+%ld pixels at %u DPI\n", what, rect.right - rect.left, rect.bottom - rect.top,
              rect.left, rect.top, WindowDpi(window));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Sizes in real pixels, not scaled for a program unaware of the DPI.
  SetProcessDPIAware();
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_show_window.exe config|input|about|menu|close\n");
    return 2;
  }
  HWND main = nullptr;
  for (int i = 0; i < 500 && main == nullptr; ++i) {
    main = FindWindowW(L"QUORVANE", nullptr);
    if (main == nullptr) Sleep(20);
  }
  if (main == nullptr) {
    std::fprintf(stderr, "show_window: no running quorvane.exe\n");
    return 1;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  const wchar_t* step = argv[1];
  if (wcscmp(step, L"config") == 0) {
    PostMessageW(main, kTrayCallback, 0, WM_LBUTTONUP);
    return Report(WaitForWindow(pid, L"#32770", L"Config"), "configuration dialog");
  }
  if (wcscmp(step, L"input") == 0) {
    HWND dialog = WaitForWindow(pid, L"#32770", L"Config");
    if (dialog == nullptr) return Report(nullptr, "configuration dialog");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kAddButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kAddButton)));
    return Report(WaitForWindow(pid, L"#32770", L"Input"), "name box");
  }
  if (wcscmp(step, L"about") == 0) {
    PostMessageW(main, WM_COMMAND, 104, 0);
    return Report(WaitForWindow(pid, L"#32770", L"About Quorvane"), "About box");
  }
  if (wcscmp(step, L"menu") == 0) {
    PostMessageW(main, kTrayCallback, 0, WM_RBUTTONUP);
    return Report(WaitForWindow(pid, L"#32768", nullptr), "tray menu");
  }
  if (wcscmp(step, L"close") == 0) {
    for (int i = 0; i < 4; ++i) {
      HWND dialog = FindProgramWindow(pid, L"#32770");
      if (dialog == nullptr || !IsWindowVisible(dialog)) break;
      SetForegroundWindow(dialog);
      for (int waited = 0; waited < 500 && GetForegroundWindow() != dialog; ++waited) Sleep(20);
      Key(VK_ESCAPE);
      for (int waited = 0; waited < 500 && IsWindow(dialog) && IsWindowVisible(dialog); ++waited) Sleep(20);
    }
    PostMessageW(main, WM_COMMAND, 105, 0);
    return 0;
  }
  std::fprintf(stderr, "show_window: unknown step\n");
  return 2;
}

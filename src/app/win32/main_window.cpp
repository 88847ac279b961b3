// The hidden main window: it starts and stops everything, and turns the
// tray icon's clicks into the configuration dialog and the tray menu.
#include "app/win32/main_window.h"

#include <dbt.h>

#include "app/shell_lifecycle.h"
#include "base/shell_state.h"
#include "platform/tray.h"
#include "platform/win32/win32_tray.h"
#include "resource.h"
#include "ui/win32/dialog_procs.h"

HINSTANCE hInst = nullptr;

namespace {

// Left click: the configuration dialog, while the icon is away. A failed
// removal opens nothing, so a second dialog can never start.
bool RunConfigDialogFromTray() {
  if (!trayOps->Notify(TrayAction::Delete, szTip)) return false;
  ShellBeforeConfigDialog();
  DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_CONFIG), nullptr, ConfigDialogProc, 0);
  trayOps->Notify(TrayAction::Add, szTip);
  return true;
}

// A change in the set of devices comes as a burst of WM_DEVICECHANGE
// messages; each one restarts this one-shot timer, so the joystick table is
// rebuilt once, when the burst has been quiet this long.
constexpr UINT_PTR kDeviceChangeTimer = 0x5144;
constexpr UINT kDeviceChangeQuietMs = 500;

bool IsDeviceSetChange(WPARAM event) {
  return event == DBT_DEVNODES_CHANGED || event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE;
}

}  // namespace

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      ShellCreate();
      return 0;
    case WM_DESTROY:
      ShellDestroy();
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_ABOUT:
          DialogBoxParamW(hInst, MAKEINTRESOURCEW(IDD_ABOUTBOX), window, AboutDialogProc, 0);
          return 0;
        case IDM_EXIT:
          DestroyWindow(window);
          return 0;
      }
      break;
    case WM_DEVICECHANGE:
      if (IsDeviceSetChange(wParam)) SetTimer(window, kDeviceChangeTimer, kDeviceChangeQuietMs, nullptr);
      break;
    case WM_TIMER:
      if (wParam != kDeviceChangeTimer) break;
      KillTimer(window, kDeviceChangeTimer);
      ShellJoyDevicesChanged();
      return 0;
    case kTrayCallbackMessage:
      if (wParam != 0) break;
      if (lParam == WM_LBUTTONUP) {
        if (RunConfigDialogFromTray()) return 0;
        break;
      }
      if (lParam == WM_RBUTTONUP) {
        RunTrayMenu(window);
        return 0;
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

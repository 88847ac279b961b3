#pragma once
// The Win32 side of the tray icon: the program's one NOTIFYICONDATAW, which
// trayOps sends with the tip it is given.
#include <windows.h>

constexpr UINT kTrayCallbackMessage = WM_APP + 1;  // 0x8001

// Clears the whole record to zero, as at program start.
void ClearTrayIcon();

// Fills in the record for the main window: size, window, identifier 0,
// message, icon and tip flags, callback message 0x8001 and the icon; the
// tip is left as it is.
void SetTrayIconWindow(HWND window, HICON icon);

#pragma once
// The notification-area icon. The Win32 side keeps the full icon record
// (window, identifier 0, callback message 0x8001, icon 108, flags 7) and sends
// it with the tip given here.
enum class TrayAction { Add, Modify, Delete };

struct TrayOps {
  // Shell_NotifyIconW(action, record with `tip`): true when the shell accepted it.
  bool (*Notify)(TrayAction action, const char16_t* tip);
};

extern const TrayOps* trayOps;

// Dialog controls, message boxes and the name input box on Win32.
#include <windows.h>

#include "platform/win32/win32_controls.h"

namespace {

constexpr int kNameBoxTemplate = 131;

// The procedure of the name input box. The procedures live with the program's
// dialogs, so the table is handed it when it is taken.
DLGPROC nameBoxProcedure = nullptr;

HWND Dialog(WindowHandle dialog) { return static_cast<HWND>(dialog); }

LRESULT Send(WindowHandle dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageW(Dialog(dialog), id, message, wParam, lParam);
}

WindowHandle GetItem(WindowHandle dialog, int id) { return GetDlgItem(Dialog(dialog), id); }

void ListReset(WindowHandle dialog, int id) { Send(dialog, id, CB_RESETCONTENT, 0, 0); }

void ListAdd(WindowHandle dialog, int id, const char16_t* text) {
  Send(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(text)));
}

void ListFill(WindowHandle dialog, int id, const char16_t* const* texts, size_t count) {
  HWND list = GetDlgItem(Dialog(dialog), id);
  if (list == nullptr) return;
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  SendMessageW(list, CB_INITSTORAGE, count, count * 8 * sizeof(wchar_t));
  for (size_t i = 0; i < count; ++i) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(reinterpret_cast<const wchar_t*>(texts[i])));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void ListSetSelection(WindowHandle dialog, int id, int position) {
  Send(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
}

int ListGetSelection(WindowHandle dialog, int id) {
  LRESULT position = Send(dialog, id, CB_GETCURSEL, 0, 0);
  return position == CB_ERR ? -1 : static_cast<int>(position);
}

int GetCheck(WindowHandle dialog, int id) { return static_cast<int>(Send(dialog, id, BM_GETCHECK, 0, 0)); }

int GetCheckOfControl(WindowHandle control) {
  return static_cast<int>(SendMessageW(static_cast<HWND>(control), BM_GETCHECK, 0, 0));
}

void SetCheck(WindowHandle dialog, int id, int state) {
  Send(dialog, id, BM_SETCHECK, static_cast<WPARAM>(static_cast<unsigned>(state)), 0);
}

void Enable(WindowHandle dialog, int id, bool enabled) { EnableWindow(GetDlgItem(Dialog(dialog), id), enabled); }

void Show(WindowHandle dialog, int id, bool shown) {
  ShowWindow(GetDlgItem(Dialog(dialog), id), shown ? SW_SHOW : SW_HIDE);
}

void SetText(WindowHandle dialog, int id, const char16_t* text) {
  SetWindowTextW(GetDlgItem(Dialog(dialog), id), reinterpret_cast<const wchar_t*>(text));
}

size_t GetText(WindowHandle dialog, int id, char16_t* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  buffer[0] = 0;
  int count = capacity > 0x7fffffff ? 0x7fffffff : static_cast<int>(capacity);
  int n = GetWindowTextW(GetDlgItem(Dialog(dialog), id), reinterpret_cast<wchar_t*>(buffer), count);
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) >= capacity) n = static_cast<int>(capacity - 1);
  buffer[n] = 0;
  return static_cast<size_t>(n);
}

size_t GetTextLength(WindowHandle dialog, int id) {
  int n = GetWindowTextLengthW(GetDlgItem(Dialog(dialog), id));
  return n > 0 ? static_cast<size_t>(n) : 0;
}

void LimitText(WindowHandle dialog, int id, int limit) { Send(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0); }

void SetFocusTo(WindowHandle dialog, int id) { SetFocus(GetDlgItem(Dialog(dialog), id)); }

int ShowMessageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type) {
  UINT buttons = type == kMbOkCancel ? MB_OKCANCEL : MB_OK;
  return MessageBoxW(Dialog(owner), reinterpret_cast<const wchar_t*>(text), reinterpret_cast<const wchar_t*>(caption),
                     buttons);
}

int RunNameBox(WindowHandle owner, InputDialogParam* param) {
  INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kNameBoxTemplate), Dialog(owner),
                                   nameBoxProcedure, reinterpret_cast<LPARAM>(param));
  return result == IDOK ? kIdOk : kIdCancel;
}

void End(WindowHandle dialog, int result) { EndDialog(Dialog(dialog), result); }

const ControlOps win32ControlOps = {
    GetItem, ListReset, ListAdd, ListFill, ListSetSelection, ListGetSelection, GetCheck, GetCheckOfControl, SetCheck,
    Enable, Show, SetText, GetText, GetTextLength, LimitText, SetFocusTo, ShowMessageBox, RunNameBox, End,
};

}  // namespace

const ControlOps* Win32ControlOps(DLGPROC procedure) {
  nameBoxProcedure = procedure;
  return &win32ControlOps;
}

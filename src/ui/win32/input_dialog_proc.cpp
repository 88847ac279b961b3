// The dialog procedure of the name input box (template 131); lParam of
// WM_INITDIALOG is the caller's InputDialogParam.
#include "ui/input_dialog.h"
#include "ui/win32/dialog_procs.h"

INT_PTR CALLBACK InputDialogProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return InputDialogStart(box, reinterpret_cast<InputDialogParam*>(lParam)) ? TRUE : FALSE;
    case WM_COMMAND:
      return InputDialogCommand(box, LOWORD(wParam)) ? TRUE : FALSE;
  }
  return FALSE;
}

// The dialog procedures of the configuration dialog and of the name input
// box: they translate the dialog messages into the portable dialog logic.
#include "base/shell_state.h"
#include "platform/win32/win32_controls.h"
#include "ui/config_dialog.h"
#include "ui/input_dialog.h"
#include "ui/win32/dialog_procs.h"

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      controlOps = Win32ControlOps(InputDialogProc);
      Win32KeepControls(dialog);
      return ConfigDialogStart(dialog) ? TRUE : FALSE;
    case WM_COMMAND:
      return ConfigDialogCommand(dialog, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE
                                                                                                          : FALSE;
    case WM_CLOSE:
      return ConfigDialogClose(dialog) ? TRUE : FALSE;
    case WM_DESTROY:
      Win32ForgetControls(dialog);
      return FALSE;
  }
  return FALSE;
}

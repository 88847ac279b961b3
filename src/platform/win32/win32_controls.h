#pragma once
// The real control operations of the Windows build. Included only by Win32 files.
#include <windows.h>

#include "platform/controls.h"

// The Win32 table; `nameBoxProcedure` is the dialog procedure that runs the
// name input box (template 131).
const ControlOps* Win32ControlOps(DLGPROC nameBoxProcedure);

// The controls of `dialog` are looked up once, here, and found by identifier
// from then on, until Win32ForgetControls; other dialogs are looked up as
// before. For a dialog whose controls stay the same while it is open.
void Win32KeepControls(HWND dialog);
void Win32ForgetControls(HWND dialog);

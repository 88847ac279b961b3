#pragma once
// The real control operations of the Windows build. Included only by Win32 files.
#include <windows.h>

#include "platform/controls.h"

// The Win32 table; `nameBoxProcedure` is the dialog procedure that runs the
// name input box (template 131).
const ControlOps* Win32ControlOps(DLGPROC nameBoxProcedure);

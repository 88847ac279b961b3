#pragma once
// The Win32 dialog procedures of the configuration dialog (template 129) and
// of the name input box (template 131). They translate messages into the
// portable dialog logic of src/ui.
#include <windows.h>

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InputDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#pragma once
// One program per configuration file on Win32: a named mutex of the
// session, named after the file, held for the life of the process (the
// system closes it with the process, however it ends). A later start on the
// same file posts the first one's main window a registered message that
// opens its configuration dialog, and stops.
#include <windows.h>

// Claims `path`; false when another process holds it (and was asked for its
// dialog).
bool ClaimConfigFile(const wchar_t* path, const wchar_t* windowClass);

// The registered message a later start posts.
UINT OpenDialogRequestMessage();

// True for the message of a later start on this process's file.
bool IsOpenDialogRequest(UINT message, WPARAM wParam, LPARAM lParam);

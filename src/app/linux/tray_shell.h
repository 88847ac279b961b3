#pragma once
// The desktop shell of the Linux program (tray icon, menu and dialogs). The
// entry runs it when --no-tray is not given, after it has parsed the options
// and set the Linux platform tables; it runs the start and stop sequences
// and the main loop itself and returns the program's exit code.
int RunTrayShell(int argc, char** argv);

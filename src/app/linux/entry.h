#pragma once
// The Linux program's entry: the options, the platform, and the headless
// loop or the desktop shell.
//
//   quorvane [--no-tray] [--output=uinput|xtest] [--config FILE]
//   quorvane --version | --help
//
// Returns the exit code: 0 after a clean stop or the version or help text, 1 when the platform cannot
// start (no output, no place for the files), 2 for a wrong command line or a
// build without the desktop shell asked to run it.
int QuorvaneMain(int argc, char** argv);

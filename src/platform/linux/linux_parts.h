#pragma once
// The pieces of the Linux platform, one file each, as linux_platform.cpp puts
// them together. Tests use them one by one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/focus.h"
#include "platform/input.h"
#include "platform/joystick.h"
#include "platform/system.h"
#include "platform/tray.h"

// --- sdl_joystick.cpp: the joystick table over SDL2 -------------------------
// Identifiers are SDL's device indices at the last table rebuild (the call of
// GetNumDevs). A device SDL knows as a game controller reads as: X/Y the left
// stick, Z/R the right stick (horizontal, vertical), U/V the left and right
// triggers, the hat the d-pad, buttons 1 to 16 A, B, X, Y, left shoulder,
// right shoulder, back, start, left stick, right stick, guide, misc, paddles
// 1 to 4. Any other joystick gives its first six axes, its first hat and its
// buttons in SDL's order.
constexpr uint32_t kJoyErrParms = 165;      // JOYERR_PARMS: no such identifier, or a bad request
constexpr uint32_t kJoyErrUnplugged = 167;  // JOYERR_UNPLUGGED: the joystick has gone

// SDL_InitSubSystem(joystick and game controller), with only the device
// events queued; false with SDL's reason.
bool StartSdlJoysticks(std::string& message);
// Closes the opened devices and quits the subsystems.
void StopSdlJoysticks();
const JoystickOps* SdlJoystickOps();
// Takes SDL's new readings and device events; true when a joystick was
// added or removed.
bool UpdateSdlJoysticks();
// True when the attached joysticks are not those the table was built from.
bool SdlJoystickSetDiffers();

// --- change_coalescer.cpp: one rebuild per burst of device events -----------
struct ChangeCoalescer {
  bool pending = false;
  int64_t lastChangeMs = 0;
};
void NoteChange(ChangeCoalescer& coalescer, int64_t nowMs);
// True once, when a change is pending and none came for `settleMs`.
bool TakeSettledChange(ChangeCoalescer& coalescer, int64_t nowMs, int64_t settleMs);
// Milliseconds until the pending change settles; -1 when none is pending.
int64_t MillisecondsToSettle(const ChangeCoalescer& coalescer, int64_t nowMs, int64_t settleMs);

// --- thread_timer.cpp: thread timers run by the main loop -------------------
int64_t MonotonicMs();
uint32_t LinuxSetTimer(uint32_t periodMs, TimerCallback callback);
void LinuxKillTimer(uint32_t id);
void RunTimersDueAt(int64_t nowMs);
// -1 when no timer runs.
int64_t MillisecondsToNextTimer(int64_t nowMs);
void ResetTimers();
// The shortest period the joystick capabilities report, as on Windows.
constexpr uint32_t kMinimumTimerPeriodMs = 10;

// --- xdg_paths.cpp: where the files live ------------------------------------
struct ProgramPaths {
  std::string config;
  std::string log;
  std::string createdFolder;  // created before the configuration is first saved; empty: none
};
// `configOption` empty: the XDG places from `getenv`; otherwise that file
// and its ".log". False when no place can be found (no HOME).
bool FindProgramPaths(const std::string& configOption, ProgramPaths& paths);
// Makes `folder` and its missing parents (mode 0700); true when it exists.
bool MakeFolders(const std::string& folder);

// --- linux_files.cpp: the POSIX files, creating the folder on first save ----
const FileOps* LinuxFileOps(const std::string& createdFolder);

// --- key_codes.cpp: one table from key-name codes to Linux and X codes ------
struct LinuxKey {
  uint8_t vk;        // the key name table's code
  uint16_t code;     // the evdev code (KEY_*, BTN_*)
  uint32_t keysym;   // the X keysym; 0 for mouse buttons
  uint8_t xButton;   // the X pointer button for mouse buttons, else 0
};
extern const LinuxKey linuxKeys[];
extern const size_t linuxKeyCount;
// The row of a code, or null.
const LinuxKey* FindLinuxKey(uint8_t vk);

// --- uinput_output.cpp: a virtual keyboard and mouse ------------------------
// The calls the uinput device is made with, so a test can record them.
struct UinputCalls {
  int (*Open)();  // the device node, or -1 with errno
  int (*Ioctl)(int fd, unsigned long request, uintptr_t argument);
  long (*Write)(int fd, const void* data, size_t size);
  void (*Close)(int fd);
};
extern const UinputCalls realUinputCalls;
// The calls StartLinuxPlatform opens the device with: the real ones unless a
// test records them.
extern const UinputCalls* uinputCalls;
// Opens and sets up the device through `calls`; false with the reason.
bool OpenUinput(const UinputCalls* calls, std::string& message);
void CloseUinput();
void UinputKey(uint8_t vk, bool down);
void UinputMouseMove(int32_t dx, int32_t dy);
void UinputMouseButton(uint8_t button, bool down);

// --- x_display.cpp: XTest output and the keyboard snapshot ------------------
// Opens $DISPLAY; false with the reason.
bool OpenXDisplay(std::string& message);
// False with the reason when the display lacks the XTEST extension.
bool XTestAvailable(std::string& message);
void CloseXDisplay();
bool XDisplayOpen();
void XTestKey(uint8_t vk, bool down);
void XTestMouseMove(int32_t dx, int32_t dy);
void XTestMouseButton(uint8_t button, bool down);
// GetKeyboardState from the X server's key map; false without a display.
bool XServerKeyboardState(uint8_t keys[256]);

// --- x_focus.cpp: the window in front, from _NET_ACTIVE_WINDOW -------------
// Opens a connection of its own when started; without a window manager
// that sets _NET_ACTIVE_WINDOW it says so once on standard error.
const FocusOps* XFocusOps();
// Takes the connection's pending events; reports a new window in front.
void PumpXFocus();
// The connection's descriptor while the focus is followed, else -1.
int XFocusFd();

// --- linux_input.cpp: the input table over the chosen output ----------------
const InputOps* LinuxInputOps(bool uinput);
void SetLinuxTestTextSink(void (*sink)(WindowHandle dialog, const char16_t* text));

// --- stop_signal.cpp --------------------------------------------------------
bool WatchStopSignals();
void UnwatchStopSignals();

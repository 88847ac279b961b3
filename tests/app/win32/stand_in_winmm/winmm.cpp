// A stand-in for the three joystick calls of winmm.dll that quorvane.exe
// imports, for the end-to-end tests under Wine, where no joystick is
// attached: copied beside the program and loaded in place of the system's
// (WINEDLLOVERRIDES=winmm=n). Joystick 0, six axes, 16 buttons and a hat,
// is plugged in or out, its buttons pressed and its axes moved, through a
// named shared record that the test writes; the stand-in counts its
// reads of the joystick there.
// The calls are defined here, not imported.
#define _WINMM_
#include <windows.h>
#include <mmsystem.h>

#include "stand_in_joystick.h"

namespace {

StandInJoystick* Shared() {
  static StandInJoystick* shared = nullptr;
  if (shared != nullptr) return shared;
  HANDLE mapping = OpenFileMappingW(FILE_MAP_WRITE, FALSE, kStandInJoystickName);
  if (mapping == nullptr) return nullptr;
  shared = static_cast<StandInJoystick*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(StandInJoystick)));
  return shared;
}

bool Plugged(UINT id) {
  const StandInJoystick* joystick = Shared();
  return id == 0 && joystick != nullptr && joystick->plugged != 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) UINT WINAPI joyGetNumDevs() { return 16; }

__declspec(dllexport) MMRESULT WINAPI joyGetDevCapsW(UINT_PTR id, JOYCAPSW* caps, UINT size) {
  if (id >= 16 || caps == nullptr || size < sizeof(JOYCAPSW)) return JOYERR_PARMS;
  if (!Plugged(static_cast<UINT>(id))) return JOYERR_UNPLUGGED;
  ZeroMemory(caps, sizeof(JOYCAPSW));
  caps->wXmax = caps->wYmax = caps->wZmax = caps->wRmax = caps->wUmax = caps->wVmax = 65535;
  caps->wNumButtons = caps->wMaxButtons = 16;
  caps->wNumAxes = caps->wMaxAxes = 6;
  caps->wCaps = JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV | JOYCAPS_POV4DIR;
  lstrcpyW(caps->szPname, L"Stand-in pad");
  return JOYERR_NOERROR;
}

__declspec(dllexport) MMRESULT WINAPI joyGetPosEx(UINT id, JOYINFOEX* info) {
  if (id >= 16 || info == nullptr) return JOYERR_PARMS;
  if (!Plugged(id)) return JOYERR_UNPLUGGED;
  DWORD* positions[6] = {&info->dwXpos, &info->dwYpos, &info->dwZpos, &info->dwRpos, &info->dwUpos, &info->dwVpos};
  for (int k = 0; k < 6; ++k) {
    LONG p = 32767 + Shared()->axes[k];
    *positions[k] = static_cast<DWORD>(p < 0 ? 0 : (p > 65535 ? 65535 : p));
  }
  info->dwButtons = Shared()->buttons;
  info->dwButtonNumber = 0;
  info->dwPOV = JOY_POVCENTERED;
  InterlockedIncrement(&Shared()->reads);
  return JOYERR_NOERROR;
}

}  // extern "C"

#pragma once
// The record a test shares with the stand-in winmm.dll: joystick 0's state.
#include <windows.h>

constexpr const wchar_t* kStandInJoystickName = L"QuorvaneTestStandInJoystick";

struct StandInJoystick {
  volatile LONG plugged;   // nonzero: joystick 0 is there
  volatile DWORD buttons;  // bit 0: button 1
  volatile LONG axes[6];   // X, Y, Z, R, U, V from their centre, 32767: -32767 to 32768
  volatile LONG reads;     // joyGetPosEx calls that found joystick 0 plugged in, counted by the stand-in
};

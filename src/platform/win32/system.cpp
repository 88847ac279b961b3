// The executable's path, the local time and the thread timer on Win32.
#include <windows.h>

#include "platform/system.h"
#include "platform/win32/win32_platform.h"

namespace {

size_t Win32GetModuleFileName(char16_t* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  DWORD n = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer), static_cast<DWORD>(capacity));
  if (n >= capacity) {
    buffer[capacity - 1] = 0;
    return capacity;
  }
  buffer[n] = 0;
  return n;
}

LocalTime Win32GetLocalTime() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return LocalTime{st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

// SetTimer wants a __stdcall procedure; the program's timer procedures are
// ordinary functions, so one trampoline forwards each thread timer to the
// procedure set with it, found by the timer's identifier.
struct ThreadTimer {
  UINT_PTR id;
  TimerCallback callback;
};
ThreadTimer threadTimers[8] = {};

void CALLBACK TimerTrampoline(HWND window, UINT message, UINT_PTR id, DWORD time) {
  for (const ThreadTimer& timer : threadTimers) {
    if (timer.id == id && timer.callback != nullptr) {
      timer.callback(window, message, id, time);
      return;
    }
  }
}

uint32_t Win32SetTimer(uint32_t periodMs, TimerCallback callback) {
  for (ThreadTimer& timer : threadTimers) {
    if (timer.id != 0) continue;
    const UINT_PTR id = SetTimer(nullptr, 0, periodMs, TimerTrampoline);
    if (id == 0) return 0;
    timer = ThreadTimer{id, callback};
    return static_cast<uint32_t>(id);
  }
  return 0;
}

void Win32KillTimer(uint32_t id) {
  if (id == 0) return;
  KillTimer(nullptr, id);
  for (ThreadTimer& timer : threadTimers) {
    if (timer.id == id) timer = ThreadTimer{};
  }
}

const SystemOps win32SystemOps = {Win32GetModuleFileName, Win32GetLocalTime, Win32SetTimer, Win32KillTimer};

}  // namespace

const SystemOps* Win32SystemOps() { return &win32SystemOps; }

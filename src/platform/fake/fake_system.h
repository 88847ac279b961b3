#pragma once
// A scripted system table: a module path and a clock chosen by the test, and
// timers that only record what was asked of them.
#include <map>
#include <string>
#include <vector>

#include "platform/system.h"

struct FakeSystem {
  std::u16string modulePath = u"C:\\Quorvane\\quorvane.exe";
  LocalTime time{2024, 3, 2, 5, 14, 7, 9, 42};
  // The timer set last, until it is killed.
  TimerCallback timerCallback = nullptr;
  uint32_t timerPeriod = 0;
  uint32_t timerCallbackId = 0;
  // Every timer not yet killed, by identifier: {period, callback}.
  std::map<uint32_t, std::pair<uint32_t, TimerCallback>> timers;
  uint32_t nextTimerId = 1;
  std::vector<uint32_t> killedTimers;
};

extern FakeSystem fakeSystem;

// Resets fakeSystem and installs its table into systemOps.
void UseFakeSystem();

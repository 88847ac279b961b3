// Thread timers as SetTimer(null, ...) gives them on Windows: the main loop
// calls each one when it is due, never two calls at once. Unlike Windows,
// which raises periods below 10 ms to 10 ms, a timer keeps the period asked
// for (1 ms at least). Its due time advances by the period, so a loop that
// is a little late does not slow it down, and a loop late by a whole period
// or more does not make up for the missed ticks: the next one is a period
// after the late one.
#include <time.h>

#include <vector>

#include "platform/linux/linux_parts.h"

namespace {

struct ThreadTimer {
  uint32_t id;
  uint32_t periodMs;
  TimerCallback callback;
  int64_t dueMs;
};

std::vector<ThreadTimer> timers;
uint32_t nextTimerId = 1;
// The room of the list of due identifiers, kept between calls so that a
// call allocates nothing (a nested call makes a list of its own).
std::vector<uint32_t> spareDue;

}  // namespace

int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

uint32_t LinuxSetTimer(uint32_t periodMs, TimerCallback callback) {
  if (callback == nullptr) return 0;
  uint32_t period = periodMs < 1 ? 1 : periodMs;
  uint32_t id = nextTimerId++;
  if (nextTimerId == 0) nextTimerId = 1;
  timers.push_back({id, period, callback, MonotonicMs() + period});
  return id;
}

void LinuxKillTimer(uint32_t id) {
  for (size_t i = 0; i < timers.size(); ++i) {
    if (timers[i].id == id) {
      timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void RunTimersDueAt(int64_t nowMs) {
  // A callback may kill or start timers: each due one is looked up anew.
  std::vector<uint32_t> due;
  due.swap(spareDue);
  due.clear();
  for (const ThreadTimer& timer : timers) {
    if (timer.dueMs <= nowMs) due.push_back(timer.id);
  }
  for (uint32_t id : due) {
    for (ThreadTimer& timer : timers) {
      if (timer.id != id) continue;
      timer.dueMs += timer.periodMs;
      if (timer.dueMs <= nowMs) timer.dueMs = nowMs + timer.periodMs;
      TimerCallback callback = timer.callback;
      callback(nullptr, 0x0113 /* WM_TIMER */, id, static_cast<uint32_t>(nowMs));
      break;
    }
  }
  due.swap(spareDue);
}

int64_t MillisecondsToNextTimer(int64_t nowMs) {
  int64_t next = -1;
  for (const ThreadTimer& timer : timers) {
    int64_t left = timer.dueMs - nowMs;
    if (left < 0) left = 0;
    if (next < 0 || left < next) next = left;
  }
  return next;
}

void ResetTimers() {
  timers.clear();
  nextTimerId = 1;
}

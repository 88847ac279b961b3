#include "platform/fake/fake_system.h"

FakeSystem fakeSystem;

namespace {

size_t FakeGetModuleFileName(char16_t* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  const std::u16string& path = fakeSystem.modulePath;
  if (path.size() + 1 > capacity) {
    path.copy(buffer, capacity - 1);
    buffer[capacity - 1] = 0;
    return capacity;
  }
  path.copy(buffer, path.size());
  buffer[path.size()] = 0;
  return path.size();
}

LocalTime FakeGetLocalTime() { return fakeSystem.time; }

uint32_t FakeSetTimer(uint32_t periodMs, TimerCallback callback) {
  fakeSystem.timerPeriod = periodMs;
  fakeSystem.timerCallback = callback;
  fakeSystem.timerCallbackId = fakeSystem.nextTimerId;
  fakeSystem.timers[fakeSystem.nextTimerId] = {periodMs, callback};
  return fakeSystem.nextTimerId++;
}

void FakeKillTimer(uint32_t id) {
  fakeSystem.killedTimers.push_back(id);
  fakeSystem.timers.erase(id);
  if (id == fakeSystem.timerCallbackId || fakeSystem.timers.empty()) fakeSystem.timerCallback = nullptr;
}

const SystemOps fakeSystemOps = {FakeGetModuleFileName, FakeGetLocalTime, FakeSetTimer, FakeKillTimer};

}  // namespace

void UseFakeSystem() {
  fakeSystem = FakeSystem();
  systemOps = &fakeSystemOps;
}

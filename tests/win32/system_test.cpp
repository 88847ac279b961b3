// The real thread timers: two at once each call their own procedure (the
// polling tick beside the settle timer of the focus or the tray icon's
// retries), and a killed one calls nothing more.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/system.h"
#include "platform/win32/win32_platform.h"

namespace {

int firstTicks = 0, secondTicks = 0;

void FirstTick(WindowHandle, uint32_t, uintptr_t, uint32_t) { ++firstTicks; }
void SecondTick(WindowHandle, uint32_t, uintptr_t, uint32_t) { ++secondTicks; }

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

TEST(Win32SystemTest, TwoThreadTimersEachCallTheirOwnProcedure) {
  const SystemOps* ops = Win32SystemOps();
  const uint32_t first = ops->SetTimer(10, FirstTick);
  const uint32_t second = ops->SetTimer(20, SecondTick);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  PumpFor(300);
  EXPECT_GT(firstTicks, 0);
  EXPECT_GT(secondTicks, 0);

  ops->KillTimer(first);
  const int secondBefore = secondTicks;
  firstTicks = 0;
  PumpFor(200);
  EXPECT_EQ(firstTicks, 0) << "a killed timer still ticked";
  EXPECT_GT(secondTicks, secondBefore);
  ops->KillTimer(second);
}

}  // namespace

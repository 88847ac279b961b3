// The real thread timers: several run at once, each calling its own
// procedure with its own identifier, and a killed one calls nothing more;
// the 1 ms one runs on the tick thread.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/system.h"
#include "platform/win32/tick_thread.h"
#include "platform/win32/win32_platform.h"

namespace {

struct TimerRecord {
  int ticks = 0;
  uintptr_t lastId = 0;
};
TimerRecord polling;
TimerRecord retry;

void PollingTick(WindowHandle, uint32_t, uintptr_t id, uint32_t) {
  ++polling.ticks;
  polling.lastId = id;
}
void RetryTick(WindowHandle, uint32_t, uintptr_t id, uint32_t) {
  ++retry.ticks;
  retry.lastId = id;
}

// Dispatches the thread's messages until `done` or the bound of 20 s.
template <typename F>
bool PumpUntil(F done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 20000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

int markTicks = 0;
void MarkTick(WindowHandle, uint32_t, uintptr_t, uint32_t) { ++markTicks; }

// Dispatches the thread's messages until a thread timer of `periodMs`
// started now has ticked twice. A timer of that period at most that was
// killed before and still ran would have fallen due first, and Wine hands
// a thread's due timers out in the order they fell due; a tick thread that
// still posted would have posted first as well, and posted messages come
// before timers.
bool PumpPastPeriod(uint32_t periodMs) {
  markTicks = 0;
  const uint32_t mark = Win32SystemOps()->SetTimer(periodMs, MarkTick);
  if (mark == 0 || IsTickThreadId(mark)) return false;
  const bool ticked = PumpUntil([] { return markTicks >= 2; });
  Win32SystemOps()->KillTimer(mark);
  return ticked;
}

}  // namespace

// The polling timer is started first and the tray icon's retry second, as
// when the taskbar refuses the icon at start: the second must not take the
// first one's ticks.
TEST(Win32ThreadTimers, EachTimerCallsItsOwnProcedure) {
  const SystemOps* ops = Win32SystemOps();
  polling = TimerRecord{};
  retry = TimerRecord{};
  const uint32_t pollingId = ops->SetTimer(1, PollingTick);
  const uint32_t retryId = ops->SetTimer(50, RetryTick);
  ASSERT_NE(pollingId, 0u);
  ASSERT_NE(retryId, 0u);
  ASSERT_NE(pollingId, retryId);

  // Ticks of 1 ms (on the tick thread) more often than of 50 ms.
  EXPECT_TRUE(PumpUntil([] { return retry.ticks >= 2 && polling.ticks > retry.ticks; }))
      << polling.ticks << " ticks of 1 ms against " << retry.ticks << " of 50 ms";
  EXPECT_EQ(polling.lastId, pollingId);
  EXPECT_EQ(retry.lastId, retryId);

  // Killing the retry leaves the polling running, and the retry silent,
  // even for a tick already queued.
  ops->KillTimer(retryId);
  const TimerRecord retryAtKill = retry;
  const int pollingAtKill = polling.ticks;
  EXPECT_TRUE(PumpPastPeriod(50)) << "no ticks of a timer of 50 ms";
  EXPECT_EQ(retry.ticks, retryAtKill.ticks);
  EXPECT_GT(polling.ticks, pollingAtKill);

  // A timer started again after a kill has its own procedure too.
  const uint32_t againId = ops->SetTimer(20, RetryTick);
  ASSERT_NE(againId, 0u);
  EXPECT_TRUE(PumpUntil([&] { return retry.ticks > retryAtKill.ticks; })) << "no tick after the start again";
  EXPECT_EQ(retry.lastId, againId);
  EXPECT_EQ(polling.lastId, pollingId);

  ops->KillTimer(againId);
  ops->KillTimer(pollingId);
  const int pollingAtEnd = polling.ticks;
  const int retryAtEnd = retry.ticks;
  EXPECT_TRUE(PumpPastPeriod(20)) << "no ticks of a timer of 20 ms";
  EXPECT_EQ(polling.ticks, pollingAtEnd);
  EXPECT_EQ(retry.ticks, retryAtEnd);
}

// The 1 ms timer runs on a tick thread of its own, whose ticks the
// thread's message loops dispatch as posted messages.
namespace {

struct TickRecord {
  volatile int ticks = 0;
  int nested = 0;         // ticks that began while another ran
  bool running = false;
  DWORD thread = 0;       // the thread of the last tick
  int slowTicks = 0;      // the first this many ticks take kSlowTickMs
  int queuedAfterSlow = -1;  // the ticks waiting when the last slow tick ended
  HWND volatile closeAfter = nullptr;
  volatile int closeAt = 0;  // ticks after which closeAfter is sent IDOK
};
TickRecord ticks;
constexpr DWORD kSlowTickMs = 60;

// This thread's tick window (a program under test may have one of its own).
HWND TickWindow() {
  HWND window = nullptr;
  while ((window = FindWindowExW(HWND_MESSAGE, window, L"QuorvaneTicks", nullptr)) != nullptr) {
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) return window;
  }
  return nullptr;
}

// The tick messages waiting in this thread's queue, counted and put back.
int CountQueuedTicks() {
  MSG waiting[64];
  int queued = 0;
  while (queued < 64 && PeekMessageW(&waiting[queued], TickWindow(), 0, 0, PM_REMOVE)) ++queued;
  for (int i = 0; i < queued; ++i) PostMessageW(waiting[i].hwnd, waiting[i].message, waiting[i].wParam, waiting[i].lParam);
  return queued;
}

void RecordTick(WindowHandle, uint32_t, uintptr_t, uint32_t) {
  if (ticks.running) ++ticks.nested;
  ticks.running = true;
  ++ticks.ticks;
  ticks.thread = GetCurrentThreadId();
  if (ticks.ticks <= ticks.slowTicks) {
    // The tick's own work, which takes this long: its length is the point,
    // as some 60 periods of the timer pass while it runs.
    Sleep(kSlowTickMs);
    ticks.queuedAfterSlow = CountQueuedTicks();
  }
  if (ticks.closeAfter != nullptr && ticks.ticks >= ticks.closeAt) {
    PostMessageW(ticks.closeAfter, WM_COMMAND, IDOK, 0);
    ticks.closeAfter = nullptr;
  }
  ticks.running = false;
}

// The tick messages waiting in this thread's queue, taken and dispatched.
// All are taken before the first is dispatched: a tick dispatched lets the
// tick thread post the next, which is not one that waited.
int TakeQueuedTicks() {
  MSG waiting[64];
  int queued = 0;
  while (queued < 64 && PeekMessageW(&waiting[queued], TickWindow(), 0, 0, PM_REMOVE)) ++queued;
  for (int i = 0; i < queued; ++i) DispatchMessageW(&waiting[i]);
  return queued;
}

class Win32TickThread : public testing::Test {
 protected:
  void SetUp() override { ticks = TickRecord{}; }
  void TearDown() override {
    if (id != 0) Win32SystemOps()->KillTimer(id);
  }
  void Start() {
    id = Win32SystemOps()->SetTimer(1, RecordTick);
    ASSERT_NE(id, 0u) << "the 1 ms timer did not start";
    ASSERT_TRUE(IsTickThreadId(id)) << "the 1 ms timer is a user32 thread timer, which ticks every 10 ms at best";
  }
  uint32_t id = 0;
};

}  // namespace

TEST_F(Win32TickThread, TicksRunOnTheStartingThreadOneAtATimeAndNoneAfterTheKill) {
  ASSERT_NO_FATAL_FAILURE(Start());
  RecordProperty("timer", RunningTickTimerKind() == TickTimerKind::HighResolution ? "high resolution"
                          : RunningTickTimerKind() == TickTimerKind::RaisedClock ? "timeBeginPeriod(1)"
                                                                                   : "ordinary");
  EXPECT_NE(RunningTickTimerKind(), TickTimerKind::None);
  ASSERT_NE(TickWindow(), nullptr);
  ASSERT_TRUE(PumpUntil([] { return ticks.ticks >= 50; })) << "fewer than 50 ticks in 20 s";
  EXPECT_EQ(ticks.thread, GetCurrentThreadId()) << "a tick ran on another thread";

  // While the thread is away, a hundred wake-ups leave one tick queued, not a pile.
  // The time away is the point (a hundred periods, and less than the 500 ms
  // after which the tick thread posts a tick not taken again).
  Sleep(100);
  EXPECT_EQ(TakeQueuedTicks(), 1);
  EXPECT_EQ(ticks.nested, 0);

  // A tick queued before the kill calls nothing, and none comes after it.
  Sleep(20);
  Win32SystemOps()->KillTimer(id);
  id = 0;
  EXPECT_EQ(RunningTickTimerKind(), TickTimerKind::None);
  const int atKill = ticks.ticks;
  EXPECT_TRUE(PumpPastPeriod(10)) << "no ticks of a timer of 10 ms";
  EXPECT_EQ(ticks.ticks, atKill);

  // Started again, it ticks again.
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(PumpUntil([&] { return ticks.ticks >= atKill + 20; })) << "no ticks after a restart";
}

// A tick that takes long is not followed by the ticks it missed, and the
// thread does not queue them meanwhile either.
TEST_F(Win32TickThread, ASlowTickIsFollowedByOneQueuedTickOnly) {
  ticks.slowTicks = 1;
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(PumpUntil([] { return ticks.queuedAfterSlow >= 0; }));
  EXPECT_EQ(ticks.queuedAfterSlow, 1) << "the ticks of the slow tick's " << kSlowTickMs << " ms";
  EXPECT_TRUE(PumpUntil([] { return ticks.ticks >= 10; })) << "the ticks did not go on after the slow one";
}

// A modal loop of the thread (here a message box's) dispatches the ticks.
TEST_F(Win32TickThread, TicksArriveWhileAMessageBoxIsOpen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(PumpUntil([] { return ticks.ticks >= 1; }));
  const int before = ticks.ticks;
  // The box is closed by the 30th tick after it opened, or by the thread
  // below after 20 s, when no tick came.
  static volatile LONG boxClosed;
  boxClosed = 0;
  struct Closer {
    static DWORD WINAPI Run(void*) {
      for (DWORD waited = 0; waited < 20000 && boxClosed == 0; waited += 20) {
        Sleep(20);
        HWND box = FindWindowW(L"#32770", L"Ticks");
        if (box == nullptr || ticks.closeAt != 0) continue;
        ticks.closeAt = ticks.ticks + 30;
        MemoryBarrier();
        ticks.closeAfter = box;
      }
      if (boxClosed == 0) PostMessageW(FindWindowW(L"#32770", L"Ticks"), WM_COMMAND, IDOK, 0);
      return 0;
    }
  };
  HANDLE closer = CreateThread(nullptr, 0, Closer::Run, nullptr, 0, nullptr);
  ASSERT_NE(closer, nullptr);
  MessageBoxW(nullptr, L"Ticks arrive while this box is open.", L"Ticks", MB_OK);
  boxClosed = 1;
  EXPECT_GE(ticks.ticks, before + 30) << "the message box's loop did not dispatch the ticks";
  WaitForSingleObject(closer, INFINITE);
  CloseHandle(closer);
}

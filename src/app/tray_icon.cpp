#include "app/tray_icon.h"

#include "base/log.h"
#include "base/shell_state.h"
#include "platform/system.h"
#include "platform/tray.h"

namespace {

bool awayForDialog = false;
bool stopped = false;
uint32_t retryTimer = 0;
int attemptsLeft = 0;

void StopRetries() {
  if (retryTimer != 0) systemOps->KillTimer(retryTimer);
  retryTimer = 0;
  attemptsLeft = 0;
}

void RetryTick(WindowHandle, uint32_t, uintptr_t, uint32_t) {
  if (awayForDialog || stopped || trayOps->Notify(TrayAction::Add, szTip)) {
    StopRetries();
    return;
  }
  if (--attemptsLeft <= 0) {
    WriteLog(u"[ShellShowTrayIcon()] The tray refused the icon every time: no more tries");
    StopRetries();
  }
}

// Adds the icon; an icon the tray still has takes the tip instead.
bool AddOrModify() {
  return trayOps->Notify(TrayAction::Add, szTip) || trayOps->Notify(TrayAction::Modify, szTip);
}

}  // namespace

void ShellShowTrayIcon() {
  if (stopped) return;
  awayForDialog = false;
  if (trayOps->Notify(TrayAction::Add, szTip)) {
    StopRetries();
    return;
  }
  WriteLog(u"[ShellShowTrayIcon()] The tray refused the icon: trying again on a timer");
  attemptsLeft = kTrayAddAttempts - 1;
  if (retryTimer == 0) retryTimer = systemOps->SetTimer(kTrayRetryPeriodMs, RetryTick);
}

bool ShellHideTrayIconForDialog() {
  if (!trayOps->Notify(TrayAction::Delete, szTip)) return false;
  awayForDialog = true;
  StopRetries();
  return true;
}

void ShellTaskbarCreated() {
  if (awayForDialog || stopped) return;
  WriteLog(u"[TaskbarCreated] The icon is added again");
  if (AddOrModify()) {
    StopRetries();
    return;
  }
  attemptsLeft = kTrayAddAttempts;
  if (retryTimer == 0) retryTimer = systemOps->SetTimer(kTrayRetryPeriodMs, RetryTick);
}

void ShellStopTrayIcon() {
  stopped = true;
  StopRetries();
}

void ResetTrayIcon() {
  awayForDialog = false;
  stopped = false;
  retryTimer = 0;
  attemptsLeft = 0;
}

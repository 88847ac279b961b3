#include "app/linux/headless_loop.h"

#include "app/shell_lifecycle.h"
#include "platform/linux/linux_platform.h"

int RunHeadless() {
  ShellCreate();
  while (!StopRequested()) {
    if (PumpLinuxEvents()) ShellJoyDevicesChanged();
    RunDueTimers();
    WaitForWork(MillisecondsToNextWork());
  }
  ShellStop();
  return 0;
}

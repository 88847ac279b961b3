// The executable's path and the local time on POSIX systems, for native runs.
// No program runs a message loop natively, so there is no thread timer here.
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/system.h"
#include "text/utf.h"

namespace {

size_t PosixGetModuleFileName(char16_t* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::u16string text;
  if (n <= 0 || !Utf8ToUtf16(path, static_cast<size_t>(n), text)) {
    buffer[0] = 0;
    return 0;
  }
  if (text.size() + 1 > capacity) {
    text.copy(buffer, capacity - 1);
    buffer[capacity - 1] = 0;
    return capacity;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return text.size();
}

LocalTime PosixGetLocalTime() {
  timeval now;
  gettimeofday(&now, nullptr);
  tm local;
  localtime_r(&now.tv_sec, &local);
  LocalTime t;
  t.wYear = static_cast<uint16_t>(local.tm_year + 1900);
  t.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  t.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  t.wDay = static_cast<uint16_t>(local.tm_mday);
  t.wHour = static_cast<uint16_t>(local.tm_hour);
  t.wMinute = static_cast<uint16_t>(local.tm_min);
  t.wSecond = static_cast<uint16_t>(local.tm_sec);
  t.wMilliseconds = static_cast<uint16_t>(now.tv_usec / 1000);
  return t;
}

const SystemOps posixSystemOps = {PosixGetModuleFileName, PosixGetLocalTime, nullptr, nullptr};

}  // namespace

const SystemOps* PosixSystemOps() { return &posixSystemOps; }

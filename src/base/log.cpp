#include "base/log.h"

#include <cstdio>

#include "base/shell_state.h"
#include "platform/files.h"
#include "platform/system.h"
#include "text/text.h"
#include "text/utf.h"

bool logEnabled = false;

namespace {

FileStream* logStream = nullptr;
bool logFailed = false;  // a write failed: later writes of the run are dropped
std::string entry;       // reused, so an entry costs no allocation once warm

// Appends UTF-8 for the text; a line feed becomes CR LF as a text-mode
// stream writes it, and an unpaired surrogate becomes U+FFFD.
void AppendEntryText(const char16_t* text) {
  for (const char16_t* p = text; *p != 0;) {
    if (*p == u'\n') {
      entry += "\r\n";
      ++p;
    } else {
      AppendUtf8(entry, TakeCodePoint(p));
    }
  }
}

}  // namespace

void CloseLog() {
  logEnabled = false;
  if (logStream != nullptr) {
    fileOps->Close(logStream);
    logStream = nullptr;
  }
}

void InitLog() {
  CloseLog();
  logFailed = false;
  char16_t path[kPathCapacity];
  if (!ProgramFilePath(ProgramFile::Log, path)) return;
  // Probe first, so a missing file stays missing.
  FileStream* probe = fileOps->OpenRead(path);
  if (probe == nullptr) return;
  logStream = fileOps->OpenAppend(path);
  logEnabled = logStream != nullptr;
  fileOps->Close(probe);
}

void WriteLog(const char16_t* text) {
  if (!logEnabled) return;
  if (logFailed) return;
  LocalTime t = systemOps->GetLocalTime();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d-%02d:%02d:%02d.%03d\t", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  entry.assign("\r\n");
  entry += stamp;
  AppendEntryText(text);
  if (!fileOps->Write(logStream, entry.data(), entry.size()) || !fileOps->Flush(logStream)) {
    logFailed = true;
  }
}

void WriteLogNumber(const char16_t* prefix, int64_t number, const char16_t* suffix) {
  if (!logEnabled) return;
  std::u16string text(prefix);
  AppendDecimal(text, number);
  text += suffix;
  WriteLog(text.c_str());
}

void ResetLog() {
  CloseLog();
  logFailed = false;
}

#include "app/log.h"

#include <cstdio>

#include "app/shell_state.h"
#include "platform/files.h"
#include "platform/system.h"
#include "text/text.h"

bool logEnabled = false;

namespace {

FileStream* logStream = nullptr;
bool logFailed = false;  // a write failed: later writes of the run are dropped
std::string entry;       // reused, so an entry costs no allocation once warm

// Appends UTF-8 for the text; a line feed becomes CR LF as a text-mode
// stream writes it, and an unpaired surrogate becomes U+FFFD.
void AppendEntryText(const char16_t* text) {
  for (const char16_t* p = text; *p != 0; ++p) {
    uint32_t cp = *p;
    if (cp == u'\n') {
      entry += "\r\n";
      continue;
    }
    if (cp < 0x80) {
      entry.push_back(static_cast<char>(cp));
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x800) {
      entry.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else if (cp < 0x10000) {
      entry.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      entry.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    } else {
      entry.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      entry.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      entry.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    if (cp >= 0x80) entry.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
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
  if (!ModulePathWithSuffix(u".log", path)) return;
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

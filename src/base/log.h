#pragma once
// The diagnostic trace: on only when the log file already exists (beside the
// executable, named after it with ".log" appended, unless the platform places
// it elsewhere; see ProgramFilePath). Each entry is a line break,
// a local time stamp, a tab and the text, flushed at once.
#include <cstdint>
#include <string>

extern bool logEnabled;

// (Re)opens the log for appending if and only if the log file exists and can
// be opened; never creates it.
void InitLog();

// Writes one entry while the log is on; does nothing otherwise.
void WriteLog(const char16_t* text);
inline void WriteLog(const std::u16string& text) { WriteLog(text.c_str()); }

// Writes `prefix`, `number` in decimal and `suffix` as one entry; the text is
// only built while the log is on.
void WriteLogNumber(const char16_t* prefix, int64_t number, const char16_t* suffix);

// Switches the trace off and closes the file; harmless when already closed.
void CloseLog();

// Program start: log off, no file.
void ResetLog();

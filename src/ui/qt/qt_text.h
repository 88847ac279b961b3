#pragma once
// UTF-16 text of the core to and from QString, which is UTF-16 as well.
#include <QString>

#include <cstddef>

inline QString ToQString(const char16_t* text) { return text != nullptr ? QString::fromUtf16(text) : QString(); }

// At most capacity - 1 units and a terminator; returns the units copied.
inline size_t CopyQString(const QString& text, char16_t* buffer, size_t capacity) {
  if (capacity == 0) return 0;
  size_t n = static_cast<size_t>(text.size());
  if (n > capacity - 1) n = capacity - 1;
  const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
  for (size_t i = 0; i < n; ++i) buffer[i] = units[i];
  buffer[n] = 0;
  return n;
}

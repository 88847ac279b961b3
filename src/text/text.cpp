#include "text/text.h"

#include <climits>

size_t TextLength(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

static size_t CopyInto(char16_t* dst, size_t room, const char16_t* src) {
  // room counts the terminator.
  if (room == 0) return 0;
  size_t n = 0;
  while (src[n] != 0 && n + 1 < room) ++n;
  // Keep a pair whole: if the cut falls after a high surrogate whose low
  // half did not fit, drop the high half too.
  if (n > 0 && src[n] != 0 && IsHighSurrogate(src[n - 1])) --n;
  for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  dst[n] = 0;
  return n;
}

size_t CopyText(char16_t* dst, size_t capacity, const char16_t* src) {
  return CopyInto(dst, capacity, src);
}

size_t AppendText(char16_t* dst, size_t capacity, const char16_t* src) {
  if (capacity == 0) return 0;
  size_t used = 0;
  while (used + 1 < capacity && dst[used] != 0) ++used;
  dst[used] = 0;
  return CopyInto(dst + used, capacity - used, src);
}

bool TextEquals(const char16_t* a, const char16_t* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

static bool IsWhiteSpace(char16_t c) {
  // What iswspace accepts in the "C" locale, which _wtoi skips.
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

int32_t ParseInt(const char16_t* text) {
  const char16_t* p = text;
  while (IsWhiteSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'-' || *p == u'+') {
    negative = *p == u'-';
    ++p;
  }
  // Accumulate towards the limit of the sign given, saturating there.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  int64_t value = 0;
  while (*p >= u'0' && *p <= u'9') {
    value = value * 10 + (*p - u'0');
    if (value > limit) value = limit;
    ++p;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

void AppendDecimal(std::u16string& out, uint64_t value) {
  char16_t digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

void AppendDecimal(std::u16string& out, int64_t value) {
  if (value < 0) {
    out.push_back(u'-');
    AppendDecimal(out, static_cast<uint64_t>(0) - static_cast<uint64_t>(value));
  } else {
    AppendDecimal(out, static_cast<uint64_t>(value));
  }
}

#pragma once
// Conversion between UTF-8 bytes and UTF-16 text, code points up to U+10FFFF.
// No byte order mark is written or recognised. Each call starts afresh.
#include <cstddef>
#include <cstdint>
#include <string>

// Appends the UTF-16 form of `size` UTF-8 bytes to `out`. Returns false, with
// `out` in an unspecified state, for bytes that are not valid UTF-8
// (overlong forms, encoded surrogates, values above U+10FFFF, cut sequences).
bool Utf8ToUtf16(const char* data, size_t size, std::u16string& out);

// Appends the UTF-8 form of `length` UTF-16 units to `out`. Returns false for
// an unpaired surrogate.
bool Utf16ToUtf8(const char16_t* text, size_t length, std::string& out);

// Takes the code point at `p` (a surrogate pair is one) and moves `p` past
// it. An unpaired surrogate, which has no UTF-8 form, gives U+FFFD.
uint32_t TakeCodePoint(const char16_t*& p);

// Appends the UTF-8 bytes of one code point (at most U+10FFFF).
void AppendUtf8(std::string& out, uint32_t codePoint);

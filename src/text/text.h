#pragma once
// Helpers for the UTF-16 texts the program keeps in fixed-size buffers:
// bounded copies that always leave a terminator, comparison, and decimal
// numbers in both directions.
#include <cstddef>
#include <cstdint>
#include <string>

size_t TextLength(const char16_t* text);

// Copies src into dst, which holds `capacity` units including the terminator.
// A text that does not fit is cut, never in the middle of a surrogate pair.
// Returns the number of units copied, terminator excluded.
size_t CopyText(char16_t* dst, size_t capacity, const char16_t* src);

// Appends src to the text already in dst, within the same rules as CopyText.
size_t AppendText(char16_t* dst, size_t capacity, const char16_t* src);

bool TextEquals(const char16_t* a, const char16_t* b);

// Reads a number the way the C library's _wtoi does: leading white space,
// an optional sign, decimal digits up to the first other character; no
// digits give 0, and a number beyond the signed 32-bit range gives the
// nearest limit.
int32_t ParseInt(const char16_t* text);

// Plain decimal: digits, a leading "-" for negative values, nothing else.
void AppendDecimal(std::u16string& out, int64_t value);
void AppendDecimal(std::u16string& out, uint64_t value);
inline void AppendDecimal(std::u16string& out, int32_t value) { AppendDecimal(out, static_cast<int64_t>(value)); }
inline void AppendDecimal(std::u16string& out, uint32_t value) { AppendDecimal(out, static_cast<uint64_t>(value)); }
inline void AppendDecimal(std::u16string& out, int16_t value) { AppendDecimal(out, static_cast<int64_t>(value)); }
inline void AppendDecimal(std::u16string& out, uint8_t value) { AppendDecimal(out, static_cast<uint64_t>(value)); }

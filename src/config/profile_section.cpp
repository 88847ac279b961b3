/*
 * Cuts one section out of a file's text in a single pass over its lines, noting where the wanted
 * section line begins and where the next section line follows. Bytes outside that range are copied
 * as they are, line ends included.
 */
#include "config/profile_section.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Bytes above 0x7F pass unchanged, so non-ASCII letters in UTF-8 names must match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trimmed(const std::string& text, size_t begin, size_t end) {
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// For the line [begin, end) (LF excluded): whether it is a section line, and its name.
bool SectionLine(const std::string& text, size_t begin, size_t end, std::string& name) {
  if (end > begin && text[end - 1] == '\r') --end;
  size_t p = begin;
  while (p < end && IsBlank(text[p])) ++p;
  if (p == end || text[p] != '[') return false;
  // Without a "]" the name runs to the end of the line. The search goes backwards to find the last
  // one: "[a]b]" gives the name "a]b".
  size_t close = end;
  for (size_t q = end; q > p + 1; --q) {
    if (text[q - 1] == ']') {
      close = q - 1;
      break;
    }
  }
  name = Trimmed(text, p + 1, close);
  return true;
}

}  // namespace

std::string RemoveSectionLines(const std::string& bytes, const std::string& section) {
  const std::string wanted = Trimmed(section, 0, section.size());
  size_t removeBegin = std::string::npos;
  size_t removeEnd = bytes.size();
  std::string name;
  for (size_t begin = 0; begin < bytes.size();) {
    size_t lf = bytes.find('\n', begin);
    size_t end = lf == std::string::npos ? bytes.size() : lf;
    size_t next = lf == std::string::npos ? bytes.size() : lf + 1;
    if (SectionLine(bytes, begin, end, name)) {
      // Tested before the name, so a second section of the same name ends the removal and stays.
      // In "[a]\r\nx=1\r\n[b]\r\n", removing "a" cuts bytes 0 to 9 and leaves "[b]\r\n".
      if (removeBegin != std::string::npos) {
        removeEnd = begin;
        break;
      }
      if (SameName(name, wanted)) removeBegin = begin;
    }
    begin = next;
  }
  if (removeBegin == std::string::npos) return bytes;
  return bytes.substr(0, removeBegin) + bytes.substr(removeEnd);
}

#include "config/program_match.h"

#include "config/mapper_config.h"
#include "text/text.h"

namespace {

// Case folding for the letters of file names: Latin (ASCII and Latin-1),
// Greek and Cyrillic capitals to their small letters.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

bool IsSeparator(char16_t c) { return c == u';' || c == u'\r' || c == u'\n'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Units one "?" takes at `name`: a surrogate pair is one character.
size_t CharLength(const char16_t* name, size_t at, size_t length) {
  const char16_t c = name[at];
  return c >= 0xD800 && c <= 0xDBFF && at + 1 < length && name[at + 1] >= 0xDC00 && name[at + 1] <= 0xDFFF ? 2 : 1;
}

// Wildcard match over the whole of both texts, case ignored. A failed
// match after a "*" lets that "*" take one more character, so the work
// stays within entry length times name length.
bool WildMatch(const char16_t* entry, size_t entryLength, const char16_t* name, size_t nameLength) {
  size_t e = 0, n = 0;
  size_t starAt = entryLength, resumeAt = 0;
  while (n < nameLength) {
    if (e < entryLength && entry[e] == u'*') {
      starAt = e++;
      resumeAt = n;
      continue;
    }
    if (e < entryLength && entry[e] == u'?') {
      ++e;
      n += CharLength(name, n, nameLength);
      continue;
    }
    if (e < entryLength && Fold(entry[e]) == Fold(name[n])) {
      ++e;
      ++n;
      continue;
    }
    if (starAt == entryLength) return false;
    e = starAt + 1;
    resumeAt += CharLength(name, resumeAt, nameLength);
    n = resumeAt;
  }
  while (e < entryLength && entry[e] == u'*') ++e;
  return e == entryLength;
}

bool EndsWithExe(const char16_t* name, size_t length) {
  static const char16_t exe[] = u".exe";
  if (length <= 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (Fold(name[length - 4 + i]) != exe[i]) return false;
  }
  return true;
}

bool HasWildcard(const char16_t* entry, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (entry[i] == u'*' || entry[i] == u'?') return true;
  }
  return false;
}

}  // namespace

// "game" matches "game.exe", and a plain "game.exe" matches "game" (a WM_CLASS
// or a native program's name); "*.exe" still matches only names ending so.
bool ProgramEntryMatches(const char16_t* entry, size_t length, const char16_t* name) {
  const size_t nameLength = TextLength(name);
  if (length == 0 || nameLength == 0) return false;
  if (WildMatch(entry, length, name, nameLength)) return true;
  if (EndsWithExe(name, nameLength) && WildMatch(entry, length, name, nameLength - 4)) return true;
  return EndsWithExe(entry, length) && !HasWildcard(entry, length) && WildMatch(entry, length - 4, name, nameLength);
}

bool ProgramsMatch(const char16_t* programs, const char16_t* name) {
  if (name[0] == 0) return false;
  for (size_t i = 0; programs[i] != 0;) {
    while (IsSeparator(programs[i]) || IsBlank(programs[i])) ++i;
    const size_t start = i;
    while (programs[i] != 0 && !IsSeparator(programs[i])) ++i;
    size_t end = i;
    while (end > start && IsBlank(programs[end - 1])) --end;
    if (end > start && ProgramEntryMatches(programs + start, end - start, name)) return true;
  }
  return false;
}

int32_t FindConfigForProgram(const char16_t* const* names, int count, int* matchedName) {
  for (size_t k = 0; k < mapperConfigList.size(); ++k) {
    const char16_t* programs = mapperConfigList[k].programs;
    if (programs[0] == 0) continue;
    for (int n = 0; n < count; ++n) {
      if (!ProgramsMatch(programs, names[n])) continue;
      if (matchedName != nullptr) *matchedName = n;
      return static_cast<int32_t>(k);
    }
  }
  return -1;
}

bool AnyConfigListsPrograms() {
  for (const MapperConfig& config : mapperConfigList) {
    for (const char16_t* c = config.programs; *c != 0; ++c) {
      if (!IsSeparator(*c) && !IsBlank(*c)) return true;
    }
  }
  return false;
}

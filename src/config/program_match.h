#pragma once
// The "programs" list of a configuration against the names of the program
// whose window has the focus. Entries are separated by ";" (or line breaks)
// and trimmed of spaces; an entry matches a name when the two are equal,
// ignoring case, with or without the name's ".exe"; "*" in an entry stands
// for any run of characters and "?" for one.
#include <cstddef>
#include <cstdint>

// One entry of `length` units against one name.
bool ProgramEntryMatches(const char16_t* entry, size_t length, const char16_t* name);

// Some entry of `programs` matches `name`.
bool ProgramsMatch(const char16_t* programs, const char16_t* name);

// The first configuration of mapperConfigList, in list order, with an entry
// that matches one of the `count` names (empty names match nothing), or -1.
// `matchedName` gets the position of the name that matched.
int32_t FindConfigForProgram(const char16_t* const* names, int count, int* matchedName);

// Some configuration lists a program (its list holds an entry).
bool AnyConfigListsPrograms();

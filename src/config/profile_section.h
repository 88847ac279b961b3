#pragma once
// Removing one section from the bytes of an INI file the way the platform's
// profile functions do it, for the native and the in-memory file tables.
#include <string>

// Returns `bytes` without the first section whose name equals `section`
// (UTF-8), compared case-insensitively for ASCII letters: its section line and
// every line up to the next section line go. A section line is a line that
// begins with "[" after spaces and tabs; its name runs to the last "]" of the
// line and is compared without surrounding spaces and tabs. Text without such
// a section comes back unchanged.
std::string RemoveSectionLines(const std::string& bytes, const std::string& section);

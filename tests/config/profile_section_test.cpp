#include "config/profile_section.h"

#include <gtest/gtest.h>

namespace {

struct RemoveCase {
  const char* what;
  std::string before;
  std::string section;
  std::string after;
};

TEST(ProfileSectionTest, RemovesTheSectionUpToTheNextOne) {
  const RemoveCase cases[] = {
      {"middle section", "version=11\r\n[A]\r\na=1\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n", "B",
       "version=11\r\n[A]\r\na=1\r\n[C]\r\nc=1\r\n"},
      {"last section", "[A]\r\na=1\r\n[B]\r\nb=1\r\n", "B", "[A]\r\na=1\r\n"},
      {"last line without line end", "[A]\r\na=1\r\n[B]\r\nb=1", "B", "[A]\r\na=1\r\n"},
      {"case of ASCII letters ignored", "[A]\r\n[Game]\r\ng=1\r\n[B]\r\n", "gAME", "[A]\r\n[B]\r\n"},
      {"other letters compared as they are", "[\xC3\xA9]\r\ne=1\r\n", "\xC3\x89", "[\xC3\xA9]\r\ne=1\r\n"},
      {"first of two with the same name", "[A]\r\na=1\r\n[A]\r\na=2\r\n", "A", "[A]\r\na=2\r\n"},
      {"spaces around the name", "  [ A ]\r\na=1\r\n[B]\r\n", "A", "[B]\r\n"},
      {"top-level keys stay", "version=11\r\nselected=0\r\n[A]\r\n", "A", "version=11\r\nselected=0\r\n"},
      {"no such section", "[A]\r\na=1\r\n", "B", "[A]\r\na=1\r\n"},
      {"a key that looks like the name", "A=1\r\n[B]\r\n", "A", "A=1\r\n[B]\r\n"},
      {"empty name", "[]\r\nx=1\r\n[B]\r\n", "", "[B]\r\n"},
      {"LF alone", "[A]\na=1\n[B]\n", "A", "[B]\n"},
  };
  for (const RemoveCase& c : cases) EXPECT_EQ(RemoveSectionLines(c.before, c.section), c.after) << c.what;
}

}  // namespace

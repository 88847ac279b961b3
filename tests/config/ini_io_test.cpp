/*
 * Checks CIniIO in both directions over the fake files: from bytes to callbacks, and from values
 * to escaped UTF-8 bytes. ReadEvents turns each callback into one string, so that the reading of a
 * whole file can be compared with a list; ModelEvents builds the same kind of list in a simpler
 * way for a large generated file. The second constructor argument is true for reading and false
 * for writing. A writer gathers its lines and replaces the file at Finish or, where a test does
 * not call it, when the writer goes out of scope, so those tests put the writer in an inner block
 * and look at the file after it.
 */
#include "config/ini_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_test_support.h"

namespace {

const std::u16string kPath = u"C:\\data\\test.ini";

// Reads `bytes` as a file and returns one text per callback: "[name]" for a
// section line, "section:key=value" for a key line ("-" for no section, no
// "=value" for a null value); UTF-8 for comparison.
std::vector<std::string> ReadEvents(const std::string& bytes, bool* result = nullptr) {
  // Replaces the whole content, so several calls in one test each read only their own bytes.
  fakeFiles.files[kPath].bytes = bytes;
  std::vector<std::string> events;
  CIniIO iniIO(kPath.c_str(), true);
  bool r = iniIO.Read([&events](const char16_t* section, const char16_t* key, const char16_t* value) {
    // A null key is what marks a section line. An empty key is still a key line: "=v" gives
    // "-:=v".
    if (key == nullptr) {
      events.push_back("[" + Utf8(section) + "]");
    } else {
      std::string e = (section != nullptr ? Utf8(section) : std::string("-")) + ":" + Utf8(key);
      if (value != nullptr) e += "=" + Utf8(value);
      events.push_back(e);
    }
    return true;
  });
  if (result != nullptr) *result = r;
  return events;
}

class IniIOTest : public ::testing::Test {
 protected:
  void SetUp() override { StartProgramOnFakes(); }
};

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> events;
};

TEST_F(IniIOTest, ReadsLinesIntoCallbacks) {
  // 3000 bytes is beyond the limit of 2048 for one line, so a line holding this name is skipped.
  const std::string longName(3000, 'n');
  // A section line loses its first and last character, whatever the last one is: "[abc" gives "ab"
  // and "[abc] " gives "abc]". The split at the first equals sign comes before unescaping, so
  // "a\=b" becomes the key "a\" and the value "b"; the backslash then ends its text and stays.
  // Cases with a zero byte pass their length, as the literal would otherwise end at that byte.
  const ReadCase cases[] = {
      {"escaped section", "[a\\-b\\(c\\)]\r\n", {"[a=b[c]]"}},
      {"value with CR LF", "[s]\r\nk=a\\r\\nb\r\n", {"[s]", "s:k=a\r\nb"}},
      {"backslash", "p=C:\\\\dir\r\n", {"-:p=C:\\dir"}},
      {"empty value", "key=\r\n", {"-:key="}},
      {"no equals", "key\r\n", {"-:key"}},
      {"empty key", "=v\r\n", {"-:=v"}},
      {"first equals splits", "a=b=c\r\n", {"-:a=b=c"}},
      {"equals found before unescaping", "a\\=b\r\n", {"-:a\\=b"}},
      {"section without bracket", "[abc\r\n", {"[ab]"}},
      {"space after bracket", "[abc] \r\n", {"[abc]]"}},
      {"last character outside the BMP goes whole", "[a\xF0\x9F\x8E\xAE\r\n", {"[a]"}},
      {"lone bracket", "[\r\n", {"[]"}},
      {"empty brackets", "[]\r\n", {"[]"}},
      {"blank lines", "\r\n\n\r\n", {}},
      {"last line without LF", "a=1\r\nb=2", {"-:a=1", "-:b=2"}},
      {"LF alone", "[s]\nk=v\n", {"[s]", "s:k=v"}},
      {"inner CR stays", "a\rb=c\r\n", {"-:a\rb=c"}},
      {"only one CR goes", "a=b\r\r\n", {"-:a=b\r"}},
      {"byte order mark passed over", "\xEF\xBB\xBFversion=11\r\n", {"-:version=11"}},
      {"byte order mark only at the start", "a=1\r\n\xEF\xBB\xBF" "b=2\r\n", {"-:a=1", "-:\xEF\xBB\xBF" "b=2"}},
      {"white space kept", " key = value \r\n", {"-: key = value "}},
      {"no comments", ";note\r\n", {"-:;note"}},
      {"keys before and after sections", "t=1\r\n[A]\r\nk=2\r\n[B]\r\nk=3\r\n",
       {"-:t=1", "[A]", "A:k=2", "[B]", "B:k=3"}},
      {"line ends at zero byte", std::string("ab\0cd=e\r\nx=y\r\n", 14), {"-:ab", "-:x=y"}},
      {"zero byte first", std::string("\0a=b\r\n", 6), {}},
      {"non-ASCII and beyond the BMP", "[\xC3\xA9t\xC3\xA9]\r\nmemo=\xF0\x9F\x8E\xAE\r\n",
       {"[\xC3\xA9t\xC3\xA9]", "\xC3\xA9t\xC3\xA9:memo=\xF0\x9F\x8E\xAE"}},
      // Lines the reader cannot take are skipped; so are the keys of a
      // section line it cannot take, up to the next section it can.
      {"unknown escape in a key line", "[s]\r\na\\tb=1\r\nc=2\r\n", {"[s]", "s:c=2"}},
      {"unknown escape in a value", "[s]\r\na=\\x\r\nc=2\r\n", {"[s]", "s:c=2"}},
      {"unknown escape in a section", "[A]\r\nk=1\r\n[b\\q]\r\nk=2\r\n[C]\r\nk=3\r\n",
       {"[A]", "A:k=1", "[C]", "C:k=3"}},
      {"invalid UTF-8 in a key line", "[s]\r\na=\xC3\r\nc=\xFF\xFE\r\nd=\xED\xA0\x80\r\ne=1\r\n", {"[s]", "s:e=1"}},
      {"invalid UTF-8 in a section", "[A]\r\nk=1\r\n[\xC0\xAF]\r\nk=2\r\n[C]\r\nk=3\r\n",
       {"[A]", "A:k=1", "[C]", "C:k=3"}},
      {"invalid first section", "version=11\r\n[\xFF]\r\nk=2\r\n", {"-:version=11"}},
      {"overlong key line", "[s]\r\nk=" + longName + "\r\nc=2\r\n", {"[s]", "s:c=2"}},
      {"overlong section line", "[A]\r\nk=1\r\n[" + longName + "]\r\nk=2\r\n[C]\r\nk=3\r\n",
       {"[A]", "A:k=1", "[C]", "C:k=3"}},
      {"overlong last line", "a=1\r\nb=" + longName, {"-:a=1"}},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(ReadEvents(c.bytes), c.events) << c.what;
  }
}

// Whatever reaches no callback makes the file "not read whole", so that it
// is copied before a save rewrites it from the part that was read.
TEST_F(IniIOTest, TellsWhenSomethingWasNotRead) {
  const std::string longLine = "k=" + std::string(3000, 'v');
  // 13106 lines of 5 bytes make 65530, so the long line added to them starts 6 bytes before 64 KiB
  // and runs on past it.
  std::string nearlyOneBlock;  // short lines up to just before the end of the first read
  while (nearlyOneBlock.size() < 65530) nearlyOneBlock += "a=1\r\n";
  const std::pair<const char*, std::string> notWhole[] = {
      {"invalid UTF-8", "[s]\r\na=\xC3\r\n"},
      {"invalid UTF-8 section", "[\xFF]\r\n"},
      {"overlong line", "[s]\r\n" + longLine + "\r\n"},
      {"overlong last line", "[s]\r\n" + longLine},
      {"overlong line across blocks", nearlyOneBlock + longLine + "\r\n"},
      {"unknown escape in a key", "[s]\r\na\\q=1\r\n"},
      {"unknown escape in a key without value", "[s]\r\na\\q\r\n"},
      {"unknown escape in a section", "[a\\q]\r\n"},
      {"keys of an unreadable section", "[\xFF]\r\nk=1\r\n"},
      {"zero byte", std::string("a\0b=1\r\n", 7)},
      {"UTF-16 LE", std::string("\xFF\xFE[\0s\0]\0\r\0\n\0", 12)},
      {"UTF-16 BE", std::string("\xFE\xFF\0[\0s\0]\0\r\0\n", 12)},
  };
  // The callback accepts everything, so the answer of NotReadWhole comes from the bytes alone.
  for (const auto& c : notWhole) {
    fakeFiles.files[kPath].bytes = c.second;
    CIniIO iniIO(kPath.c_str(), true);
    iniIO.Read([](const char16_t*, const char16_t*, const char16_t*) { return true; });
    EXPECT_TRUE(iniIO.NotReadWhole()) << c.first;
  }
  // Passing over a blank line or a byte order mark loses nothing, and a backslash at the end of a
  // value is kept as it is, so these files count as read whole.
  const std::pair<const char*, std::string> whole[] = {
      {"empty", ""},
      {"blank lines", "\r\n\n"},
      {"byte order mark", "\xEF\xBB\xBF[s]\r\nk=1\r\n"},
      {"keys before sections and lines without equals", "x=1\r\n[s]\r\nk\r\n"},
      {"backslash at the end", "[s]\r\nk=a\\\r\n"},
  };
  for (const auto& c : whole) {
    fakeFiles.files[kPath].bytes = c.second;
    CIniIO iniIO(kPath.c_str(), true);
    iniIO.Read([](const char16_t*, const char16_t*, const char16_t*) { return true; });
    EXPECT_FALSE(iniIO.NotReadWhole()) << c.first;
  }
}

TEST_F(IniIOTest, LineLimitCountsTheCarriageReturn) {
  // 2048 bytes are taken, LF excluded and CR included.
  const std::string atLimit = "k=" + std::string(CIniIO::kMaxLineBytes - 3, 'v');  // 2047 bytes
  // 2047 bytes and the CR make 2048, which is still taken.
  EXPECT_EQ(ReadEvents(atLimit + "\r\n").size(), 1u);
  // Without a CR there is room for one more character: again 2048.
  EXPECT_EQ(ReadEvents(atLimit + "v\n").size(), 1u);
  // The same characters with a CR make 2049, so the line is skipped and no event comes.
  EXPECT_EQ(ReadEvents(atLimit + "v\r\n").size(), 0u);
}

TEST_F(IniIOTest, ReadReturnsTheLastResultAndNeverStops) {
  bool result = false;
  EXPECT_TRUE(ReadEvents("", &result).empty());
  // With no callback made, Read gives true; result started as false, so the value does come from
  // Read.
  EXPECT_TRUE(result);

  fakeFiles.files[kPath].bytes = "a=1\r\nb=2\r\nc=3\r\n";
  // {the call whose result is false, the result Read gives}
  const std::pair<int, bool> cases[] = {{1, true}, {3, false}};
  // A false from call 1 neither stops the reading nor lasts, as calls 2 and 3 answer true after
  // it. A false from call 3 is the last answer and becomes the result.
  for (const auto& c : cases) {
    int calls = 0;
    CIniIO iniIO(kPath.c_str(), true);
    const int falseAt = c.first;
    result = iniIO.Read([&calls, falseAt](const char16_t*, const char16_t*, const char16_t*) { return ++calls != falseAt; });
    EXPECT_EQ(calls, 3) << falseAt;
    EXPECT_EQ(result, c.second) << falseAt;
  }
}

TEST_F(IniIOTest, MissingFileAndEmptyPathReadNothing) {
  bool called = false;
  {
    CIniIO iniIO(u"C:\\data\\absent.ini", true);
    EXPECT_TRUE(iniIO.Read([&called](const char16_t*, const char16_t*, const char16_t*) { return called = true; }));
  }
  // Forgets the calls made for the absent file, so that the check below covers the empty path
  // alone: neither reading nor writing with it may reach the file table.
  fakeFiles.calls.clear();
  {
    CIniIO iniIO(u"", true);
    EXPECT_TRUE(iniIO.Read([&called](const char16_t*, const char16_t*, const char16_t*) { return called = true; }));
    CIniIO writer(u"", false);
    writer.WriteValue(u"a", u"b");
  }
  EXPECT_FALSE(called);
  EXPECT_TRUE(fakeFiles.calls.empty());
}

// A simple model of the reader for plain ASCII lines without escapes.
std::vector<std::string> ModelEvents(const std::string& bytes) {
  // Follows the reader's order of steps, which matters: the length is checked while the CR is
  // still there, and only then is one CR removed. A key line is kept as it stands, since
  // "key=value" is also what ReadEvents puts together.
  std::vector<std::string> events;
  std::string section = "-";
  // Set while the keys belong to a section line that was too long. They are dropped until a
  // section line that fits, as they would otherwise be counted to the section before.
  bool skipping = false;
  size_t begin = 0;
  while (begin < bytes.size()) {
    size_t lf = bytes.find('\n', begin);
    if (lf == std::string::npos) lf = bytes.size();
    std::string line = bytes.substr(begin, lf - begin);
    // For a last line without LF this goes past the end of the bytes, which ends the loop.
    begin = lf + 1;
    if (line.size() > CIniIO::kMaxLineBytes) {
      if (line[0] == '[') skipping = true;
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') {
      // The last character goes without a look at what it is, and a lone "[" gives an empty name.
      section = line.size() >= 2 ? line.substr(1, line.size() - 2) : "";
      skipping = false;
      events.push_back("[" + section + "]");
    } else if (!skipping) {
      events.push_back(section + ":" + line);
    }
  }
  return events;
}

TEST_F(IniIOTest, LinesAcrossReadBlocksReadAsAnyOther) {
  // Lines of many lengths, some beyond the limit, so that block ends fall
  // inside lines, on CR, on LF and inside overlong lines.
  std::string bytes;
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  unsigned seed = 12345;
  for (int i = 0; bytes.size() < 400 * 1024; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The shift leaves out the low bits, which repeat after short periods in a generator of this
    // kind. Only every seventh line can reach up to 4999 characters and so pass the limit; the
    // others stay below 300.
    size_t length = (seed >> 8) % (i % 7 == 0 ? 5000 : 300);
    // Where i is a multiple of both 7 and 11, the section line itself may be overlong, which
    // brings in the skipping of its keys.
    if (i % 11 == 0) {
      bytes += "[" + std::string(length, static_cast<char>('a' + i % 26)) + "]\r\n";
    } else {
      bytes += "k" + std::to_string(i) + "=" + std::string(length, 'v') + (i % 3 == 0 ? "\n" : "\r\n");
    }
  }
  bytes += "end=1";
  const std::vector<std::string> expected = ModelEvents(bytes);
  // Makes sure that the comparison covers many lines: two nearly empty lists would also be equal.
  ASSERT_GT(expected.size(), 500u);
  EXPECT_EQ(ReadEvents(bytes), expected);
}

struct EscapeCase {
  std::u16string text;
  std::u16string escaped;
};

TEST_F(IniIOTest, EscapeAndUnescape) {
  // The backslash must itself be escaped: the two characters "\r" become "\\r", or they would come
  // back as a carriage return.
  const EscapeCase cases[] = {
      {u"a=b[c]", u"a\\-b\\(c\\)"},
      {u"C:\\dir", u"C:\\\\dir"},
      {u"line\r\nnext", u"line\\r\\nnext"},
      {u"\\r", u"\\\\r"},
      {u"plain text", u"plain text"},
      {u"", u""},
      {u"\U0001F3AE\u00e9", u"\U0001F3AE\u00e9"},
  };
  for (const EscapeCase& c : cases) {
    std::u16string text = c.text;
    CIniIO::Escape(text);
    EXPECT_EQ(text, c.escaped) << Utf8(c.text);
    // Both functions change the string in place, so this undoes the Escape above and must give the
    // first text again.
    EXPECT_TRUE(CIniIO::Unescape(text));
    EXPECT_EQ(text, c.text) << Utf8(c.text);
  }

  // A single backslash at the end begins no escape; it is kept and counts as success.
  std::u16string trailing = u"ab\\";
  EXPECT_TRUE(CIniIO::Unescape(trailing));
  EXPECT_EQ(trailing, u"ab\\");
  std::u16string doubled = u"a\\\\b";
  EXPECT_TRUE(CIniIO::Unescape(doubled));
  EXPECT_EQ(doubled, u"a\\b");

  std::u16string unknown = u"a\\tb";
  // The message is optional: the calls above leave it out.
  const char* message = nullptr;
  EXPECT_FALSE(CIniIO::Unescape(unknown, &message));
  ASSERT_NE(message, nullptr);
  EXPECT_STREQ(message, "Found an unknown escape character.");
}

TEST_F(IniIOTest, WritesEscapedUtf8WithCrLf) {
  {
    // Finish is not called, so the file is in place only once this writer is gone.
    CIniIO iniIO(kPath.c_str(), false);
    iniIO.WriteValue(u"version", u"11");
    iniIO.WriteSection(u"a=b[c]");
    iniIO.WriteValue(u"memo", u"C:\\dir\r\n\u00e9\U0001F3AE");
    iniIO.WriteValue(u"empty", u"");
    // An unpaired surrogate has no UTF-8 form: U+FFFD stands in for it.
    iniIO.WriteValue(u"broken", u"x\xD800y\xDC00");
  }
  EXPECT_EQ(fakeFiles.Bytes(kPath),
            "version=11\r\n[a\\-b\\(c\\)]\r\nmemo=C:\\\\dir\\r\\n\xC3\xA9\xF0\x9F\x8E\xAE\r\nempty=\r\n"
            "broken=x\xEF\xBF\xBDy\xEF\xBF\xBD\r\n");
  EXPECT_FALSE(fakeFiles.Exists(FakeReplacementPath(kPath)));

  // Escapes and characters beyond the BMP come back as written; the unpaired surrogates do not,
  // since the file already holds U+FFFD for them.
  EXPECT_EQ(ReadEvents(fakeFiles.Bytes(kPath)),
            (std::vector<std::string>{"-:version=11", "[a=b[c]]", "a=b[c]:memo=C:\\dir\r\n\xC3\xA9\xF0\x9F\x8E\xAE",
                                      "a=b[c]:empty=", "a=b[c]:broken=x\xEF\xBF\xBDy\xEF\xBF\xBD"}));
}

TEST_F(IniIOTest, FailedWritesLeaveTheOldFile) {
  const std::string old = "old=1\r\n";
  struct Fault {
    const char* what;
    // Number of the write that fails, counted from 1; 0 lets them all through. A pass this small
    // makes a single write, so 1 hits it.
    int failWrite;
    bool failCommit;
    bool failFlush;
  };
  const Fault faults[] = {{"the write", 1, false, false},
                          {"commit", 0, true, false},
                          {"flush", 0, false, true}};
  for (const Fault& f : faults) {
    UseFakeFiles();
    fakeFiles.files[kPath].bytes = old;
    fakeFiles.failWriteNumber = f.failWrite;
    fakeFiles.failCommit = f.failCommit;
    fakeFiles.failFlush = f.failFlush;
    {
      CIniIO iniIO(kPath.c_str(), false);
      iniIO.WriteSection(u"s");
      iniIO.WriteValue(u"k", u"v");
    }
    EXPECT_EQ(fakeFiles.Bytes(kPath), old) << f.what;
    EXPECT_FALSE(fakeFiles.Exists(FakeReplacementPath(kPath))) << f.what;
    // The stream must be closed on each of the failing paths too, not only after a commit.
    EXPECT_EQ(fakeFiles.openStreams, 0) << f.what;
  }
}

// A pass whose bytes are the file's writes nothing: no temporary file, no
// commit; the same pass over other bytes replaces the file.
TEST_F(IniIOTest, APassThatChangesNothingWritesNothing) {
  fakeFiles.files[kPath].bytes = "[s]\r\nk=v\r\n";
  // The first round writes the bytes the file already has; the second differs in one character.
  for (const char16_t* value : {u"v", u"w"}) {
    // Cleared in each round, because the counts below are for one pass.
    fakeFiles.calls.clear();
    CIniIO iniIO(kPath.c_str(), false);
    iniIO.WriteSection(u"s");
    iniIO.WriteValue(u"k", value);
    const bool same = value[0] == u'v';
    EXPECT_EQ(iniIO.Finish(), same ? CIniIO::Outcome::Unchanged : CIniIO::Outcome::Replaced);
    EXPECT_EQ(fakeFiles.CountCalls(FileOp::CreateReplacement), same ? 0u : 1u);
    // The section and its value reach the file in one write, as the pass gathers its lines first.
    EXPECT_EQ(fakeFiles.CountCalls(FileOp::Write), same ? 0u : 1u);
  }
  EXPECT_EQ(fakeFiles.Bytes(kPath), "[s]\r\nk=w\r\n");
  // A file that is a prefix, or longer, is no match.
  for (const std::string& bytes : {std::string("[s]\r\n"), std::string("[s]\r\nk=w\r\nmore\r\n")}) {
    fakeFiles.files[kPath].bytes = bytes;
    CIniIO iniIO(kPath.c_str(), false);
    iniIO.WriteSection(u"s");
    iniIO.WriteValue(u"k", u"w");
    EXPECT_EQ(iniIO.Finish(), CIniIO::Outcome::Replaced) << bytes;
  }
}

TEST_F(IniIOTest, UnwritableTargetsAreLeftAlone) {
  fakeFiles.files[kPath] = FakeFile{"old=1\r\n", true};
  fakeFiles.missingFolders.push_back(u"C:\\gone");
  {
    CIniIO readOnly(kPath.c_str(), false);
    readOnly.WriteValue(u"k", u"v");
    EXPECT_FALSE(readOnly.Good());
    CIniIO missing(u"C:\\gone\\test.ini", false);
    missing.WriteValue(u"k", u"v");
  }
  EXPECT_EQ(fakeFiles.Bytes(kPath), "old=1\r\n");
  // Still one entry: neither writer left a temporary file, and nothing was created in the missing
  // folder.
  EXPECT_EQ(fakeFiles.files.size(), 1u);
  EXPECT_EQ(fakeFiles.CountCalls(FileOp::Write), 0u);
}

}  // namespace

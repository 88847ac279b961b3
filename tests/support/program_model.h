#pragma once
// Models of what the program writes, for the end-to-end tests of the Windows
// and the Linux program: a configuration section as the file holds it, and
// the trace built from the file the program reads and the steps a test
// takes, so that the log is checked line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// One configuration section in the file's format version 11, every key in
// the order the program writes them.
inline std::string Section(const std::string& name, int joypadId, int buttonOneVk) {
  static const char* const slots[28] = {"X-  ", "X+  ", "Y-  ", "Y+  ", "PvUP", "PvRT", "PvDN", "PvLT",
                                        "B1  ", "B2  ", "B3  ", "B4  ", "B5  ", "B6  ", "B7  ", "B8  ",
                                        "B9  ", "B10 ", "B11 ", "B12 ", "B13 ", "B14 ", "B15 ", "B16 ",
                                        "Z-  ", "Z+  ", "R-  ", "R+  "};
  static const char* const gaps[4] = {"X   ", "Y   ", "Z   ", "R   "};
  std::string s = "[" + name + "]\r\n";
  s += "joypadId=" + std::to_string(joypadId) + "\r\n";
  s += "extendedKey=0\r\nalwaysValid=0\r\nswapKey=-1\r\n";
  for (int m = 0; m < 28; ++m) {
    const std::string slot = slots[m];
    s += slot + "vk=" + std::to_string(m == 8 ? buttonOneVk : 0) + "\r\n";
    s += slot + "ex=0\r\n";
    s += slot + "swapped vk=0\r\n";
    s += slot + "swapped ex=0\r\n";
  }
  for (const char* gap : gaps) s += std::string(gap) + "gap=25\r\n";
  s += "deltaFixedAxis=0\r\ndeltaValueAxis=10\r\ndeltaRateAxis=20\r\ndeltaValue=30\r\n";
  s += "memo=" + name + " memo\r\n";
  return s;
}

// The trace the program must write, built from the file it reads and the
// steps the test takes, so that the log is checked line by line.
using Lines = std::vector<std::string>;

inline void Append(Lines& lines, const Lines& more) { lines.insert(lines.end(), more.begin(), more.end()); }

// The load callback's lines for every line of `file`.
inline Lines LoadLines(const std::string& file) {
  const std::string p = "[IniLoad(void)] [&version](LPCTSTR section, LPCTSTR key, LPCTSTR value)";
  Lines lines;
  bool inSection = false;
  size_t pos = 0;
  while (pos < file.size()) {
    size_t end = file.find("\r\n", pos);
    const std::string line = file.substr(pos, end - pos);
    pos = end + 2;
    lines.push_back(p + " Start");
    if (line[0] == '[') {
      inSection = true;
      Append(lines, {p + " if (section)", p + " if (section) if (!key) Start", p + " if (section) if (!key) End"});
    } else if (!inSection) {
      lines.push_back(p + " if (!section && key)");
    } else {
      Append(lines, {p + " if (section)", p + " if (section) if (!key) else Start", p + " if (section) if (!key) else End"});
    }
    lines.push_back(p + " End");
  }
  return lines;
}

// IniSave's lines for `count` configurations.
inline Lines SaveLines(int count) {
  const std::string p = "[IniSave(void)] ";
  Lines lines = {p + "Start", p + "CIniIO iniIO(szConfigPath, false)",
                 p + "iniIO.WriteValue(LPCTSTR section, LPCTSTR key, LPCTSTR value)",
                 p + "for i => " + std::to_string(count) + " Start"};
  for (int i = 0; i < count; ++i) {
    Append(lines, {p + "for i = " + std::to_string(i), p + "for auto &mapperConfig = mapperConfigList[i]",
                   p + "iniIO.WriteSection(LPCTSTR section)", p + "for mappingId => 28 Start"});
    for (int m = 0; m < 28; ++m) Append(lines, {p + "for mappingId = " + std::to_string(m), p + "iniIO.WriteValue(LPCTSTR key, LPCTSTR value)"});
    Append(lines, {p + "for mappingId => 28 End", p + "for gapId => 4 Start"});
    for (int g = 0; g < 4; ++g) Append(lines, {p + "for gapId = " + std::to_string(g), p + "iniIO.WriteValue(LPCTSTR key, LPCTSTR value)"});
    Append(lines, {p + "for gapId => 4 End", p + "for delta =>  Start", p + "for delta =>  End"});
  }
  lines.push_back(p + "for i => " + std::to_string(count) + " End");
  return lines;
}

// A reload of `file`; `keepsSelection` when the count is unchanged, which
// restores the selection held before and saves.
inline Lines ReloadLines(const std::string& file, bool keepsSelection, int count) {
  const std::string r = "[RefreshMapperConfigs(bool)] ";
  const std::string read = "[IniLoad(void)] iniIO.Read([&version](LPCTSTR section, LPCTSTR key, LPCTSTR value)";
  Lines lines = {r + "Start", r + "<Release>",
                 r + "GetFileAttributesEx(szConfigPath, GetFileExInfoStandard, &fileAttrData)", r + "<Allocation>",
                 "[IniLoad(void)] CIniIO iniIO(szConfigPath, true)", read + " Start"};
  Append(lines, LoadLines(file));
  Append(lines, {read + " End", "[IniLoad(void)] ChangeMapperConfigListIndex(mapperConfigListIndex)",
                 r + "if (beforeCount == mapperConfigList.size())"});
  if (keepsSelection) {
    lines.push_back(r + "mapperConfigListIndex = beforeIndex");
    Append(lines, SaveLines(count));
  }
  lines.push_back(r + "End");
  return lines;
}

// Compares the log's entries with the model, from `at` on; a block that the
// dialog repeats (one save per command it handles) may stand there once or
// more. Reports the first entry that differs.
class LogReader {
 public:
  explicit LogReader(const Lines& texts) : texts_(texts) {}
  bool Take(const Lines& block) {
    if (!Matches(block)) {
      size_t i = 0;
      while (i < block.size() && at_ + i < texts_.size() && texts_[at_ + i] == block[i]) ++i;
      ADD_FAILURE() << "log entry " << at_ + i << " is \""
                    << (at_ + i < texts_.size() ? texts_[at_ + i] : std::string("<end>")) << "\"; expected \""
                    << (i < block.size() ? block[i] : std::string("<nothing>")) << "\"";
      return false;
    }
    at_ += block.size();
    return true;
  }
  bool TakeRepeated(const Lines& block) {
    if (!Take(block)) return false;
    while (Matches(block)) at_ += block.size();
    return true;
  }
  bool AtEnd() const { return at_ == texts_.size(); }

 private:
  bool Matches(const Lines& block) const {
    if (texts_.size() - at_ < block.size()) return false;
    return std::equal(block.begin(), block.end(), texts_.begin() + static_cast<std::ptrdiff_t>(at_));
  }
  const Lines& texts_;
  size_t at_ = 0;
};

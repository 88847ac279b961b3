#pragma once
// What both programs write for the same run through the shell: the
// configuration file of two configurations and the trace of the steps
// "menu choices 2, 2, 1; the dialog from a left click, closed with Esc; the
// dialog from Config in the menu, closed with Esc; About, closed with Esc;
// Exit". The Windows and the Linux end-to-end tests compare their
// program's log with this model line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_test_support.h"

namespace shell_trace {

// One configuration section in the file's format version 11, every key in
// the order the program writes them.
inline std::string Section(const std::string& name, int joypadId, int buttonOneVk) {
  static const char* const slotNames[28] = {"X-  ", "X+  ", "Y-  ", "Y+  ", "PvUP", "PvRT", "PvDN", "PvLT",
                                        "B1  ", "B2  ", "B3  ", "B4  ", "B5  ", "B6  ", "B7  ", "B8  ",
                                        "B9  ", "B10 ", "B11 ", "B12 ", "B13 ", "B14 ", "B15 ", "B16 ",
                                        "Z-  ", "Z+  ", "R-  ", "R+  "};
  static const char* const gaps[4] = {"X   ", "Y   ", "Z   ", "R   "};
  std::string s = "[" + name + "]\r\n";
  s += "joypadId=" + std::to_string(joypadId) + "\r\n";
  s += "extendedKey=0\r\nalwaysValid=0\r\nswapKey=-1\r\n";
  for (int m = 0; m < 28; ++m) {
    const std::string slot = slotNames[m];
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

inline std::string ConfigFile(int selected) {
  return "version=11\r\nselected=" + std::to_string(selected) + "\r\n" + Section("Racing", 0, 32) +
         Section("Flight", 1, 13);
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

// Checks the whole log of that run, entry by entry.
inline void ExpectLogOfTheRun(const std::string& log) {
  ASSERT_FALSE(log.empty()) << "no log was written";
  EXPECT_EQ(log.substr(0, 2), "\r\n");
  EXPECT_NE(log.back(), '\n');
  const Lines texts = LogTexts(log);
  // Start: the file's own selection is loaded and not saved back.
  LogReader reader(texts);
  Lines start = {"vvvvvvvvvvvvvvvv Log Start(WM_CREATE) vvvvvvvvvvvvvvvv", "[WM_CREATE] RefreshMapperConfigs(false)"};
  Append(start, ReloadLines(ConfigFile(0), false, 2));
  Append(start, {"[WM_CREATE] RefreshJoyDevices(false)", "[WM_CREATE] SetTimer(NULL, NULL, 1, Timer)", "[WM_CREATE] End"});
  ASSERT_TRUE(reader.Take(start));
  // The three choices in the menu: one whole save each. With no joystick
  // the timer writes nothing.
  for (int choice = 0; choice < 3; ++choice) ASSERT_TRUE(reader.Take(SaveLines(2))) << "menu choice " << choice;
  // Each opening of the dialog reloads the file, keeps the selection and
  // saves; then every command the dialog handles (its own selection step,
  // the notifications Wine sends, Esc) saves once more.
  for (int opening = 0; opening < 2; ++opening) {
    ASSERT_TRUE(reader.Take(ReloadLines(ConfigFile(0), true, 2))) << "dialog opening " << opening;
    ASSERT_TRUE(reader.TakeRepeated(SaveLines(2))) << "dialog opening " << opening;
  }
  // The About box traces nothing; Exit stops everything in reverse.
  ASSERT_TRUE(reader.Take({"[WM_DESTROY] Start", "[WM_DESTROY] KillTimer(NULL, timerId)",
                           "[WM_DESTROY] RefreshMapperConfigs(true)", "[RefreshMapperConfigs(bool)] Start",
                           "[RefreshMapperConfigs(bool)] <Release>", "[RefreshMapperConfigs(bool)] End with releaseOnly",
                           "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^"}));
  EXPECT_TRUE(reader.AtEnd()) << "entries after the end banner";
}

}  // namespace shell_trace

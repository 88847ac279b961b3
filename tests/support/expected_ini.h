#pragma once
// The configuration file the programs write after the configuration
// dialog's steps, byte for byte: both programs' dialog end-to-end tests
// compare the file on disk with these.
#include <map>
#include <string>
#include <utility>
#include <vector>

// One section as the programs write it: every key in order, the defaults
// of a new configuration with `changes` over them; with appliedDeltas the
// delta values are 1, as after the dialog applied it once.
inline std::string IniSection(const std::string& name, const std::map<std::string, std::string>& changes = {},
                              bool appliedDeltas = false) {
  static const char* const slotNames[28] = {"X-  ", "X+  ", "Y-  ", "Y+  ", "PvUP", "PvRT", "PvDN", "PvLT",
                                        "B1  ", "B2  ", "B3  ", "B4  ", "B5  ", "B6  ", "B7  ", "B8  ",
                                        "B9  ", "B10 ", "B11 ", "B12 ", "B13 ", "B14 ", "B15 ", "B16 ",
                                        "Z-  ", "Z+  ", "R-  ", "R+  "};
  static const char* const gaps[4] = {"X   ", "Y   ", "Z   ", "R   "};
  std::vector<std::pair<std::string, std::string>> keys = {
      {"joypadId", "0"}, {"extendedKey", "0"}, {"alwaysValid", "0"}, {"swapKey", "-1"}};
  for (const char* slot : slotNames) {
    for (const char* suffix : {"vk", "ex", "swapped vk", "swapped ex"}) keys.push_back({std::string(slot) + suffix, "0"});
  }
  for (const char* gap : gaps) keys.push_back({std::string(gap) + "gap", "0"});
  // The delta lists start at 1: a configuration applied from the dialog
  // holds 1 where it held 0.
  const std::string delta = appliedDeltas ? "1" : "0";
  keys.push_back({"deltaFixedAxis", "0"});
  keys.push_back({"deltaValueAxis", delta});
  keys.push_back({"deltaRateAxis", delta});
  keys.push_back({"deltaValue", delta});
  keys.push_back({"memo", ""});
  std::string s = "[" + name + "]\r\n";
  for (auto& [key, value] : keys) {
    auto change = changes.find(key);
    s += key + "=" + (change != changes.end() ? change->second : value) + "\r\n";
  }
  return s;
}

// A whole file: the version, the selection and the sections.
inline std::string IniFile(int selected, const std::vector<std::string>& sections) {
  std::string s = "version=11\r\nselected=" + std::to_string(selected) + "\r\n";
  for (const std::string& section : sections) s += section;
  return s;
}

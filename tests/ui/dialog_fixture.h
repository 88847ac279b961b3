#pragma once
// The configuration dialog in memory: a fake dialog with the controls of
// template 129, the configuration file in fake files, no joystick, and
// helpers that read the file back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/mapper_config.h"
#include "platform/fake/fake_controls.h"

extern const char16_t kTestConfigPath[];

// The controls of dialog 129, in template order.
std::vector<FakeControlTemplate> ConfigDialogControls();

// The value of `key` in `section` ("" for the top level) of the INI text, or
// "<none>" when the file has no such key.
std::string IniValue(const std::string& bytes, const std::string& section, const std::string& key);
// The section names of the INI text, in order.
std::vector<std::string> IniSections(const std::string& bytes);

class ConfigDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes these configurations and this selection as the file, with the
  // program's state back at start (empty list, index -1).
  void WriteFile(const std::vector<MapperConfig>& configs, int selected);
  // Creates the dialog and runs its start.
  void Open();

  FakeControl& Control(int id);
  int Selection(int id) { return Control(id).selection; }
  int Check(int id) { return Control(id).check; }
  bool Enabled(int id) { return Control(id).enabled; }
  std::string File() const;
  std::string Value(const std::string& section, const std::string& key) const {
    return IniValue(File(), section, key);
  }
  std::vector<std::u16string> MessageTexts() const;

  WindowHandle dialog = nullptr;
};

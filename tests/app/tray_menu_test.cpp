#include "app/tray_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/shell_state.h"
#include "app_test_support.h"
#include "config/config_file.h"
#include "config/config_in_force.h"
#include "config/config_refresh.h"
#include "config/mapper_config.h"
#include "platform/fake/fake_autostart.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_tray.h"
#include "support/temp_dir.h"
#include "text/text.h"
#include "ui/config_dialog.h"

namespace {

std::u16string Text(const char16_t* text) { return std::u16string(text); }

class TrayMenuTest : public ShellTestBase {
 protected:
  void SetUp() override {
    ShellTestBase::SetUp();
    CopyText(szConfigPath, kPathCapacity, dir.File("quorvane.exe.ini").c_str());
  }

  void AddConfigs(int count, bool alwaysValid = false) {
    for (int i = 0; i < count; ++i) {
      std::u16string name = u"cfg";
      AppendDecimal(name, static_cast<int32_t>(mapperConfigList.size()));
      MapperConfig config = NewMapperConfig(name.c_str());
      config.alwaysValid = alwaysValid ? 1 : 0;
      mapperConfigList.push_back(config);
    }
  }

  std::vector<TrayMenuItem> Build() {
    std::vector<TrayMenuItem> items;
    BuildTrayMenu(items);
    return items;
  }

};

// The menu as text, one item a word: a configuration's or a command's text,
// "[x]" or "[ ]" before a toggle, "*" after the checked configuration, "-"
// for a separator.
std::string MenuText(const std::vector<TrayMenuItem>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    const TrayMenuItem& item = items[i];
    EXPECT_EQ(item.id, i + 1) << "item " << i << ": the command identifier is the position + 1";
    if (!text.empty()) text += ' ';
    if (item.kind == TrayMenuItemKind::Separator) {
      text += '-';
      continue;
    }
    if (item.kind == TrayMenuItemKind::Toggle) text += item.checked ? "[x]" : "[ ]";
    for (const char16_t* c = item.text; *c != 0; ++c) text += static_cast<char>(*c);
    if (item.kind == TrayMenuItemKind::Configuration && item.checked) text += '*';
    if (item.kind == TrayMenuItemKind::Command) {
      EXPECT_FALSE(item.checked) << text;
    }
  }
  return text;
}

// The whole menu in each state the program can be in when it opens.
TEST_F(TrayMenuTest, TheMenuShowsTheConfigurationsThePauseAndTheStartAtLogin) {
  const struct {
    const char* name;
    int configurations;
    int chosen;
    int followed;  // the configuration a program in front brought into force, or -1
    bool paused;
    bool autostart;
    const char* expected;
  } cases[] = {
      {"no configurations", 0, -1, -1, false, false,
       "- [ ]&Pause &Config [ ]&Start at login - &About &Exit"},
      {"paused, starting at login", 0, -1, -1, true, true,
       "- [x]&Pause &Config [x]&Start at login - &About &Exit"},
      {"two, the second chosen", 2, 1, -1, false, false,
       "&1:cfg0 &2:cfg1* - [ ]&Pause &Config [ ]&Start at login - &About &Exit"},
      {"two, none chosen, paused", 2, -1, -1, true, false,
       "&1:cfg0 &2:cfg1 - [x]&Pause &Config [ ]&Start at login - &About &Exit"},
      // A program in front brought the first into force: the mark stays on
      // the user's choice, paused or not.
      {"the focus follows", 2, 1, 0, false, true,
       "&1:cfg0 &2:cfg1* - [ ]&Pause &Config [x]&Start at login - &About &Exit"},
      {"the focus follows, paused", 2, 1, 0, true, false,
       "&1:cfg0 &2:cfg1* - [x]&Pause &Config [ ]&Start at login - &About &Exit"},
  };
  for (const auto& c : cases) {
    ResetMapperConfigs();
    ResetConfigInForce();
    AddConfigs(c.configurations);
    mapperConfigListIndex = c.chosen;
    if (c.followed >= 0) {
      followedConfigIndex = c.followed;
      CopyText(followedProgram, kFocusNameCapacity, u"game.exe");
    }
    shellPaused = c.paused;
    fakeAutostart.set = c.autostart;
    EXPECT_EQ(MenuText(Build()), c.expected) << c.name;
  }
  ResetConfigInForce();
}

TEST_F(TrayMenuTest, OnlyTheActiveConfigurationIsChecked) {
  AddConfigs(3);
  for (int active : {-1, 0, 2, 3, 99}) {
    mapperConfigListIndex = active;
    std::vector<TrayMenuItem> items = Build();
    for (size_t i = 0; i < items.size(); ++i) {
      const bool isActive = i < mapperConfigList.size() && static_cast<int>(i) == active;
      EXPECT_EQ(items[i].checked, isActive) << "active " << active << ", item " << i;
    }
  }
}

TEST_F(TrayMenuTest, LongNamesAreCutToTheItemBuffer) {
  const struct {
    std::u16string name;
    std::u16string expected;
  } cases[] = {
      {std::u16string(61, u'a'), u"&1:" + std::u16string(61, u'a')},  // fits exactly
      {std::u16string(62, u'b'), u"&1:" + std::u16string(61, u'b')},
      {std::u16string(64, u'c'), u"&1:" + std::u16string(61, u'c')},
      // A surrogate pair across the cut is dropped whole, not halved.
      {std::u16string(60, u'd') + u"\U0001F3AE" + u"dd", u"&1:" + std::u16string(60, u'd')},
  };
  for (const auto& c : cases) {
    ResetConfigFile();
    mapperConfigList.push_back(NewMapperConfig(c.name.c_str()));
    std::vector<TrayMenuItem> items = Build();
    EXPECT_EQ(Text(items[0].text), c.expected) << c.name.size();
    EXPECT_LT(TextLength(items[0].text), kTrayMenuTextCapacity);
  }
}

TEST_F(TrayMenuTest, ChoosingTheCheckedConfigurationClearsTheSelection) {
  AddConfigs(3);
  mapperConfigListIndex = 1;
  EXPECT_EQ(ApplyTrayMenuCommand(2, 3), TrayMenuFollowUp::None);
  EXPECT_EQ(mapperConfigListIndex, -1);
  EXPECT_EQ(Text(szTip), u"Quorvane");
  for (const TrayMenuItem& item : Build()) EXPECT_FALSE(item.checked) << item.id;
  // The choice was saved: a fresh load finds no selection.
  ResetConfigFile();
  RefreshMapperConfigs(false);
  EXPECT_EQ(mapperConfigList.size(), 3u);
  EXPECT_EQ(mapperConfigListIndex, -1);
}

TEST_F(TrayMenuTest, ChoosingAnotherConfigurationActivatesAndSavesIt) {
  AddConfigs(3);
  mapperConfigListIndex = 0;
  EXPECT_EQ(ApplyTrayMenuCommand(3, 3), TrayMenuFollowUp::None);
  EXPECT_EQ(mapperConfigListIndex, 2);
  EXPECT_EQ(Text(szTip), u"Quorvane - cfg2");
  std::vector<TrayMenuItem> items = Build();
  EXPECT_FALSE(items[0].checked);
  EXPECT_TRUE(items[2].checked);
  ResetConfigFile();
  RefreshMapperConfigs(false);
  EXPECT_EQ(mapperConfigListIndex, 2);
}

TEST_F(TrayMenuTest, CommandsAfterTheConfigurationsAreLeftToTheWindow) {
  AddConfigs(2);
  mapperConfigListIndex = 1;
  const struct {
    uint32_t command;
    TrayMenuFollowUp expected;
  } cases[] = {
      {0, TrayMenuFollowUp::None},              // dismissed
      {3, TrayMenuFollowUp::None},              // separator
      {5, TrayMenuFollowUp::OpenConfigDialog},  // "&Config"
      {7, TrayMenuFollowUp::None},              // separator
      {8, TrayMenuFollowUp::About},
      {9, TrayMenuFollowUp::Exit},
      {10, TrayMenuFollowUp::None},  // beyond the menu
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyTrayMenuCommand(c.command, 2), c.expected) << c.command;
  }
  // None of them touched the selection or wrote the file.
  EXPECT_EQ(mapperConfigListIndex, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "quorvane.exe.ini"));
}

}  // namespace

namespace {

std::filesystem::path IniPath() { return std::filesystem::path(std::u16string(szConfigPath)); }

// A configuration added by hand while the program runs is in the menu the
// next time it opens, and in the file after a choice.
TEST_F(TrayMenuTest, AHandEditIsInTheNextMenuAndSurvivesAChoice) {
  AddConfigs(1);
  mapperConfigListIndex = 0;
  ASSERT_EQ(IniSave(), SaveResult::Written);
  std::string bytes = ReadFileBytes(IniPath());
  bytes += "[By hand]\r\nswapKey=3\r\n";
  WriteFileBytes(IniPath(), bytes);

  std::vector<TrayMenuItem> items = Build();
  ASSERT_EQ(mapperConfigList.size(), 2u);
  EXPECT_EQ(Text(items[1].text), u"&2:By hand");
  EXPECT_EQ(ApplyTrayMenuCommand(2, 2), TrayMenuFollowUp::None);
  const std::string saved = ReadFileBytes(IniPath());
  EXPECT_NE(saved.find("[By hand]\r\njoypadId=0"), std::string::npos);
  EXPECT_NE(saved.find("selected=1\r\n"), std::string::npos);
  // Unchanged since: the next menu reads nothing again.
  mapperConfigList[1].swapKey = 7;
  Build();
  EXPECT_EQ(mapperConfigList[1].swapKey, 7);
}

// While the configuration dialog works on the list (the Linux tray fills
// its menu whenever the host asks), a hand edit is not read into it: it is
// read with the first menu after the dialog.
TEST_F(TrayMenuTest, AHandEditWaitsWhileTheDialogIsOpen) {
  AddConfigs(1);
  mapperConfigListIndex = 0;
  ASSERT_EQ(IniSave(), SaveResult::Written);
  WriteFileBytes(IniPath(), ReadFileBytes(IniPath()) + "[By hand]\r\nswapKey=3\r\n");

  hConfigDialog = reinterpret_cast<WindowHandle>(0x1234);
  Build();
  EXPECT_EQ(mapperConfigList.size(), 1u) << "read into the list the dialog works on";
  hConfigDialog = nullptr;
  Build();
  EXPECT_EQ(mapperConfigList.size(), 2u);
}

// A choice whose save fails is told in a tray notification.
TEST_F(TrayMenuTest, AChoiceThatCannotBeSavedIsTold) {
  AddConfigs(2);
  ASSERT_EQ(IniSave(), SaveResult::Written);
  std::filesystem::permissions(IniPath(), std::filesystem::perms::owner_read);
  fakeTray.shown = true;
  ApplyTrayMenuCommand(2, 2);
  ASSERT_EQ(fakeTray.notifications.size(), 1u);
  // The notification names the file; the trace has its whole path.
  EXPECT_EQ(fakeTray.notifications[0].text, u"Quorvane could not save the configurations to quorvane.exe.ini: access is "
                                            u"denied.");
  EXPECT_EQ(ReadFileBytes(IniPath()).find("selected=1"), std::string::npos);
}

}  // namespace

namespace {

// Pause and Start at login act at once and leave nothing to the window.
TEST_F(TrayMenuTest, PauseAndStartAtLoginToggle) {
  AddConfigs(1);
  mapperConfigListIndex = 0;
  fakeTray.shown = true;
  const uint32_t pause = 3, startAtLogin = 5;  // after one configuration and a separator
  EXPECT_EQ(ApplyTrayMenuCommand(pause, 1), TrayMenuFollowUp::None);
  EXPECT_TRUE(shellPaused);
  EXPECT_EQ(Text(szTip), u"Quorvane - paused - cfg0");
  EXPECT_EQ(fakeTray.image, TrayImage::Paused);
  EXPECT_EQ(ApplyTrayMenuCommand(pause, 1), TrayMenuFollowUp::None);
  EXPECT_FALSE(shellPaused);
  EXPECT_EQ(Text(szTip), u"Quorvane - cfg0");
  EXPECT_EQ(fakeTray.image, TrayImage::Normal);

  EXPECT_EQ(ApplyTrayMenuCommand(startAtLogin, 1), TrayMenuFollowUp::None);
  EXPECT_TRUE(fakeAutostart.set);
  EXPECT_EQ(MenuText(Build()), "&1:cfg0* - [ ]&Pause &Config [x]&Start at login - &About &Exit");
  EXPECT_EQ(ApplyTrayMenuCommand(startAtLogin, 1), TrayMenuFollowUp::None);
  EXPECT_FALSE(fakeAutostart.set);
  EXPECT_EQ(fakeAutostart.requests, (std::vector<bool>{true, false}));
  EXPECT_TRUE(fakeTray.notifications.empty());
  // Neither is saved.
  EXPECT_FALSE(std::filesystem::exists(IniPath()));
}

// A start at login that cannot be set up, or taken away, is told as a
// failed save is, and the item stays as it was.
TEST_F(TrayMenuTest, AStartAtLoginThatCannotBeWrittenIsTold) {
  fakeTray.shown = true;
  const uint32_t startAtLogin = 4;  // no configurations
  const struct {
    bool setBefore;
    FileError error;
    const char16_t* expected;
  } cases[] = {
      {false, FileError::AccessDenied,
       u"Quorvane could not set up the start at login in HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run: "
       u"access is denied."},
      {true, FileError::Other,
       u"Quorvane could not take the start at login away from HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run: "
       u"it could not be written."},
      {false, FileError::NotFound,
       u"Quorvane could not set up the start at login in HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run: "
       u"its folder does not exist."},
  };
  for (const auto& c : cases) {
    fakeTray.notifications.clear();
    fakeAutostart.set = c.setBefore;
    fakeAutostart.failWith = c.error;
    ApplyTrayMenuCommand(startAtLogin, 0);
    ASSERT_EQ(fakeTray.notifications.size(), 1u);
    EXPECT_EQ(fakeTray.notifications[0].text, c.expected);
    EXPECT_EQ(fakeAutostart.set, c.setBefore);
    EXPECT_EQ(Build()[3].checked, c.setBefore);
  }
}

}  // namespace

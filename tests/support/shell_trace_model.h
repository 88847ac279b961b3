#pragma once
// What both programs write for the same run through the shell, from the
// configuration file of two configurations: the steps are "menu choices 2,
// 2, 1; the dialog from a left click, closed with Esc; the dialog from
// Config in the menu, closed with Esc; About, closed with Esc; Exit". The
// Windows and the Linux end-to-end tests compare their program's file and
// log with this model, line by line.
#include <gtest/gtest.h>

#include <string>

#include "app/app_test_support.h"
#include "support/program_model.h"

namespace shell_trace {

inline std::string ConfigFile(int selected) {
  return "version=11\r\nselected=" + std::to_string(selected) + "\r\n" + Section("Racing", 0, 32) +
         Section("Flight", 1, 13);
}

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

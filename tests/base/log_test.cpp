#include <gtest/gtest.h>

#include <string>

#include "base/log.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_system.h"

namespace {

const std::u16string kExe = u"C:\\Quorvane\\quorvane.exe";
const std::u16string kLog = kExe + u".log";
// The fake clock's time: 2024/03/05 14:07:09.042.
const std::string kStamp = "2024/03/05-14:07:09.042\t";

class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    UseFakeSystem();
    UseFakeFiles();
    ResetLog();
    fakeSystem.modulePath = kExe;
  }
  void TearDown() override { ResetLog(); }
};

TEST_F(LogTest, MissingFileKeepsTheLogOffAndCreatesNothing) {
  InitLog();
  EXPECT_FALSE(logEnabled);
  WriteLog(u"[WM_CREATE] End");
  CloseLog();
  EXPECT_TRUE(fakeFiles.files.empty());
  EXPECT_EQ(fakeFiles.CountCalls(FileOp::OpenAppend), 0u);
  EXPECT_EQ(fakeFiles.CountCalls(FileOp::Write), 0u);
}

TEST_F(LogTest, EntriesBeginWithALineBreakAndTheFileEndsWithoutOne) {
  fakeFiles.files[kLog];
  InitLog();
  ASSERT_TRUE(logEnabled);
  WriteLog(u"vvvvvvvvvvvvvvvv Log Start(WM_CREATE) vvvvvvvvvvvvvvvv");
  WriteLog(u"[WM_CREATE] End");
  // Each entry reaches the file before WriteLog returns.
  EXPECT_EQ(fakeFiles.Bytes(kLog), "\r\n" + kStamp + "vvvvvvvvvvvvvvvv Log Start(WM_CREATE) vvvvvvvvvvvvvvvv\r\n" +
                                       kStamp + "[WM_CREATE] End");
  CloseLog();
  EXPECT_FALSE(logEnabled);
  EXPECT_EQ(fakeFiles.openStreams, 0);
}

TEST_F(LogTest, SecondRunAppendsAfterTheFirst) {
  fakeFiles.files[kLog].bytes = "\r\nearlier\tend";
  InitLog();
  WriteLog(u"second");
  CloseLog();
  WriteLog(u"after close");
  EXPECT_EQ(fakeFiles.Bytes(kLog), "\r\nearlier\tend\r\n" + kStamp + "second");
}

TEST_F(LogTest, ReadOnlyFileKeepsTheLogOff) {
  fakeFiles.files[kLog].readOnly = true;
  InitLog();
  EXPECT_FALSE(logEnabled);
  WriteLog(u"dropped");
  EXPECT_EQ(fakeFiles.Bytes(kLog), "");
  EXPECT_EQ(fakeFiles.openStreams, 0);
}

TEST_F(LogTest, TextIsUtf8AndLineFeedsBecomeCrLf) {
  fakeFiles.files[kLog];
  InitLog();
  const char16_t unpaired[] = {u'a', 0xD800, u'b', 0};
  WriteLog(u"\u65E5\u672C \U0001F3AE");
  WriteLog(unpaired);
  WriteLog(u"one\ntwo");
  EXPECT_EQ(fakeFiles.Bytes(kLog), "\r\n" + kStamp + "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE" + "\r\n" + kStamp +
                                       "a\xEF\xBF\xBD" "b" + "\r\n" + kStamp + "one\r\ntwo");
}

TEST_F(LogTest, AFailedWriteDropsTheRestOfTheRunButLeavesTheLogOn) {
  fakeFiles.files[kLog];
  InitLog();
  fakeFiles.failWriteNumber = 1;
  WriteLog(u"first");
  int writes = fakeFiles.writeCount;
  WriteLog(u"second");
  EXPECT_TRUE(logEnabled);
  EXPECT_EQ(fakeFiles.writeCount, writes);
  EXPECT_EQ(fakeFiles.Bytes(kLog).find("second"), std::string::npos);
}

TEST_F(LogTest, NumberEntriesAreBuiltOnlyWhileOn) {
  fakeFiles.files[kLog];
  WriteLogNumber(u"[IniSave(void)] for i = ", 3, u"");
  InitLog();
  WriteLogNumber(u"[IniSave(void)] for i => ", -12, u" Start");
  EXPECT_EQ(fakeFiles.Bytes(kLog), "\r\n" + kStamp + "[IniSave(void)] for i => -12 Start");
}

TEST_F(LogTest, PathTooLongForTheSuffixUsesNoFile) {
  // 257 units: the path fits 261, but not with ".log" and the terminator.
  fakeSystem.modulePath = u"C:\\" + std::u16string(250, u'a') + u".exe";
  fakeFiles.files[fakeSystem.modulePath + u".log"];
  InitLog();
  EXPECT_FALSE(logEnabled);
  EXPECT_EQ(fakeFiles.CountCalls(FileOp::OpenRead), 0u);

  // 256 units: ".log" and the terminator fill the 261 units exactly.
  fakeSystem.modulePath = u"C:\\" + std::u16string(249, u'a') + u".exe";
  fakeFiles.files[fakeSystem.modulePath + u".log"];
  InitLog();
  EXPECT_TRUE(logEnabled);
}

}  // namespace

#include "config/config_refresh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/file_notices.h"
#include "config_test_support.h"
#include "text/text.h"

namespace {

// A file in the saved format with the given section names and selection.
std::string FileWith(const std::vector<std::u16string>& names, int selected) {
  std::vector<MapperConfig> list;
  for (const std::u16string& name : names) list.push_back(NewMapperConfig(name.c_str()));
  std::swap(list, mapperConfigList);
  const int32_t index = mapperConfigListIndex;
  mapperConfigListIndex = selected;
  IniSave();
  std::swap(list, mapperConfigList);
  mapperConfigListIndex = index;
  return fakeFiles.Bytes(kIniPath);
}

std::string SelectedLine(const std::string& file) {
  size_t begin = file.find("selected=");
  return begin == std::string::npos ? std::string() : file.substr(begin, file.find("\r\n", begin) - begin);
}

class ConfigRefreshTest : public ::testing::Test {
 protected:
  void SetUp() override { StartProgramOnFakes(); }
  size_t Commits() const { return fakeFiles.CountCalls(FileOp::Commit); }
};

const std::string kLoadPrefix = "[IniLoad(void)] [&version]";

// The trace without the load callback's lines and with IniSave's only as "[IniSave(void)] Start".
std::vector<std::string> OuterTrace() {
  std::vector<std::string> lines;
  for (const std::string& line : TraceLines()) {
    if (line.compare(0, kLoadPrefix.size(), kLoadPrefix) == 0) continue;
    if (line.compare(0, 15, "[IniSave(void)]") == 0 && line != "[IniSave(void)] Start") continue;
    lines.push_back(line);
  }
  return lines;
}

const std::vector<std::string> kReloadTrace = {
    "[RefreshMapperConfigs(bool)] Start",
    "[RefreshMapperConfigs(bool)] <Release>",
    "[RefreshMapperConfigs(bool)] GetFileAttributesEx(szConfigPath, GetFileExInfoStandard, &fileAttrData)",
    "[RefreshMapperConfigs(bool)] <Allocation>",
    "[IniLoad(void)] CIniIO iniIO(szConfigPath, true)",
    "[IniLoad(void)] iniIO.Read([&version](LPCTSTR section, LPCTSTR key, LPCTSTR value) Start",
    "[IniLoad(void)] iniIO.Read([&version](LPCTSTR section, LPCTSTR key, LPCTSTR value) End",
    "[IniLoad(void)] ChangeMapperConfigListIndex(mapperConfigListIndex)",
    "[RefreshMapperConfigs(bool)] if (beforeCount == mapperConfigList.size())",
};

TEST_F(ConfigRefreshTest, ReloadAtStartTakesTheFilesSelectionWithoutSaving) {
  fakeFiles.files[kIniPath].bytes = FileWith({u"A", u"B", u"C"}, 2);
  fakeFiles.calls.clear();
  StartTrace();
  RefreshMapperConfigs(false);
  ASSERT_EQ(mapperConfigList.size(), 3u);
  EXPECT_EQ(mapperConfigListIndex, 2);
  EXPECT_EQ(std::u16string(szTip), u"Quorvane - C");
  EXPECT_EQ(Commits(), 0u);
  std::vector<std::string> expected = kReloadTrace;
  expected.push_back("[RefreshMapperConfigs(bool)] End");
  EXPECT_EQ(OuterTrace(), expected);
  // The callback ran for every line: 3 sections, 3 x 125 keys and 2 top-level keys.
  size_t starts = 0;
  for (const std::string& line : TraceLines()) starts += line == kLoadPrefix + "(LPCTSTR section, LPCTSTR key, LPCTSTR value) Start";
  EXPECT_EQ(starts, 3u + 3u * kConfigKeyCount + 2u);
  ASSERT_EQ(fakeTray.calls.size(), 1u);
  EXPECT_EQ(fakeTray.calls[0].action, TrayAction::Modify);
  EXPECT_EQ(fakeTray.calls[0].tip, u"Quorvane - C");
}

TEST_F(ConfigRefreshTest, UnchangedCountKeepsTheSelectionAndSaves) {
  fakeFiles.files[kIniPath].bytes = FileWith({u"A", u"B"}, 0);
  RefreshMapperConfigs(false);
  ChangeMapperConfigListIndex(1);
  // Edited by hand: same count, other names, another selection.
  fakeFiles.files[kIniPath].bytes = FileWith({u"X", u"Y"}, 0);
  fakeFiles.calls.clear();
  fakeTray.calls.clear();
  StartTrace();
  RefreshMapperConfigs(false);
  EXPECT_EQ(mapperConfigListIndex, 1);
  EXPECT_EQ(std::u16string(mapperConfigList[1].name), u"Y");
  EXPECT_EQ(std::u16string(szTip), u"Quorvane - Y");
  EXPECT_EQ(Commits(), 1u);
  EXPECT_EQ(SelectedLine(fakeFiles.Bytes(kIniPath)), "selected=1");
  std::vector<std::string> expected = kReloadTrace;
  expected.push_back("[RefreshMapperConfigs(bool)] mapperConfigListIndex = beforeIndex");
  expected.push_back("[IniSave(void)] Start");
  expected.push_back("[RefreshMapperConfigs(bool)] End");
  EXPECT_EQ(OuterTrace(), expected);
  // The tip of the load (with the file's selection), then the one of the selection kept.
  ASSERT_EQ(fakeTray.calls.size(), 2u);
  EXPECT_EQ(fakeTray.calls[0].tip, u"Quorvane - X");
  EXPECT_EQ(fakeTray.calls[1].tip, u"Quorvane - Y");
}

TEST_F(ConfigRefreshTest, ChangedCountTakesTheFilesSelection) {
  fakeFiles.files[kIniPath].bytes = FileWith({u"A", u"B"}, 1);
  RefreshMapperConfigs(false);
  ChangeMapperConfigListIndex(0);
  fakeFiles.files[kIniPath].bytes = FileWith({u"A", u"B", u"C"}, 2);
  fakeFiles.calls.clear();
  RefreshMapperConfigs(false);
  EXPECT_EQ(mapperConfigListIndex, 2);
  EXPECT_EQ(Commits(), 0u);
}

TEST_F(ConfigRefreshTest, MissingFileKeepsSelectionAndTipAndCreatesNothing) {
  fakeFiles.files[kIniPath].bytes = FileWith({u"A", u"B"}, 1);
  RefreshMapperConfigs(false);
  fakeFiles.files.erase(kIniPath);
  fakeTray.calls.clear();
  StartTrace();
  RefreshMapperConfigs(false);
  EXPECT_TRUE(mapperConfigList.empty());
  EXPECT_EQ(mapperConfigListIndex, 1);
  EXPECT_EQ(std::u16string(szTip), u"Quorvane - B");
  EXPECT_FALSE(fakeFiles.Exists(kIniPath));
  EXPECT_TRUE(fakeTray.calls.empty());
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{
                              "[RefreshMapperConfigs(bool)] Start",
                              "[RefreshMapperConfigs(bool)] <Release>",
                              "[RefreshMapperConfigs(bool)] GetFileAttributesEx(szConfigPath, GetFileExInfoStandard, &fileAttrData)",
                              "[RefreshMapperConfigs(bool)] End with an error of GetFileAttributesEx(szConfigPath, "
                              "GetFileExInfoStandard, &fileAttrData)"}));
}

TEST_F(ConfigRefreshTest, FileWithoutConfigurationsIsRewrittenAtStart) {
  fakeFiles.files[kIniPath].bytes = "version=11\r\nselected=3\r\n";
  RefreshMapperConfigs(false);
  EXPECT_EQ(mapperConfigListIndex, -1);
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), "version=11\r\nselected=-1\r\n");
  EXPECT_EQ(std::u16string(szTip), u"Quorvane");
}

// A read that fails before the end of the file (an input/output error)
// looks like the end of it to the reader: the part read must not stand for
// the file. Nothing is loaded, the start says why, nothing is written over
// it, and once it reads whole again the next look takes it.
TEST_F(ConfigRefreshTest, AReadThatFailsHalfWayLoadsNothingAndWritesNothing) {
  const std::string bytes = FileWith({u"A", u"B", u"C"}, 0);
  for (const char* failsBefore : {"selected=", "[B]"}) {
    SCOPED_TRACE(failsBefore);
    StartProgramOnFakes();
    fakeFiles.files[kIniPath].bytes = bytes;
    fakeFiles.files[kIniPath].readFailsAt = bytes.find(failsBefore);
    RefreshMapperConfigs(false);
    EXPECT_TRUE(mapperConfigList.empty());
    EXPECT_EQ(mapperConfigListIndex, -1);
    EXPECT_EQ(Commits(), 0u);
    char16_t notice[kNoticeCapacity];
    ASSERT_TRUE(TakeStartNotice(notice));
    EXPECT_EQ(std::u16string(notice), u"Quorvane could not read the configurations from " + kIniPath +
                                          u": it could not be read to its end. It runs without them and does not "
                                          u"write over the file until it can be read.");
    // A change is refused; the list as loaded (empty) writes nothing.
    ChangeMapperConfigListIndex(-1);
    mapperConfigList.push_back(NewMapperConfig(u"New"));
    EXPECT_EQ(IniSave(), SaveResult::Failed);
    mapperConfigList.clear();
    EXPECT_TRUE(ConfigFileChanged());
    RefreshMapperConfigsIfChanged();
    EXPECT_TRUE(mapperConfigList.empty());
    EXPECT_EQ(fakeFiles.Bytes(kIniPath), bytes);
    EXPECT_EQ(fakeFiles.CountCalls(FileOp::CreateReplacement), 0u);

    fakeFiles.files[kIniPath].readFailsAt = SIZE_MAX;
    RefreshMapperConfigsIfChanged();
    EXPECT_EQ(mapperConfigList.size(), 3u);
    EXPECT_FALSE(ConfigFileChanged());
    EXPECT_EQ(fakeFiles.Bytes(kIniPath), bytes);
  }
}

TEST_F(ConfigRefreshTest, ReleaseOnlyWritesThreeLinesAndTouchesNoFile) {
  fakeFiles.files[kIniPath].bytes = FileWith({u"A"}, 0);
  RefreshMapperConfigs(false);
  StartTrace();
  fakeFiles.calls.clear();
  RefreshMapperConfigs(true);
  EXPECT_TRUE(mapperConfigList.empty());
  EXPECT_EQ(mapperConfigListIndex, 0);
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"[RefreshMapperConfigs(bool)] Start",
                                                    "[RefreshMapperConfigs(bool)] <Release>",
                                                    "[RefreshMapperConfigs(bool)] End with releaseOnly"}));
  for (const FileCall& call : fakeFiles.calls) EXPECT_NE(call.path, kIniPath);
}

TEST_F(ConfigRefreshTest, ChangeSelectionRewritesTipSavesAndNotifies) {
  mapperConfigList.push_back(NewMapperConfig(u"A"));
  mapperConfigList.push_back(NewMapperConfig(std::u16string(64, u'n').c_str()));
  struct Step {
    int index;
    std::u16string tip;
  };
  const Step steps[] = {{1, u"Quorvane - " + std::u16string(64, u'n')}, {1, u"Quorvane - " + std::u16string(64, u'n')},
                        {-1, u"Quorvane"}, {5, u"Quorvane"}, {0, u"Quorvane - A"}};
  size_t commits = 0;
  for (const Step& s : steps) {
    fakeTray.calls.clear();
    ChangeMapperConfigListIndex(s.index);
    EXPECT_EQ(mapperConfigListIndex, s.index);
    EXPECT_EQ(std::u16string(szTip), s.tip);
    // Every call saves; with the index already active the bytes are the
    // file's, and nothing is written.
    if (&s == steps || s.index != (&s - 1)->index) ++commits;
    EXPECT_EQ(Commits(), commits);
    EXPECT_EQ(SelectedLine(fakeFiles.Bytes(kIniPath)), "selected=" + std::to_string(s.index));
    ASSERT_EQ(fakeTray.calls.size(), 1u);
    EXPECT_EQ(fakeTray.calls[0].action, TrayAction::Modify);
    EXPECT_EQ(fakeTray.calls[0].tip, s.tip);
  }
}

TEST_F(ConfigRefreshTest, NoPathMeansNoFile) {
  fakeFiles.files[kIniPath].bytes = FileWith({u"A"}, 0);
  szConfigPath[0] = 0;
  fakeFiles.calls.clear();
  RefreshMapperConfigs(false);
  ChangeMapperConfigListIndex(0);
  IniSave();
  IniLoad();
  EXPECT_TRUE(fakeFiles.calls.empty());
  EXPECT_TRUE(mapperConfigList.empty());
}

}  // namespace

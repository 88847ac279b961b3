#include "config/config_file.h"
#include "config/file_notices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/config_refresh.h"
#include "config/ini_io.h"
#include "config_test_support.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { StartProgramOnFakes(); }

  // Loads `bytes` as the configuration file.
  void Load(const std::string& bytes) {
    fakeFiles.files[kIniPath].bytes = bytes;
    mapperConfigList.clear();
    IniLoad();
  }
};

// The configuration the fixture file holds.
MapperConfig FixtureConfig() {
  MapperConfig c = NewMapperConfig(u"Game [1]");
  c.joypadId = 1;
  c.extendedKey = 2;
  c.alwaysValid = 1;
  c.swapKey = 8;
  c.normalPlane[0] = {37, 0};
  c.normalPlane[1] = {39, 1};
  c.normalPlane[8] = {32, 0};
  c.normalPlane[27] = {32769, 0};
  c.swappedPlane[4] = {38, 1};
  c.swappedPlane[23] = {-5, 0};
  c.gap[0] = 40;
  c.gap[2] = 99;
  c.gap[3] = -1;
  c.deltaFixedAxis = 1;
  c.deltaValueAxis = 10;
  c.deltaRateAxis = 25;
  c.deltaValue = 100;
  CopyText(c.memo, kMemoCapacity, u"a=b \\ C\r\n\u00e9\U0001F3AE");
  return c;
}

void ExpectSameConfig(const MapperConfig& a, const MapperConfig& b, const std::string& what) {
  EXPECT_EQ(std::u16string(a.name), std::u16string(b.name)) << what;
  EXPECT_EQ(std::u16string(a.memo), std::u16string(b.memo)) << what;
  EXPECT_EQ(std::u16string(a.programs), std::u16string(b.programs)) << what;
  EXPECT_EQ(a.joypadId, b.joypadId) << what;
  for (int m = 0; m < kMappingIdCount; ++m) {
    EXPECT_EQ(a.normalPlane[m].vk, b.normalPlane[m].vk) << what << " slot " << m;
    EXPECT_EQ(a.normalPlane[m].ex, b.normalPlane[m].ex) << what << " slot " << m;
    EXPECT_EQ(a.swappedPlane[m].vk, b.swappedPlane[m].vk) << what << " slot " << m;
    EXPECT_EQ(a.swappedPlane[m].ex, b.swappedPlane[m].ex) << what << " slot " << m;
  }
  EXPECT_EQ(a.extendedKey, b.extendedKey) << what;
  EXPECT_EQ(a.alwaysValid, b.alwaysValid) << what;
  EXPECT_EQ(a.swapKey, b.swapKey) << what;
  for (int g = 0; g < kGapIdCount; ++g) EXPECT_EQ(a.gap[g], b.gap[g]) << what << " gap " << g;
  EXPECT_EQ(a.deltaFixedAxis, b.deltaFixedAxis) << what;
  EXPECT_EQ(a.deltaValueAxis, b.deltaValueAxis) << what;
  EXPECT_EQ(a.deltaRateAxis, b.deltaRateAxis) << what;
  EXPECT_EQ(a.deltaValue, b.deltaValue) << what;
}

// A small section that reads cleanly.
std::string Section(const std::string& name) { return "[" + name + "]\r\njoypadId=1\r\nX-  vk=37\r\n"; }

std::string FixtureBytes() { return ReadFileBytes(std::string(QV_TEST_DATA) + "/one_config_v11.ini"); }

TEST_F(ConfigFileTest, SaveWritesTheFileByteForByte) {
  const std::string fixture = FixtureBytes();
  ASSERT_FALSE(fixture.empty());
  mapperConfigList.push_back(FixtureConfig());
  mapperConfigListIndex = 0;
  IniSave();
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), fixture);

  mapperConfigList.clear();
  mapperConfigListIndex = -1;
  IniSave();
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), "version=11\r\nselected=-1\r\n");
}

// "programs" follows "memo" in the sections that list programs, escaped like
// every value, and the sections without a list stay as they were.
TEST_F(ConfigFileTest, AFileWithProgramsRoundTripsByteForByte) {
  const std::string fixture = FixtureBytes();
  const std::string header = "version=11\r\nselected=0\r\n";
  ASSERT_EQ(fixture.compare(0, header.size(), header), 0);
  const std::string section = fixture.substr(header.size());
  const std::string listed = section + "programs=game.exe; retro\\-arch \\(1\\)\\\\x;\\r\\n\u00e9*\r\n";
  const std::string file = header + listed + section + listed;
  Load(file);
  EXPECT_FALSE(configFileNotReadWhole) << "\"programs\" is a key of the format";
  ASSERT_EQ(mapperConfigList.size(), 3u);
  EXPECT_EQ(Utf8(mapperConfigList[0].programs), "game.exe; retro=arch [1]\\x;\r\n\u00e9*");
  EXPECT_EQ(mapperConfigList[1].programs[0], 0);
  IniSave();
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), file);
  EXPECT_FALSE(fakeFiles.Exists(kIniPath + u".bak"));

  // Every version reads the key.
  Load("version=7\r\n[Old]\r\nprograms=vlc\r\n[Older]\r\nX-  =65\r\n");
  ASSERT_EQ(mapperConfigList.size(), 2u);
  EXPECT_EQ(Utf8(mapperConfigList[0].programs), "vlc");
  Load("[None]\r\nprograms=vlc\r\n");
  EXPECT_EQ(Utf8(mapperConfigList[0].programs), "vlc");
}

TEST_F(ConfigFileTest, LoadReadsTheFixture) {
  Load(FixtureBytes());
  ASSERT_EQ(mapperConfigList.size(), 1u);
  EXPECT_EQ(mapperConfigListIndex, 0);
  ExpectSameConfig(mapperConfigList[0], FixtureConfig(), "fixture");
}

// The U and V keys stand after their four-axis neighbours (the slots after
// "R+  swapped ex", the gaps after "R   gap") and only when set. Without
// them the file is the four-axis file of the same configuration byte for
// byte, so a reader that knows four axes, which skips keys it does not know,
// reads every configuration, name and key it knows as it always did.
TEST_F(ConfigFileTest, UAndVKeysAreWrittenOnlyWhenSetBesideTheirNeighbours) {
  MapperConfig c = FixtureConfig();
  c.normalPlane[28] = {65, 0};
  c.swappedPlane[28].ex = 1;
  c.swappedPlane[31].vk = -3;
  c.gap[5] = 7;
  c.swapKey = 30;
  mapperConfigList = {c};
  mapperConfigListIndex = 0;
  IniSave();
  const std::string file = fakeFiles.Bytes(kIniPath);

  std::string expected = FixtureBytes();
  auto insertAfter = [&expected](const std::string& line, const std::string& added) {
    size_t at = expected.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    expected.insert(at + line.size(), added);
  };
  insertAfter("R+  swapped ex=0\r\n", "U-  vk=65\r\nU-  swapped ex=1\r\nV+  swapped vk=-3\r\n");
  insertAfter("R   gap=-1\r\n", "V   gap=7\r\n");
  const size_t swapAt = expected.find("swapKey=8\r\n");
  ASSERT_NE(swapAt, std::string::npos);
  expected.replace(swapAt, 11, "swapKey=30\r\n");
  EXPECT_EQ(file, expected);

  Load(file);
  EXPECT_FALSE(configFileNotReadWhole) << "the U and V keys are keys of the format";
  ASSERT_EQ(mapperConfigList.size(), 1u);
  ExpectSameConfig(mapperConfigList[0], c, "with U and V");
  IniSave();
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), file);
}

TEST_F(ConfigFileTest, KeyNamesFollowTheSlotTables) {
  EXPECT_EQ(std::u16string(ConfigKeyName(0)), u"joypadId");
  EXPECT_EQ(std::u16string(ConfigKeyName(4)), u"X-  vk");
  EXPECT_EQ(std::u16string(ConfigKeyName(7)), u"X-  swapped ex");
  EXPECT_EQ(std::u16string(ConfigKeyName(4 + 4 * 17)), u"B10 vk");
  EXPECT_EQ(std::u16string(ConfigKeyName(116)), u"X   gap");
  EXPECT_EQ(std::u16string(ConfigKeyName(kConfigKeyCount - 1)), u"memo");
}

TEST_F(ConfigFileTest, SaveThenLoadGivesEveryFieldBack) {
  const std::u16string names[] = {
      u"a=b[c]", u"back\\slash\\", u"line\r\nbreak", u"\u00e9t\u00e9 \u65e5\u672c", u"\U0001F3AE pad", u"",
      u"[whole]", u"=", u"\\r\\n", u"ends with CR\r"};
  std::vector<MapperConfig> saved;
  int n = 0;
  for (const std::u16string& name : names) {
    MapperConfig c = NewMapperConfig(name.c_str());
    const std::u16string memo = u"memo of " + name + u" = [x] \\ \r\n \U00010348";
    CopyText(c.memo, kMemoCapacity, memo.c_str());
    c.joypadId = static_cast<int16_t>(n % 2 == 0 ? -32768 : 32767);
    for (int m = 0; m < kMappingIdCount; ++m) {
      c.normalPlane[m] = {n * 1000 + m, static_cast<uint32_t>(m % 2)};
      c.swappedPlane[m] = {-(n * 1000 + m), 2147483647u - static_cast<uint32_t>(m)};
    }
    // Unsigned fields come back whole up to 2147483647: numbers are read as
    // signed 32-bit values that stop at the limit.
    c.extendedKey = n == 0 ? 2147483647u : static_cast<uint32_t>(n % 3);
    c.alwaysValid = static_cast<uint8_t>(n == 1 ? 255 : n % 2);
    c.swapKey = static_cast<int16_t>(n - 1);
    for (int g = 0; g < kGapIdCount; ++g) c.gap[g] = static_cast<int16_t>(g * 33 - n);
    c.deltaFixedAxis = static_cast<uint32_t>(n);
    c.deltaValueAxis = n == 2 ? INT32_MIN : n;
    c.deltaRateAxis = n == 3 ? INT32_MAX : -n;
    c.deltaValue = n * 7;
    saved.push_back(c);
    ++n;
  }
  mapperConfigList = saved;
  mapperConfigListIndex = 7;
  IniSave();
  Load(fakeFiles.Bytes(kIniPath));
  ASSERT_EQ(mapperConfigList.size(), saved.size());
  EXPECT_EQ(mapperConfigListIndex, 7);
  for (size_t i = 0; i < saved.size(); ++i) ExpectSameConfig(mapperConfigList[i], saved[i], Utf8(names[i]));
}

struct LoadCase {
  const char* what;
  std::string file;
  std::function<void(const MapperConfig&)> check;
};

TEST_F(ConfigFileTest, VersionRulesAndNumbers) {
  const LoadCase cases[] = {
      {"no version: extendedKey 2 gives 0", "[a]\r\nextendedKey=2\r\n",
       [](const MapperConfig& c) { EXPECT_EQ(c.extendedKey, 0u); }},
      {"no version: extendedKey 1 stays", "[a]\r\nextendedKey=1\r\n",
       [](const MapperConfig& c) { EXPECT_EQ(c.extendedKey, 1u); }},
      {"version 4: bare slot name", "version=4\r\n[a]\r\nX-  ex=1\r\nX-  =65\r\nX-  vk=66\r\nX-  swapped vk=9\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.normalPlane[0].vk, 65);
         EXPECT_EQ(c.normalPlane[0].ex, 0u);
         EXPECT_EQ(c.swappedPlane[0].vk, 0);
       }},
      {"version 5: four slot keys, bare name ignored", "version=5\r\n[a]\r\nX-  =65\r\nPvUPvk=38\r\nPvUPex=1\r\nPvUPswapped vk=40\r\nPvUPswapped ex=1\r\nextendedKey=2\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.normalPlane[0].vk, 0);
         EXPECT_EQ(c.normalPlane[4].vk, 38);
         EXPECT_EQ(c.normalPlane[4].ex, 1u);
         EXPECT_EQ(c.swappedPlane[4].vk, 40);
         EXPECT_EQ(c.swappedPlane[4].ex, 1u);
         EXPECT_EQ(c.extendedKey, 2u);
       }},
      {"version 7: swapKey 3", "version=7\r\n[a]\r\nswapKey=3\r\n", [](const MapperConfig& c) { EXPECT_EQ(c.swapKey, 3); }},
      {"version 7: swapKey 4 gives 8", "version=7\r\n[a]\r\nswapKey=4\r\n", [](const MapperConfig& c) { EXPECT_EQ(c.swapKey, 8); }},
      {"version 7: swapKey -1", "version=7\r\n[a]\r\nswapKey=-1\r\n", [](const MapperConfig& c) { EXPECT_EQ(c.swapKey, -1); }},
      {"version 7: the largest swapKey wraps", "version=7\r\n[a]\r\nswapKey=2147483647\r\n",
       [](const MapperConfig& c) { EXPECT_EQ(c.swapKey, 3); }},
      {"version 8: swapKey as written, gap ignored", "version=8\r\n[a]\r\nswapKey=4\r\nX   gap=40\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.swapKey, 4);
         EXPECT_EQ(c.gap[0], 0);
       }},
      {"version 9: gap read", "version=9\r\n[a]\r\nX   gap=40\r\nR   gap=7\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.gap[0], 40);
         EXPECT_EQ(c.gap[3], 7);
       }},
      {"U and V slots: no bare name, which the old format never had", "version=4\r\n[a]\r\nU-  =65\r\nU+  vk=66\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.normalPlane[28].vk, 0);
         EXPECT_EQ(c.normalPlane[29].vk, 0);
       }},
      {"U and V slots: the four keys from version 5",
       "version=5\r\n[a]\r\nU+  vk=66\r\nV-  ex=1\r\nV+  swapped vk=67\r\nV+  swapped ex=1\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.normalPlane[29].vk, 66);
         EXPECT_EQ(c.normalPlane[30].ex, 1u);
         EXPECT_EQ(c.swappedPlane[31].vk, 67);
         EXPECT_EQ(c.swappedPlane[31].ex, 1u);
       }},
      {"U and V gaps: ignored before version 9", "version=8\r\n[a]\r\nU   gap=40\r\n",
       [](const MapperConfig& c) { EXPECT_EQ(c.gap[4], 0); }},
      {"U and V gaps: read from version 9", "version=9\r\n[a]\r\nU   gap=40\r\nV   gap=7\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.gap[4], 40);
         EXPECT_EQ(c.gap[5], 7);
       }},
      {"version 7: swapKey 24 gives 28, which is now U-", "version=7\r\n[a]\r\nswapKey=24\r\n",
       [](const MapperConfig& c) { EXPECT_EQ(c.swapKey, 28); }},
      {"version above 11 reads like 11", "version=99\r\n[a]\r\nswapKey=4\r\nY   gap=5\r\nextendedKey=2\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.swapKey, 4);
         EXPECT_EQ(c.gap[1], 5);
         EXPECT_EQ(c.extendedKey, 2u);
       }},
      {"version after a section counts only for later keys", "[a]\r\nswapKey=4\r\nversion=11\r\n",
       [](const MapperConfig& c) { EXPECT_EQ(c.swapKey, 8); }},
      {"low bits", "version=11\r\n[a]\r\njoypadId=70000\r\nalwaysValid=256\r\nswapKey=65540\r\nZ   gap=65537\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.joypadId, 4464);
         EXPECT_EQ(c.alwaysValid, 0);
         EXPECT_EQ(c.swapKey, 4);
         EXPECT_EQ(c.gap[2], 1);
       }},
      {"_wtoi reading", "version=11\r\n[a]\r\njoypadId=abc\r\ndeltaValue= \t-12x\r\ndeltaRateAxis=99999999999\r\ndeltaValueAxis=-99999999999\r\nextendedKey=-1\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.joypadId, 0);
         EXPECT_EQ(c.deltaValue, -12);
         EXPECT_EQ(c.deltaRateAxis, INT32_MAX);
         EXPECT_EQ(c.deltaValueAxis, INT32_MIN);
         EXPECT_EQ(c.extendedKey, 4294967295u);
       }},
      {"keys compare with case and spaces", "version=11\r\n[a]\r\nx-  vk=5\r\nX- vk=5\r\njoypadid=5\r\n X-  vk=5\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.normalPlane[0].vk, 0);
         EXPECT_EQ(c.joypadId, 0);
       }},
      {"repeated key takes the last value", "version=11\r\n[a]\r\ndeltaValue=1\r\ndeltaValue=2\r\n",
       [](const MapperConfig& c) { EXPECT_EQ(c.deltaValue, 2); }},
      {"known key without value is ignored", "version=11\r\n[a]\r\ndeltaValue=3\r\ndeltaValue\r\nmemo\r\n",
       [](const MapperConfig& c) {
         EXPECT_EQ(c.deltaValue, 3);
         EXPECT_EQ(c.memo[0], 0);
       }},
      {"section without keys has the defaults", "[a]\r\n",
       [](const MapperConfig& c) {
         MapperConfig fresh = NewMapperConfig(u"a");
         ExpectSameConfig(c, fresh, "defaults");
         EXPECT_EQ(c.swapKey, -1);
       }},
  };
  for (const LoadCase& c : cases) {
    Load(c.file);
    ASSERT_EQ(mapperConfigList.size(), 1u) << c.what;
    SCOPED_TRACE(c.what);
    c.check(mapperConfigList[0]);
  }
}

TEST_F(ConfigFileTest, TopLevelKeysAndSections) {
  Load("joypadId=5\r\nselected=5\r\nversion\r\n[A]\r\n[A]\r\njoypadId=2\r\n[B]\r\n");
  ASSERT_EQ(mapperConfigList.size(), 3u);
  EXPECT_EQ(mapperConfigListIndex, 5);
  EXPECT_EQ(std::u16string(mapperConfigList[0].name), u"A");
  EXPECT_EQ(std::u16string(mapperConfigList[1].name), u"A");
  EXPECT_EQ(mapperConfigList[0].joypadId, 0);
  EXPECT_EQ(mapperConfigList[1].joypadId, 2);

  Load("version=11\r\n[A]\r\n");
  EXPECT_EQ(mapperConfigListIndex, -1);

  // A callback with a section but no record yet stores nothing.
  mapperConfigList.clear();
  int32_t version = 11;
  EXPECT_TRUE(IniLoadCallback(version, u"A", u"joypadId", u"3"));
  EXPECT_TRUE(mapperConfigList.empty());
}

TEST_F(ConfigFileTest, LongNamesAndMemosAreCut) {
  const std::string name70(70, 'n');
  // 63 units, then a character outside the BMP that would straddle the cut.
  const std::string name63pair = std::string(63, 'p') + "\xF0\x9F\x8E\xAE";
  const std::string memo300(300, 'm');
  Load("version=11\r\n[" + name70 + "]\r\nmemo=" + memo300 + "\r\nprograms=" + memo300 + "\r\n[" + name63pair + "]\r\njoypadId=3\r\n[" +
       std::string(5000, 'x') + "]\r\njoypadId=4\r\n");
  ASSERT_EQ(mapperConfigList.size(), 2u);
  EXPECT_EQ(std::u16string(mapperConfigList[0].name), std::u16string(64, u'n'));
  EXPECT_EQ(std::u16string(mapperConfigList[0].memo), std::u16string(256, u'm'));
  EXPECT_EQ(std::u16string(mapperConfigList[0].programs), std::u16string(256, u'm'));
  EXPECT_EQ(std::u16string(mapperConfigList[1].name), std::u16string(63, u'p'));
  // The keys of the section too long to read reach no other record.
  EXPECT_EQ(mapperConfigList[1].joypadId, 3);
}

std::vector<std::string> ExpectedSaveTrace(size_t count) {
  std::vector<std::string> t = {"[IniSave(void)] Start", "[IniSave(void)] CIniIO iniIO(szConfigPath, false)",
                                "[IniSave(void)] iniIO.WriteValue(LPCTSTR section, LPCTSTR key, LPCTSTR value)",
                                "[IniSave(void)] for i => " + std::to_string(count) + " Start"};
  for (size_t i = 0; i < count; ++i) {
    t.push_back("[IniSave(void)] for i = " + std::to_string(i));
    t.push_back("[IniSave(void)] for auto &mapperConfig = mapperConfigList[i]");
    t.push_back("[IniSave(void)] iniIO.WriteSection(LPCTSTR section)");
    t.push_back("[IniSave(void)] for mappingId => 28 Start");
    for (int m = 0; m < 28; ++m) {
      t.push_back("[IniSave(void)] for mappingId = " + std::to_string(m));
      t.push_back("[IniSave(void)] iniIO.WriteValue(LPCTSTR key, LPCTSTR value)");
    }
    t.push_back("[IniSave(void)] for mappingId => 28 End");
    t.push_back("[IniSave(void)] for gapId => 4 Start");
    for (int g = 0; g < 4; ++g) {
      t.push_back("[IniSave(void)] for gapId = " + std::to_string(g));
      t.push_back("[IniSave(void)] iniIO.WriteValue(LPCTSTR key, LPCTSTR value)");
    }
    t.push_back("[IniSave(void)] for gapId => 4 End");
    t.push_back("[IniSave(void)] for delta =>  Start");
    t.push_back("[IniSave(void)] for delta =>  End");
  }
  t.push_back("[IniSave(void)] for i => " + std::to_string(count) + " End");
  return t;
}

TEST_F(ConfigFileTest, SaveTrace) {
  StartTrace();
  ASSERT_TRUE(logEnabled);
  mapperConfigList.push_back(NewMapperConfig(u"A"));
  mapperConfigList.push_back(NewMapperConfig(u"B"));
  IniSave();
  EXPECT_EQ(TraceLines(), ExpectedSaveTrace(2));
}

TEST_F(ConfigFileTest, LoadCallbackTrace) {
  const std::string p = "[IniLoad(void)] [&version](LPCTSTR section, LPCTSTR key, LPCTSTR value)";
  StartTrace();
  int32_t version = 0;
  IniLoadCallback(version, nullptr, u"version", u"11");
  IniLoadCallback(version, u"A", nullptr, nullptr);
  IniLoadCallback(version, u"A", u"joypadId", u"1");
  IniLoadCallback(version, nullptr, nullptr, nullptr);
  EXPECT_EQ(version, 11);
  EXPECT_EQ(TraceLines(),
            (std::vector<std::string>{p + " Start", p + " if (!section && key)", p + " End",
                                      p + " Start", p + " if (section)", p + " if (section) if (!key) Start",
                                      p + " if (section) if (!key) End", p + " End",
                                      p + " Start", p + " if (section)", p + " if (section) if (!key) else Start",
                                      p + " if (section) if (!key) else End", p + " End",
                                      p + " Start", p + " End"}));
}

TEST_F(ConfigFileTest, AFaultAtAnyWriteOfASaveLeavesTheOldFile) {
  const std::string old = FixtureBytes();
  mapperConfigList.push_back(FixtureConfig());
  mapperConfigList.push_back(NewMapperConfig(u"Second"));
  fakeFiles.files[kIniPath].bytes = old;
  IniSave();
  const int writes = fakeFiles.writeCount;
  ASSERT_EQ(writes, 1);
  const std::string saved = fakeFiles.Bytes(kIniPath);
  ASSERT_NE(saved, old);

  for (int n = 1; n <= writes; ++n) {
    fakeFiles = FakeFiles();
    fakeFiles.files[kIniPath].bytes = old;
    fakeFiles.failWriteNumber = n;
    IniSave();
    ASSERT_EQ(fakeFiles.Bytes(kIniPath), old) << "write " << n;
    ASSERT_EQ(fakeFiles.files.size(), 1u) << "write " << n;
  }
  for (int which = 0; which < 2; ++which) {
    fakeFiles = FakeFiles();
    fakeFiles.files[kIniPath].bytes = old;
    (which == 0 ? fakeFiles.failCommit : fakeFiles.failFlush) = true;
    IniSave();
    EXPECT_EQ(fakeFiles.Bytes(kIniPath), old);
    EXPECT_EQ(fakeFiles.files.size(), 1u);
  }
  // Without a fault the same save goes through.
  fakeFiles = FakeFiles();
  fakeFiles.files[kIniPath].bytes = old;
  IniSave();
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), saved);
}

TEST_F(ConfigFileTest, UnwritableFileKeepsItsContent) {
  fakeFiles.files[kIniPath] = FakeFile{"version=11\r\nselected=-1\r\n", true};
  mapperConfigList.push_back(NewMapperConfig(u"A"));
  IniSave();
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), "version=11\r\nselected=-1\r\n");
  EXPECT_EQ(fakeFiles.files.size(), 1u);

  UseFakeFiles();
  fakeFiles.missingFolders.push_back(u"C:\\Quorvane");
  IniSave();
  EXPECT_TRUE(fakeFiles.files.empty());
}

// Loads the file at kIniPath as the program does at start and saves once, as
// any menu choice does.
void LoadAndSave() {
  RefreshMapperConfigs(false);
  ChangeMapperConfigListIndex(mapperConfigListIndex);
}

bool TraceHas(const std::string& part) {
  for (const std::string& line : TraceLines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

const std::u16string kCopyPath = kIniPath + u".bak";

// A file the load could not take whole is copied before the first save
// rewrites it, and only then; a clean file never gets a copy.
TEST_F(ConfigFileTest, AFileNotReadWholeIsCopiedBeforeItIsRewritten) {
  const std::string section = Section("A");
  const struct {
    const char* what;
    std::string bytes;
    bool copied;
    size_t configs;  // what the load takes
  } cases[] = {
      {"UTF-16 LE", std::string("\xFF\xFEv\0e\0r\0=\0" "1\0\r\0\n\0", 16), true, 0},
      {"UTF-16 BE", std::string("\xFE\xFF\0v\0e\0r\0=\0" "1\0\r\0\n", 16), true, 0},
      {"invalid UTF-8", section + "memo=\xC3(\r\n", true, 1},
      {"over-long line", section + "memo=" + std::string(3000, 'm') + "\r\n", true, 1},
      {"bad escape", section + "memo=a\\tb\r\n", true, 1},
      {"unreadable section", "version=11\r\nselected=0\r\n[\xFF]\r\njoypadId=1\r\n" + section, true, 1},
      {"lines but no section", "Some notes\r\nabout=the pad\r\n", true, 0},
      {"a comment line in a section", section + "; the left pad\r\nswapKey=2\r\n", true, 1},
      {"an unknown key in a section", section + "colour=red\r\n", true, 1},
      {"an unknown top-level key", "version=11\r\nowner=me\r\n" + section, true, 1},
      // Texts longer than the record holds would be cut.
      {"a 330-character name", Section(std::string(330, 'n')), true, 1},
      {"a 65-character name", Section(std::string(65, 'n')), true, 1},
      {"a name whose last character, a surrogate pair, does not fit", Section(std::string(63, 'n') + "\xF0\x9F\x8E\xAE"), true, 1},
      {"a 300-character memo", section + "memo=" + std::string(300, 'm') + "\r\n", true, 1},
      {"a 257-character memo", section + "memo=" + std::string(257, 'm') + "\r\n", true, 1},
      {"a 257-character programs list", section + "programs=" + std::string(257, 'p') + "\r\n", true, 1},
      {"clean", "version=11\r\nselected=0\r\n" + section, false, 1},
      {"clean at every capacity",
       Section(std::string(62, 'n') + "\xF0\x9F\x8E\xAE") + "memo=" + std::string(256, 'm') + "\r\nprograms=" +
           std::string(256, 'p') + "\r\n",
       false, 1},
      {"clean, a 256-character memo of escapes", section + "memo=" + [] {
         std::string escapes;
         for (int i = 0; i < 256; ++i) escapes += "\\-";
         return escapes;
       }() + "\r\n", false, 1},
      {"clean with a byte order mark", "\xEF\xBB\xBFversion=11\r\nselected=0\r\n" + section, false, 1},
      {"clean and empty", "", false, 0},
      {"clean, no configurations", "version=11\r\nselected=-1\r\n", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartProgramOnFakes();
    StartTrace();
    fakeFiles.files[kIniPath].bytes = c.bytes;
    LoadAndSave();
    EXPECT_EQ(mapperConfigList.size(), c.configs);
    // The load and a save of the list as loaded leave such a file alone ...
    if (c.copied) {
      EXPECT_EQ(fakeFiles.Bytes(kIniPath), c.bytes);
    }
    EXPECT_FALSE(fakeFiles.Exists(kCopyPath));
    // ... the first change copies it first.
    mapperConfigList.push_back(NewMapperConfig(u"New"));
    IniSave();
    EXPECT_EQ(fakeFiles.Bytes(kIniPath).substr(0, 12), "version=11\r\n");
    EXPECT_EQ(fakeFiles.Exists(kCopyPath), c.copied);
    if (!c.copied) continue;
    EXPECT_EQ(fakeFiles.Bytes(kCopyPath), c.bytes);
    EXPECT_TRUE(TraceHas("its bytes are kept in C:\\Quorvane\\quorvane.exe.ini.bak"));
    // The rewritten file is clean: later saves leave the copy alone.
    fakeFiles.files[kCopyPath].bytes = "kept";
    LoadAndSave();
    EXPECT_EQ(fakeFiles.Bytes(kCopyPath), "kept");
  }
}

TEST_F(ConfigFileTest, WithoutItsCopyAFileNotReadWholeIsNotRewritten) {
  const std::string bytes = Section("A") + "memo=\xC3(\r\n";
  // The copy cannot be written: the old copy's place is read-only.
  StartTrace();
  fakeFiles.files[kIniPath].bytes = bytes;
  fakeFiles.files[kCopyPath] = FakeFile{"older copy", true};
  RefreshMapperConfigs(false);
  ChangeMapperConfigListIndex(0);
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), bytes);
  EXPECT_EQ(fakeFiles.Bytes(kCopyPath), "older copy");
  EXPECT_TRUE(TraceHas("[IniSave(void)] Not saved: the file would lose what was not read"));
  char16_t message[kNoticeCapacity];
  ASSERT_TRUE(TakeSaveFailure(true, message));
  EXPECT_EQ(std::u16string(message), u"Quorvane could not save the configurations to " + kIniPath +
                                         u": the copy of the file as it is could not be made.");

  // Once the copy can be made, the save goes through.
  fakeFiles.files[kCopyPath].readOnly = false;
  ChangeMapperConfigListIndex(0);
  EXPECT_FALSE(TakeSaveFailure(true, message));
  EXPECT_EQ(fakeFiles.Bytes(kCopyPath), bytes);
  EXPECT_NE(fakeFiles.Bytes(kIniPath), bytes);
  EXPECT_EQ(mapperConfigList.size(), 1u);
}

TEST_F(ConfigFileTest, KeepConfigFileCopyRunsOnceAndOnlyWhenNeeded) {
  fakeFiles.files[kIniPath].bytes = "plain";
  EXPECT_TRUE(KeepConfigFileCopy());
  EXPECT_FALSE(fakeFiles.Exists(kCopyPath));
  configFileNotReadWhole = true;
  EXPECT_TRUE(KeepConfigFileCopy());
  EXPECT_EQ(fakeFiles.Bytes(kCopyPath), "plain");
  EXPECT_FALSE(configFileNotReadWhole);
  // A file whose reading fails before its end has no whole copy: none is
  // made, and the file must not be written.
  fakeFiles.files[kIniPath].bytes = "longer";
  fakeFiles.files[kIniPath].readFailsAt = 3;
  configFileNotReadWhole = true;
  EXPECT_FALSE(KeepConfigFileCopy());
  EXPECT_EQ(fakeFiles.Bytes(kCopyPath), "plain");
  EXPECT_TRUE(configFileNotReadWhole);
  // A file that is gone leaves nothing to keep.
  fakeFiles.files.clear();
  configFileNotReadWhole = true;
  EXPECT_TRUE(KeepConfigFileCopy());
  EXPECT_FALSE(fakeFiles.Exists(kCopyPath));
}

TEST_F(ConfigFileTest, AFileWithAByteOrderMarkKeepsItsMappingsThroughASave) {
  const std::string fixture = FixtureBytes();
  fakeFiles.files[kIniPath].bytes = "\xEF\xBB\xBF" + fixture;
  LoadAndSave();
  ASSERT_EQ(mapperConfigList.size(), 1u);
  ExpectSameConfig(mapperConfigList[0], FixtureConfig(), "with a byte order mark");
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), fixture);
}

// Each way a save can fail writes one line that says why.
TEST_F(ConfigFileTest, AFailedSaveTracesWhy) {
  const struct {
    const char* what;
    std::function<void()> fault;
    const char* line;
  } cases[] = {
      {"read-only", [] { fakeFiles.files[kIniPath].readOnly = true; }, "Not saved: no new file can be written"},
      {"write", [] { fakeFiles.failWritesTo = kIniPath; }, "Not saved: a write failed"},
      {"commit", [] { fakeFiles.failCommit = true; }, "Not saved: the new file could not take the old one's place"},
      {"no path", [] { szConfigPath[0] = 0; }, "Not saved: the program's path leaves no room"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartProgramOnFakes();
    StartTrace();
    fakeFiles.files[kIniPath].bytes = "old";
    mapperConfigList.push_back(NewMapperConfig(u"A"));
    c.fault();
    IniSave();
    EXPECT_EQ(fakeFiles.Bytes(kIniPath), "old");
    size_t notSaved = 0;
    for (const std::string& line : TraceLines()) notSaved += line.find("Not saved") != std::string::npos;
    EXPECT_EQ(notSaved, 1u);
    EXPECT_TRUE(TraceHas(c.line));
  }
  // A save that goes through says nothing of the kind.
  StartProgramOnFakes();
  StartTrace();
  IniSave();
  EXPECT_FALSE(TraceHas("Not saved"));
}

// Where no new file can be made (a read-only file, a folder that takes no
// new file, a missing folder), the file stays as it was and the failure is
// noted with its reason, once per failed change.
TEST_F(ConfigFileTest, ASaveThatCannotBeMadeLeavesTheFileAndSaysWhy) {
  const struct {
    const char* what;
    bool readOnly, lockedFolder, missingFolder;
    const char16_t* reason;
  } cases[] = {
      {"read-only file", true, false, false, u"access is denied"},
      {"folder that takes no new file", false, true, false, u"access is denied"},
      {"missing folder", false, false, true, u"its folder does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartProgramOnFakes();
    if (!c.missingFolder) fakeFiles.files[kIniPath] = FakeFile{"old", c.readOnly};
    if (c.lockedFolder) fakeFiles.lockedFolders.push_back(u"C:\\Quorvane");
    if (c.missingFolder) fakeFiles.missingFolders.push_back(u"C:\\Quorvane");
    mapperConfigList.push_back(FixtureConfig());
    EXPECT_EQ(IniSave(), SaveResult::Failed);
    EXPECT_EQ(fakeFiles.files.size(), c.missingFolder ? 0u : 1u);
    if (!c.missingFolder) {
      EXPECT_EQ(fakeFiles.Bytes(kIniPath), "old");
    }
    char16_t message[kNoticeCapacity];
    ASSERT_TRUE(TakeSaveFailure(false, message));
    EXPECT_EQ(std::u16string(message),
              u"Quorvane could not save the configurations to " + kIniPath + u": " + c.reason + u".");
    // The same change failing again is news only when asked for always.
    IniSave();
    EXPECT_FALSE(TakeSaveFailure(false, message));
    IniSave();
    EXPECT_TRUE(TakeSaveFailure(true, message));
    mapperConfigListIndex = 0;
    IniSave();
    EXPECT_TRUE(TakeSaveFailure(false, message));
  }
}

// A save ended inside the platform's last step can leave the whole new file
// under its complete name only; the next load puts it in place. A temporary
// file may have been cut short: it is never loaded, and it is removed.
TEST_F(ConfigFileTest, ALoadTakesOnlyACompleteReplacement) {
  const std::u16string temporary = FakeReplacementPath(kIniPath);
  const std::u16string complete = FakeCompletePath(kIniPath);
  const std::string whole = FixtureBytes();  // as a save writes it
  fakeFiles.files[complete].bytes = whole;
  RefreshMapperConfigs(false);
  ASSERT_EQ(mapperConfigList.size(), 1u);
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), whole);
  EXPECT_FALSE(fakeFiles.Exists(complete));

  // A partial file beside a deleted configuration file.
  fakeFiles.files.erase(kIniPath);
  fakeFiles.files[temporary].bytes = whole.substr(0, whole.size() / 2);
  RefreshMapperConfigs(false);
  EXPECT_TRUE(mapperConfigList.empty());
  EXPECT_FALSE(fakeFiles.Exists(kIniPath));
  EXPECT_FALSE(fakeFiles.Exists(temporary));
}

// When the replacement fails after the old file went, the new file under its
// complete name is the only copy: it stays, and the next load takes it.
TEST_F(ConfigFileTest, AReplacementThatFailsHalfWayKeepsTheOnlyCopy) {
  fakeFiles.files[kIniPath].bytes = "old";
  mapperConfigList.push_back(FixtureConfig());
  mapperConfigListIndex = 0;
  fakeFiles.failCommitAfterRemoval = true;
  EXPECT_EQ(IniSave(), SaveResult::Failed);
  EXPECT_EQ(fakeFiles.Bytes(FakeCompletePath(kIniPath)), FixtureBytes());
  fakeFiles.failCommitAfterRemoval = false;
  ResetConfigFile();
  RefreshMapperConfigs(false);
  EXPECT_EQ(fakeFiles.Bytes(kIniPath), FixtureBytes());
  EXPECT_EQ(mapperConfigList.size(), 1u);
}

}  // namespace

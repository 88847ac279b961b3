#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/key_names.h"
#include "text/text.h"

namespace {

std::string Narrow(const char16_t* text) { return std::string(text, text + TextLength(text)); }

}  // namespace

TEST(KeyNameTable, RowsHaveUniqueCodesAndShortNames) {
  std::set<int32_t> codes;
  for (int row = 0; row < kKeyNameCount; ++row) {
    const KeyName& key = KeyNameTable[row];
    EXPECT_TRUE(codes.insert(key.vk).second) << "code " << key.vk << " twice, row " << row;
    EXPECT_LE(TextLength(key.name), 7u) << "row " << row;
    EXPECT_TRUE(key.vk < 256 || (key.vk >= 0x8001 && key.vk <= 0x8004)) << "row " << row;
  }
  EXPECT_EQ(KeyNameTable[0].vk, 0);
  EXPECT_EQ(Narrow(KeyNameTable[0].name), "");
}

TEST(KeyNameTable, RowsFollowTheTableNotTheCodes) {
  struct Row {
    int row;
    int32_t vk;
    const char* name;
  } rows[] = {
      {1, 9, "TAB"},        {5, 33, "PAGE UP"},   {14, 46, "DEL"},      {15, 48, "0"},
      {25, 65, "a"},        {50, 90, "z"},        {51, 91, "LT WIN"},   {53, 96, "NUM 0"},
      {65, 108, "NUM ENT"}, {68, 111, "NUM /"},   {69, 112, "F1"},      {92, 135, "F24"},
      {93, 160, "LT SHFT"}, {98, 165, "RT ALT"},  {99, 187, "_PLUS"},   {100, 189, "_MINUS"},
      {101, 188, "_COMMA"}, {102, 190, "_PERIOD"}, {103, 186, "_1"},    {110, 223, "_8"},
      {111, 1, "mouseL"},   {112, 4, "mouseM"},   {113, 2, "mouseR"},   {114, 0x8001, "mouseX-"},
      {115, 0x8002, "mouseX+"}, {116, 0x8003, "mouseY-"}, {117, 0x8004, "mouseY+"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(KeyNameTable[r.row].vk, r.vk) << "row " << r.row;
    EXPECT_EQ(Narrow(KeyNameTable[r.row].name), r.name) << "row " << r.row;
  }
}

TEST(FindKeyName, FindsTheFirstRowWithTheCode) {
  struct Case {
    int32_t vk;
    int row;
  } cases[] = {
      {0, 0},   {4, 112},    {32772, 117}, {8, -1},  {189, 100}, {188, 101},
      {186, 103}, {65, 25},  {-1, -1},     {0x10041, -1}, {0x8005, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindKeyName(c.vk), c.row) << "code " << c.vk;
  for (int row = 0; row < kKeyNameCount; ++row) EXPECT_EQ(FindKeyName(KeyNameTable[row].vk), row);
}

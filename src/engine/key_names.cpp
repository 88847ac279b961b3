#include "engine/key_names.h"

// Row order is what the dialog's lists show and what the Test text walks; it
// is not the order of the codes.
const KeyName KeyNameTable[kKeyNameCount] = {
    {0, u""},           {9, u"TAB"},        {13, u"ENT"},        {27, u"ESC"},
    {32, u"SPACE"},     {33, u"PAGE UP"},   {34, u"PAGE DN"},    {35, u"END"},
    {36, u"HOME"},      {37, u"LT"},        {38, u"UP"},         {39, u"RT"},
    {40, u"DN"},        {45, u"INS"},       {46, u"DEL"},        {48, u"0"},
    {49, u"1"},         {50, u"2"},         {51, u"3"},          {52, u"4"},
    {53, u"5"},         {54, u"6"},         {55, u"7"},          {56, u"8"},
    {57, u"9"},         {65, u"a"},         {66, u"b"},          {67, u"c"},
    {68, u"d"},         {69, u"e"},         {70, u"f"},          {71, u"g"},
    {72, u"h"},         {73, u"i"},         {74, u"j"},          {75, u"k"},
    {76, u"l"},         {77, u"m"},         {78, u"n"},          {79, u"o"},
    {80, u"p"},         {81, u"q"},         {82, u"r"},          {83, u"s"},
    {84, u"t"},         {85, u"u"},         {86, u"v"},          {87, u"w"},
    {88, u"x"},         {89, u"y"},         {90, u"z"},          {91, u"LT WIN"},
    {92, u"RT WIN"},    {96, u"NUM 0"},     {97, u"NUM 1"},      {98, u"NUM 2"},
    {99, u"NUM 3"},     {100, u"NUM 4"},    {101, u"NUM 5"},     {102, u"NUM 6"},
    {103, u"NUM 7"},    {104, u"NUM 8"},    {105, u"NUM 9"},     {106, u"NUM *"},
    {107, u"NUM +"},    {108, u"NUM ENT"},  {109, u"NUM -"},     {110, u"NUM ."},
    {111, u"NUM /"},    {112, u"F1"},       {113, u"F2"},        {114, u"F3"},
    {115, u"F4"},       {116, u"F5"},       {117, u"F6"},        {118, u"F7"},
    {119, u"F8"},       {120, u"F9"},       {121, u"F10"},       {122, u"F11"},
    {123, u"F12"},      {124, u"F13"},      {125, u"F14"},       {126, u"F15"},
    {127, u"F16"},      {128, u"F17"},      {129, u"F18"},       {130, u"F19"},
    {131, u"F20"},      {132, u"F21"},      {133, u"F22"},       {134, u"F23"},
    {135, u"F24"},      {160, u"LT SHFT"},  {161, u"RT SHFT"},   {162, u"LT CTRL"},
    {163, u"RT CTRL"},  {164, u"LT ALT"},   {165, u"RT ALT"},    {187, u"_PLUS"},
    {189, u"_MINUS"},   {188, u"_COMMA"},   {190, u"_PERIOD"},   {186, u"_1"},
    {191, u"_2"},       {192, u"_3"},       {219, u"_4"},        {220, u"_5"},
    {221, u"_6"},       {222, u"_7"},       {223, u"_8"},        {1, u"mouseL"},
    {4, u"mouseM"},     {2, u"mouseR"},     {32769, u"mouseX-"}, {32770, u"mouseX+"},
    {32771, u"mouseY-"}, {32772, u"mouseY+"},
};

int FindKeyName(int32_t vk) {
  for (int row = 0; row < kKeyNameCount; ++row) {
    if (KeyNameTable[row].vk == vk) return row;
  }
  return -1;
}

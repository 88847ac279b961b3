#pragma once
// The fixed vocabulary of what a slot can send: 118 rows of code and name.
#include <cstdint>

struct KeyName {
  int32_t vk;         // virtual-key code below 0x8000; 0x8001..0x8004 mouse moves
  char16_t name[8];   // at most 7 characters and the terminator
};

constexpr int kKeyNameCount = 118;
extern const KeyName KeyNameTable[kKeyNameCount];

// Position of the first row whose code equals vk, or -1.
int FindKeyName(int32_t vk);

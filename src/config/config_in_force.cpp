#include "config/config_in_force.h"

int32_t followedConfigIndex = -1;
char16_t followedProgram[kFocusNameCapacity] = {};
char16_t elevatedProgram[kFocusNameCapacity] = {};

MapperConfig* InForceMapperConfig() {
  const int32_t index = InForceConfigIndex();
  if (index < 0 || static_cast<size_t>(index) >= mapperConfigList.size()) return nullptr;
  return &mapperConfigList[static_cast<size_t>(index)];
}

bool DropFollowedConfig() {
  const bool followed = followedConfigIndex >= 0;
  followedConfigIndex = -1;
  followedProgram[0] = 0;
  return followed;
}

void ResetConfigInForce() {
  DropFollowedConfig();
  elevatedProgram[0] = 0;
}

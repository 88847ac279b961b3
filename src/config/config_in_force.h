#pragma once
// The configuration the mapping uses: the one the user chose
// (mapperConfigListIndex, which "selected" keeps), or, while a program that
// a configuration lists has the focus, that configuration. The second is
// never saved.
#include <cstddef>
#include <cstdint>

#include "config/mapper_config.h"
#include "platform/focus.h"

// The configuration that follows the focused program, -1 while the user's
// choice is in force.
extern int32_t followedConfigIndex;
// The name of the program that brought it into force, for the tip.
extern char16_t followedProgram[kFocusNameCapacity];
// The program in front runs elevated and this one does not: the tip says
// that the keys do not reach it. Empty otherwise.
extern char16_t elevatedProgram[kFocusNameCapacity];

// The index in force: the followed configuration when it lies in the list,
// otherwise mapperConfigListIndex. Read on every tick, so inline.
inline int32_t InForceConfigIndex() {
  if (followedConfigIndex >= 0 && static_cast<size_t>(followedConfigIndex) < mapperConfigList.size()) {
    return followedConfigIndex;
  }
  return mapperConfigListIndex;
}

// The configuration in force, or null.
MapperConfig* InForceMapperConfig();

// The user's choice is in force again (nothing followed); true when a
// followed configuration was given up.
bool DropFollowedConfig();

// Program start: the user's choice in force, nothing elevated in front.
void ResetConfigInForce();

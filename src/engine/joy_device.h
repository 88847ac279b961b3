#pragma once
// One joystick record and its evaluation into the states of the 28 slots.
#include <cstdint>

#include "config/mapper_config.h"
#include "platform/joystick.h"

enum MappingState : int32_t {
  Released = -1,  // not active now, active in the previous poll
  Idle = 0,
  Pressed = 1,    // active now, not in the previous poll
  Held = 2,       // active now and in the previous poll
};

struct JoyDevice {
  int32_t id = -1;
  JoyCaps caps;
  JoyInfoEx info;
  int32_t state[kMappingIdCount];
  uint32_t result;
  int16_t gap[kGapIdCount];
  uint32_t distance[kGapIdCount];
};

// Reads the joystick once and turns the reading into slot states and axis
// distances. A failed reading counts as one in which no slot is active.
void PollJoyDevice(JoyDevice& device);

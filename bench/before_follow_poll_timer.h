#pragma once
// The polling tick before the configuration in force could follow the
// focused program, kept for side-by-side benchmarks only.
#include <cstdint>

#include "platform/handles.h"

namespace before_follow_tick {

// One tick, reading mapperConfigListIndex directly for the configuration in force.
void Timer(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

}  // namespace before_follow_tick

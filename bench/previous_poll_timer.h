#pragma once
// The previous polling tick, kept for side-by-side benchmarks only.
#include <cstdint>

#include "platform/handles.h"

namespace previous_tick {

// One tick, with the same inputs and outputs as the tick it preceded, but
// without the press record (releases go by the plane in force) and writing
// the Test box on every tick.
void Timer(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

}  // namespace previous_tick

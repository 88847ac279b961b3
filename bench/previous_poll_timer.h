#pragma once
// The previous polling tick, kept for side-by-side benchmarks only.
#include <cstdint>

#include "platform/handles.h"

namespace previous_tick {

// One tick, with the same inputs and outputs as the tick it preceded, but
// with a press record of its own that sends every slot's press and release
// as they come, however many slots hold the output.
void Timer(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

// Empties its press record, nothing sent.
void ResetPressRecord();

}  // namespace previous_tick

#pragma once
// The polling tick of the mapping engine.
#include <cstdint>

#include "platform/handles.h"

// One tick: gaps, polls, configurations and plane in force, events, output.
// The arguments are those of a thread-timer procedure and are ignored.
void Timer(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

// At exit, after the timer is killed: sends the release of every key that a
// Pressed or Held slot holds down under the configurations and plane in
// force on the last tick, so no key stays down after the program has gone.
void ReleaseHeldKeys();

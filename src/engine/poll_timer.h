#pragma once
// The polling tick of the mapping engine.
#include <cstdint>

#include "platform/handles.h"

// One tick: gaps, polls, configurations and plane in force, the release of
// the keys held by configurations out of force, events, output.
// The arguments are those of a thread-timer procedure and are ignored.
void Timer(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

// Sends the release of every key and mouse button the mapping holds down,
// as the press record has them, and traces them as one line of ",  UP "
// entries. Used at exit, after the timer is killed, and before the joystick
// table or the configurations are replaced. An input still held afterwards
// sends nothing until it is let go and pressed again.
void ReleaseHeldKeys();

// The configuration dialog is about to open with an empty Test box: the next
// tick writes its text into the box even when it equals the last one written.
void ForgetTestText();

// One table rebuild per burst of joystick added/removed events: a hub or a
// pad with several interfaces reports several devices at once.
#include "platform/linux/linux_parts.h"

void NoteChange(ChangeCoalescer& coalescer, int64_t nowMs) {
  coalescer.pending = true;
  coalescer.lastChangeMs = nowMs;
}

bool TakeSettledChange(ChangeCoalescer& coalescer, int64_t nowMs, int64_t settleMs) {
  if (!coalescer.pending || nowMs - coalescer.lastChangeMs < settleMs) return false;
  coalescer.pending = false;
  return true;
}

int64_t MillisecondsToSettle(const ChangeCoalescer& coalescer, int64_t nowMs, int64_t settleMs) {
  if (!coalescer.pending) return -1;
  int64_t left = coalescer.lastChangeMs + settleMs - nowMs;
  return left < 0 ? 0 : left;
}

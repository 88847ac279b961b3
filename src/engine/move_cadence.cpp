#include "engine/move_cadence.h"

bool TakeMoveDue(MoveCadence& cadence, int64_t nowMs, int64_t periodMs) {
  if (cadence.started && nowMs < cadence.dueMs) return false;
  cadence.dueMs = cadence.started ? cadence.dueMs + periodMs : nowMs + periodMs;
  cadence.started = true;
  if (cadence.dueMs <= nowMs) cadence.dueMs = nowMs + periodMs;
  return true;
}

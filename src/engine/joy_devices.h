#pragma once
// The table of joystick records, one per identifier the driver supports.
#include <cstdint>

#include "engine/joy_device.h"

struct JoyDevicesInfo {
  int32_t count = 0;
  JoyDevice* devices = nullptr;  // owned; `count` records in identifier order

  JoyDevicesInfo() = default;
  JoyDevicesInfo(const JoyDevicesInfo&) = delete;
  JoyDevicesInfo& operator=(const JoyDevicesInfo&) = delete;
  // Traces "[JoyDevicesInfo] ~JoyDevicesInfo()" and releases the records.
  ~JoyDevicesInfo();

  // Empties the table and, unless releaseOnly, enumerates the identifiers
  // anew: record i gets id i, or one record with id -1 when there are none.
  void Rebuild(bool releaseOnly);
};

// The program's single table. Its construction touches no platform call; the
// entry builds it (Rebuild(false)) once the platform tables are in place,
// before the main window exists.
extern JoyDevicesInfo joyDevicesInfo;

// Releases every key the mapping holds, rebuilds the table, clears every
// record but its id, and reads capabilities; a record whose capabilities
// were read is polled twice.
void RefreshJoyDevices();

// Program start for tests: the table released (no records) and the press
// record emptied.
void ResetJoyDevices();

#pragma once
// The configuration file's content: "version", "selected", then one section
// per configuration with its 125 keys, and the rules for reading the older
// format versions.
#include <cstdint>

// The version every save writes.
constexpr int32_t kConfigFileVersion = 11;
// The keys of one configuration's section, in the order they are written.
constexpr int kConfigKeyCount = 125;

// The name of key `i` (0 to kConfigKeyCount - 1) of a section, in file order.
const char16_t* ConfigKeyName(int i);

// Rewrites the whole of szConfigPath from mapperConfigList and
// mapperConfigListIndex. Nothing is written when szConfigPath is empty or the
// file cannot be replaced; the old file then stays as it was.
void IniSave();

// The load callback: appends a configuration for every section line, stores
// the keys of a section into the last configuration appended, and takes
// "version" and "selected" from the top level. `version` is the load's format
// version, consulted for every key that follows it. Always returns true.
bool IniLoadCallback(int32_t& version, const char16_t* section, const char16_t* key, const char16_t* value);

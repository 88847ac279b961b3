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

// Set by the load when the file held more than the list took from it: bytes
// the reader could not take (CIniIO::NotReadWhole), or lines but not one
// section. Such a file is copied before anything rewrites it.
extern bool configFileNotReadWhole;

// The name of that copy: szConfigPath with ".bak" appended.
constexpr const char16_t* kConfigCopySuffix = u".bak";

// Before the first write into a file that was not read whole, its bytes are
// copied to szConfigPath + ".bak" (replacing an older copy) and the copy is
// traced. Returns false, and the file must then not be written, when the
// copy could not be made; true when there was nothing to copy.
bool KeepConfigFileCopy();

// Rewrites the whole of szConfigPath from mapperConfigList and
// mapperConfigListIndex. Nothing is written when szConfigPath is empty, the
// copy of a file not read whole cannot be made, or the file cannot be
// replaced; the old file then stays as it was, and one trace line says why.
void IniSave();

// The load callback: appends a configuration for every section line, stores
// the keys of a section into the last configuration appended, and takes
// "version" and "selected" from the top level. `version` is the load's format
// version, consulted for every key that follows it. Always returns true.
bool IniLoadCallback(int32_t& version, const char16_t* section, const char16_t* key, const char16_t* value);

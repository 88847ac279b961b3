#pragma once
// The real platform tables of native (POSIX) builds.
#include "platform/files.h"
#include "platform/system.h"

const SystemOps* PosixSystemOps();
const FileOps* PosixFileOps();

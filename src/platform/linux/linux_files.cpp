// The POSIX files, with one addition: the configuration's own folder under
// $XDG_CONFIG_HOME is created when the file is first saved, not before, so
// a program that never saves leaves nothing behind.
#include <string>

#include "platform/linux/linux_parts.h"
#include "platform/posix/posix_platform.h"
#include "text/utf.h"

namespace {

FileOps linuxFileOps;
std::string folderCreatedOnSave;

FileStream* CreateReplacementMakingFolder(const char16_t* path) {
  const FileOps* posix = PosixFileOps();
  if (!folderCreatedOnSave.empty()) {
    std::string native;
    if (path != nullptr && Utf16ToUtf8(path, std::char_traits<char16_t>::length(path), native) &&
        native.compare(0, folderCreatedOnSave.size() + 1, folderCreatedOnSave + "/") == 0) {
      MakeFolders(folderCreatedOnSave);
    }
  }
  return posix->CreateReplacement(path);
}

}  // namespace

const FileOps* LinuxFileOps(const std::string& createdFolder) {
  linuxFileOps = *PosixFileOps();
  linuxFileOps.CreateReplacement = CreateReplacementMakingFolder;
  folderCreatedOnSave = createdFolder;
  return &linuxFileOps;
}

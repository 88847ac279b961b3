// The places of the configuration file and the log after the XDG base
// directory rules: $XDG_CONFIG_HOME and $XDG_STATE_HOME when they hold an
// absolute path, otherwise ~/.config and ~/.local/state.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/linux_parts.h"

namespace {

bool BaseFolder(const char* variable, const char* fallback, std::string& out) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') {
    out = value;
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return false;
  out = std::string(home) + "/" + fallback;
  return true;
}

}  // namespace

bool FindProgramPaths(const std::string& configOption, ProgramPaths& paths) {
  paths = ProgramPaths{};
  if (!configOption.empty()) {
    paths.config = configOption;
    paths.log = configOption + ".log";
    return true;
  }
  std::string config, state;
  if (!BaseFolder("XDG_CONFIG_HOME", ".config", config) || !BaseFolder("XDG_STATE_HOME", ".local/state", state)) {
    return false;
  }
  paths.createdFolder = config + "/quorvane";
  paths.config = paths.createdFolder + "/quorvane.ini";
  paths.log = state + "/quorvane/quorvane.log";
  return true;
}

bool MakeFolders(const std::string& folder) {
  struct stat st;
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

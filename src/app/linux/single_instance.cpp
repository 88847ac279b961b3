#include "app/linux/single_instance.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kOpenDialog = 'o';
constexpr char kNothing = '-';

int listening = -1;

// The path of the file itself: the folder resolved, and a symbolic link to
// the file followed, so every name of one file gives one claim.
std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (::realpath(folder.c_str(), resolved) != nullptr) return std::string(resolved) + "/" + name;
  return path;
}

// "\0quorvane/<uid>/<hash of the file's path>": abstract, so nothing stays
// in the file system, and it is free again when the process ends.
socklen_t SocketAddress(const std::string& path, sockaddr_un& address) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : CanonicalPath(path)) hash = (hash ^ c) * 1099511628211ull;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "quorvane/%u/%016llx",
                              static_cast<unsigned>(::getuid()), static_cast<unsigned long long>(hash));
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
}

// Only a process of this user may ask anything.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

}  // namespace

InstanceClaim ClaimConfigFile(const std::string& path, bool askForDialog) {
  sockaddr_un address;
  const socklen_t size = SocketAddress(path, address);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return InstanceClaim::First;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 8) == 0) {
    ReleaseConfigFileClaim();
    listening = fd;
    return InstanceClaim::First;
  }
  const bool taken = errno == EADDRINUSE;
  ::close(fd);
  // Without sockets the program runs unguarded rather than not at all.
  if (!taken) return InstanceClaim::First;
  // Not blocking: a first program that takes no requests (--no-tray) may
  // have a full queue.
  const int ask = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const bool answered = ask >= 0 && ::connect(ask, reinterpret_cast<sockaddr*>(&address), size) == 0;
  const bool ours = answered && SameUser(ask);
  if (ours) {
    const char request = askForDialog ? kOpenDialog : kNothing;
    (void)!::write(ask, &request, 1);
  }
  if (ask >= 0) ::close(ask);
  // An abstract name has no owner: one held by a process of another user
  // is no program of ours, and must not keep this one from running.
  if (answered && !ours) return InstanceClaim::First;
  return InstanceClaim::Second;
}

int InstanceRequestFd() { return listening; }

bool TakeInstanceRequest() {
  if (listening < 0) return false;
  const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  char request = kNothing;
  // The asking side writes its one byte before it closes; wait for it briefly.
  timeval wait{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  const bool asked = SameUser(fd) && ::read(fd, &request, 1) == 1 && request == kOpenDialog;
  ::close(fd);
  return asked;
}

void ReleaseConfigFileClaim() {
  if (listening >= 0) ::close(listening);
  listening = -1;
}

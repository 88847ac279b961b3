// One program per configuration file on Linux. The first start on a file
// binds an abstract Unix socket named after the user and the file, which goes
// with the process however it ends; a later start on the same file finds the
// name taken, asks the first one to open its configuration dialog and stops.
// A start with a pause command only connects, hands it over, and stops.
// A name taken by a process of another user (abstract names have no owner)
// keeps no start from running.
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
#include <string>

#include "platform/linux/linux_parts.h"
#include "text/utf.h"

namespace {

// One byte per request on the socket.
constexpr char kRequestBytes[] = {'-', 'o', 'p', 'r', 't'};  // InstanceRequest order
static_assert(sizeof kRequestBytes == static_cast<size_t>(InstanceRequest::TogglePause) + 1, "one byte per request");

int listening = -1;

bool LinuxFileIdentity(const char16_t* path, char16_t* out, size_t capacity) {
  std::string bytes;
  std::u16string resolved;
  if (!Utf16ToUtf8(path, std::char_traits<char16_t>::length(path), bytes)) return false;
  const std::string canonical = CanonicalPath(bytes);
  if (!Utf8ToUtf16(canonical.data(), canonical.size(), resolved) || resolved.size() + 1 > capacity) return false;
  resolved.copy(out, resolved.size());
  out[resolved.size()] = 0;
  return true;
}

// "\0quorvane/<uid>/<key>": abstract, so nothing stays in the file system,
// and it is free again when the process ends.
socklen_t SocketAddress(uint64_t key, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "quorvane/%u/%016llx",
                              static_cast<unsigned>(::getuid()), static_cast<unsigned long long>(key));
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
}

// Only a process of this user may ask anything.
bool SameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

enum class Answer { NoOne, OtherUser, Handed };

// Connects to the holder of `address` and writes the request's byte. Not
// blocking: a first program that takes no requests for a while (busy, or
// an older one) may have a full queue; the request is then lost, not waited for.
Answer Hand(const sockaddr_un& address, socklen_t size, InstanceRequest request) {
  const int ask = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (ask < 0) return Answer::NoOne;
  Answer answer = Answer::NoOne;
  if (::connect(ask, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
    answer = SameUser(ask) ? Answer::Handed : Answer::OtherUser;
    const char byte = kRequestBytes[static_cast<size_t>(request)];
    if (answer == Answer::Handed) (void)!::write(ask, &byte, 1);
  }
  ::close(ask);
  return answer;
}

void LinuxRelease() {
  if (listening >= 0) ::close(listening);
  listening = -1;
}

InstanceClaim LinuxClaim(uint64_t key, bool askForDialog) {
  sockaddr_un address;
  const socklen_t size = SocketAddress(key, address);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return InstanceClaim::First;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(fd, 8) == 0) {
    LinuxRelease();
    listening = fd;
    return InstanceClaim::First;
  }
  const bool taken = errno == EADDRINUSE;
  ::close(fd);
  // Without sockets the program runs unguarded rather than not at all.
  if (!taken) return InstanceClaim::First;
  // An abstract name has no owner: one held by a process of another user
  // is no program of ours, and must not keep this one from running.
  const Answer answer = Hand(address, size, askForDialog ? InstanceRequest::OpenDialog : InstanceRequest::Nothing);
  return answer == Answer::OtherUser ? InstanceClaim::First : InstanceClaim::Second;
}

bool LinuxAsk(uint64_t key, InstanceRequest request) {
  sockaddr_un address;
  const socklen_t size = SocketAddress(key, address);
  return Hand(address, size, request) == Answer::Handed;
}

const InstanceOps linuxInstanceOps = {LinuxFileIdentity, LinuxClaim, LinuxAsk, LinuxRelease};

}  // namespace

std::string CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (::realpath(folder.c_str(), resolved) != nullptr) return std::string(resolved) + "/" + name;
  return path;
}

const InstanceOps* LinuxInstanceOps() { return &linuxInstanceOps; }

int InstanceRequestFd() { return listening; }

InstanceRequest TakeInstanceRequest() {
  if (listening < 0) return InstanceRequest::Nothing;
  const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return InstanceRequest::Nothing;
  char byte = kRequestBytes[0];
  // The asking side writes its one byte right after it connects; wait for
  // it briefly. A signal in the meantime ends a read that has a timeout
  // with EINTR, SA_RESTART or not; the wait goes on then.
  timeval wait{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ssize_t got = -1;
  if (SameUser(fd)) {
    do {
      got = ::read(fd, &byte, 1);
    } while (got < 0 && errno == EINTR);
  }
  const bool read = got == 1;
  ::close(fd);
  for (size_t i = 0; read && i < sizeof kRequestBytes; ++i) {
    if (kRequestBytes[i] == byte) return static_cast<InstanceRequest>(i);
  }
  return InstanceRequest::Nothing;
}

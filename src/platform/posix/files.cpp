// Real files for native runs. Streams keep their own buffer over a file
// descriptor. A replacement is the temporary file "<target>.tmp" in the
// target's folder, synced and renamed over the target, then the folder is
// synced, so the target is always either the old file or the whole new one,
// and a save cut short leaves only that one temporary file, which the next
// save replaces. A target that is a symbolic link is resolved first, so the
// link stays a link and the file it names is the one replaced. A folder that
// takes no new file makes the save fail: writing over the target itself
// could leave it cut short.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/posix/posix_platform.h"
#include "text/utf.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

constexpr int kMostLinks = 40;  // as the kernel's own limit on a path's links

FileError lastError = FileError::NoError;

FileError ErrorOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return FileError::AccessDenied;
    case ENOENT:
    case ENOTDIR:
      return FileError::NotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::DiskFull;
    default:
      return FileError::Other;
  }
}

// Notes errno as the reason of a failure; returns false for the caller.
bool Fail() {
  lastError = ErrorOf(errno);
  return false;
}

struct PosixStream {
  int fd = -1;
  bool replacement = false;
  bool failed = false;     // a write failed: a replacement must not be committed
  bool readFailed = false;  // a read failed before the end of the file
  std::string path;        // the target of a replacement
  std::string temporary;   // the replacement's own file
  std::string buffer;      // bytes not yet written
};

PosixStream* AsPosix(FileStream* file) { return reinterpret_cast<PosixStream*>(file); }
FileStream* AsStream(PosixStream* stream) { return reinterpret_cast<FileStream*>(stream); }

bool NativePath(const char16_t* path, std::string& out) {
  out.clear();
  return path != nullptr && path[0] != 0 && Utf16ToUtf8(path, std::char_traits<char16_t>::length(path), out);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    if (n == 0) {
      lastError = FileError::DiskFull;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool PushBuffer(PosixStream* stream) {
  if (stream->failed) return false;
  if (!stream->buffer.empty()) {
    if (!WriteAll(stream->fd, stream->buffer.data(), stream->buffer.size())) stream->failed = true;
    stream->buffer.clear();
  }
  return !stream->failed;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SyncFolder(const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The file a path names: symbolic links are followed, each relative one from
// the folder of the link, until a path that is no link (or does not exist).
// False for a loop of links.
bool ResolveLinks(std::string& path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(path.c_str(), &link[0], link.size());
    if (n < 0) return Fail();
    link.resize(static_cast<size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  errno = ELOOP;
  return Fail();
}

bool PosixGetAttributes(const char16_t* path) {
  std::string native;
  struct stat st;
  if (!NativePath(path, native)) return false;
  return ::stat(native.c_str(), &st) == 0 || Fail();
}

FileStream* OpenWith(const char16_t* path, int flags) {
  std::string native;
  if (!NativePath(path, native)) return nullptr;
  int fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    Fail();
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    lastError = FileError::Other;
    return nullptr;
  }
  PosixStream* stream = new PosixStream;
  stream->fd = fd;
  stream->path = native;
  return AsStream(stream);
}

FileStream* PosixOpenRead(const char16_t* path) { return OpenWith(path, O_RDONLY); }

FileStream* PosixOpenAppend(const char16_t* path) { return OpenWith(path, O_WRONLY | O_APPEND | O_CREAT); }

FileStream* PosixCreateReplacement(const char16_t* path) {
  std::string native;
  if (!NativePath(path, native) || !ResolveLinks(native)) return nullptr;
  mode_t mode = 0666;
  struct stat st;
  const bool exists = ::stat(native.c_str(), &st) == 0;
  if (exists) {
    // The program runs as root in some places, where the permission check
    // would let every write through: a file without its owner's write bit is
    // read-only for this program.
    if (!S_ISREG(st.st_mode)) {
      lastError = FileError::Other;
      return nullptr;
    }
    if ((st.st_mode & S_IWUSR) == 0 || ::access(native.c_str(), W_OK) != 0) {
      lastError = FileError::AccessDenied;
      return nullptr;
    }
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temporary = native + ".tmp";
  ::unlink(temporary.c_str());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    Fail();
    return nullptr;
  }
  ::fchmod(fd, mode);
  PosixStream* stream = new PosixStream;
  stream->fd = fd;
  stream->replacement = true;
  stream->path = native;
  stream->temporary = temporary;
  return AsStream(stream);
}

size_t PosixRead(FileStream* file, void* buffer, size_t size) {
  PosixStream* stream = AsPosix(file);
  for (;;) {
    ssize_t n = ::read(stream->fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail();
      stream->readFailed = true;
    }
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

bool PosixReadFailed(FileStream* file) { return AsPosix(file)->readFailed; }

bool PosixWrite(FileStream* file, const void* data, size_t size) {
  PosixStream* stream = AsPosix(file);
  if (stream->failed) return false;
  if (stream->buffer.size() + size > kBufferBytes && !PushBuffer(stream)) return false;
  if (size >= kBufferBytes) {
    if (!WriteAll(stream->fd, static_cast<const char*>(data), size)) stream->failed = true;
    return !stream->failed;
  }
  if (stream->buffer.capacity() < kBufferBytes) stream->buffer.reserve(kBufferBytes);
  stream->buffer.append(static_cast<const char*>(data), size);
  return true;
}

bool PosixFlush(FileStream* file) {
  PosixStream* stream = AsPosix(file);
  return PushBuffer(stream);
}

void Release(PosixStream* stream, bool removeTemporary) {
  if (stream->fd >= 0) ::close(stream->fd);
  if (removeTemporary && stream->replacement) ::unlink(stream->temporary.c_str());
  delete stream;
}

bool PosixCommitReplacement(FileStream* file) {
  PosixStream* stream = AsPosix(file);
  if (!stream->replacement) {
    Release(stream, false);
    return false;
  }
  bool ok = PushBuffer(stream) && (::fsync(stream->fd) == 0 || Fail());
  ok = (::close(stream->fd) == 0 || Fail()) && ok;
  stream->fd = -1;
  ok = ok && (::rename(stream->temporary.c_str(), stream->path.c_str()) == 0 || Fail());
  if (!ok) {
    Release(stream, true);
    return false;
  }
  // The rename itself reaches the disk only with the folder.
  SyncFolder(stream->path);
  Release(stream, false);
  return true;
}

void PosixClose(FileStream* file) {
  PosixStream* stream = AsPosix(file);
  if (!stream->replacement) PushBuffer(stream);
  Release(stream, true);
}

// rename() puts a replacement in place in one step: there is never
// anything to finish, and a temporary file is never more than a save cut
// short, which the next save replaces.
bool PosixFinishReplacement(const char16_t*) { return false; }

FileError PosixLastError() { return lastError; }

const FileOps posixFileOps = {PosixGetAttributes, PosixOpenRead,   PosixOpenAppend, PosixCreateReplacement,
                              PosixRead,          PosixReadFailed, PosixWrite,      PosixFlush,
                              PosixCommitReplacement, PosixClose,  PosixFinishReplacement, PosixLastError};

}  // namespace

const FileOps* PosixFileOps() { return &posixFileOps; }

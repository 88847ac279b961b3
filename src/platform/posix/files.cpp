// Real files for native runs. Streams keep their own buffer over a file
// descriptor. A replacement is the temporary file "<target>.tmp" in the
// target's folder, synced and renamed over the target, then the folder is
// synced, so the target is always either the old file or the whole new one,
// and a save cut short leaves only that one temporary file, which the next
// save replaces. Where the folder takes no new file but the target can be
// written, the new bytes are kept in memory and written over the target in
// one pass at the commit.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "config/profile_section.h"
#include "platform/files.h"
#include "platform/posix/posix_platform.h"
#include "text/utf.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;

struct PosixStream {
  int fd = -1;
  bool replacement = false;
  bool inPlace = false;    // a replacement written over the target itself
  bool failed = false;     // a write failed: a replacement must not be committed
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
      return false;
    }
    if (n == 0) return false;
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

bool PosixGetAttributes(const char16_t* path) {
  std::string native;
  struct stat st;
  return NativePath(path, native) && ::stat(native.c_str(), &st) == 0;
}

FileStream* OpenWith(const char16_t* path, int flags) {
  std::string native;
  if (!NativePath(path, native)) return nullptr;
  int fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  PosixStream* stream = new PosixStream;
  stream->fd = fd;
  stream->path = native;
  return AsStream(stream);
}

FileStream* PosixOpenRead(const char16_t* path) { return OpenWith(path, O_RDONLY); }

FileStream* PosixOpenAppend(const char16_t* path) { return OpenWith(path, O_WRONLY | O_APPEND | O_CREAT); }

FileStream* PosixCreateReplacement(const char16_t* path) {
  std::string native;
  if (!NativePath(path, native)) return nullptr;
  mode_t mode = 0666;
  struct stat st;
  const bool exists = ::stat(native.c_str(), &st) == 0;
  if (exists) {
    // The program runs as root in some places, where the permission check
    // would let every write through: a file without its owner's write bit is
    // read-only for this program.
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return nullptr;
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temporary = native + ".tmp";
  ::unlink(temporary.c_str());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  bool inPlace = false;
  if (fd < 0) {
    if (!exists) return nullptr;
    // The folder takes no new file: write over the target, if it lets us.
    fd = ::open(native.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    inPlace = true;
  } else {
    ::fchmod(fd, mode);
  }
  PosixStream* stream = new PosixStream;
  stream->fd = fd;
  stream->replacement = true;
  stream->inPlace = inPlace;
  stream->path = native;
  if (!inPlace) stream->temporary = temporary;
  return AsStream(stream);
}

size_t PosixRead(FileStream* file, void* buffer, size_t size) {
  PosixStream* stream = AsPosix(file);
  for (;;) {
    ssize_t n = ::read(stream->fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

bool PosixWrite(FileStream* file, const void* data, size_t size) {
  PosixStream* stream = AsPosix(file);
  if (stream->failed) return false;
  if (stream->inPlace) {
    // Nothing touches the target before the commit.
    stream->buffer.append(static_cast<const char*>(data), size);
    return true;
  }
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
  return stream->inPlace ? !stream->failed : PushBuffer(stream);
}

void Release(PosixStream* stream, bool removeTemporary) {
  if (stream->fd >= 0) ::close(stream->fd);
  if (removeTemporary && stream->replacement && !stream->inPlace) ::unlink(stream->temporary.c_str());
  delete stream;
}

// Writes the whole new content over the target and cuts it there.
bool CommitInPlace(PosixStream* stream) {
  bool ok = !stream->failed && WriteAll(stream->fd, stream->buffer.data(), stream->buffer.size()) &&
            ::ftruncate(stream->fd, static_cast<off_t>(stream->buffer.size())) == 0 && ::fsync(stream->fd) == 0;
  ok = ::close(stream->fd) == 0 && ok;
  stream->fd = -1;
  Release(stream, false);
  return ok;
}

bool PosixCommitReplacement(FileStream* file) {
  PosixStream* stream = AsPosix(file);
  if (!stream->replacement) {
    Release(stream, false);
    return false;
  }
  if (stream->inPlace) return CommitInPlace(stream);
  bool ok = PushBuffer(stream) && ::fsync(stream->fd) == 0;
  ok = ::close(stream->fd) == 0 && ok;
  stream->fd = -1;
  ok = ok && ::rename(stream->temporary.c_str(), stream->path.c_str()) == 0;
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

bool PosixRemoveProfileSection(const char16_t* section, const char16_t* path) {
  std::string name;
  if (section == nullptr || !Utf16ToUtf8(section, std::char_traits<char16_t>::length(section), name)) return false;
  FileStream* in = PosixOpenRead(path);
  if (in == nullptr) return false;
  std::string bytes;
  char chunk[16 * 1024];
  for (size_t n; (n = PosixRead(in, chunk, sizeof chunk)) != 0;) bytes.append(chunk, n);
  PosixClose(in);
  std::string kept = RemoveSectionLines(bytes, name);
  if (kept == bytes) return true;
  FileStream* out = PosixCreateReplacement(path);
  if (out == nullptr) return false;
  if (!PosixWrite(out, kept.data(), kept.size())) {
    PosixClose(out);
    return false;
  }
  return PosixCommitReplacement(out);
}

// rename() puts a replacement in place in one step: there is never
// anything to finish.
bool PosixFinishReplacement(const char16_t*) { return false; }

const FileOps posixFileOps = {PosixGetAttributes, PosixOpenRead,  PosixOpenAppend,        PosixCreateReplacement,
                              PosixRead,          PosixWrite,     PosixFlush,             PosixCommitReplacement,
                              PosixClose,         PosixRemoveProfileSection, PosixFinishReplacement};

}  // namespace

const FileOps* PosixFileOps() { return &posixFileOps; }

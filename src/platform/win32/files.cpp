// Real files on Win32. Streams keep their own buffer over a file handle. A
// replacement is the temporary file "<target>.tmp" in the target's folder,
// flushed to disk and put in the target's place with ReplaceFileW, which
// keeps the target's attributes, security descriptor and identity. A target
// that does not exist yet is created empty first, so ReplaceFileW serves
// every save. ReplaceFileW is not one step everywhere (Wine removes the old
// file, then moves the new one): a process ended between the two leaves the
// whole new file under its temporary name only, and FinishReplacement puts it
// in place before the next read. Since the target exists whenever a
// temporary file is written, a temporary file without its target is always
// whole. So the target is always the old file or the whole new one, and a
// save cut short leaves only that one temporary file, which the next save
// replaces. Where the folder takes no
// new file but the target can be written, the new bytes are kept in memory
// and written over the target in one pass at the commit.
#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Win32Stream {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool replacement = false;
  bool inPlace = false;     // a replacement written over the target itself
  bool createdTarget = false;  // the empty target made for this replacement
  bool failed = false;
  std::wstring path;       // the target of a replacement
  std::wstring temporary;  // the replacement's own file
  std::string buffer;
};

Win32Stream* AsWin32(FileStream* file) { return reinterpret_cast<Win32Stream*>(file); }
FileStream* AsStream(Win32Stream* stream) { return reinterpret_cast<FileStream*>(stream); }
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

bool WriteAll(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool PushBuffer(Win32Stream* stream) {
  if (stream->failed) return false;
  if (!stream->buffer.empty()) {
    if (!WriteAll(stream->handle, stream->buffer.data(), stream->buffer.size())) stream->failed = true;
    stream->buffer.clear();
  }
  return !stream->failed;
}

bool Win32GetAttributes(const char16_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA fileAttrData;
  return GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &fileAttrData) != 0;
}

FileStream* OpenWith(const char16_t* path, DWORD access, DWORD disposition) {
  HANDLE handle = CreateFileW(Wide(path), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  Win32Stream* stream = new Win32Stream;
  stream->handle = handle;
  stream->path = Wide(path);
  return AsStream(stream);
}

FileStream* Win32OpenRead(const char16_t* path) { return OpenWith(path, GENERIC_READ, OPEN_EXISTING); }

FileStream* Win32OpenAppend(const char16_t* path) { return OpenWith(path, FILE_APPEND_DATA, OPEN_ALWAYS); }

FileStream* Win32CreateReplacement(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  std::wstring target = Wide(path);
  DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) return nullptr;
  std::wstring temporary = target + L".tmp";
  // A save cut short leaves its temporary file, possibly with attributes
  // (hidden, read-only) under which it could not be created again.
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temporary.c_str());
  bool createdTarget = false;
  if (!exists) {
    HANDLE empty = CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (empty == INVALID_HANDLE_VALUE) return nullptr;
    CloseHandle(empty);
    createdTarget = true;
  }
  HANDLE handle =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool inPlace = false;
  if (handle == INVALID_HANDLE_VALUE) {
    if (createdTarget) DeleteFileW(target.c_str());
    if (!exists) return nullptr;
    // The folder takes no new file: write over the target, if it lets us.
    handle = CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    inPlace = true;
  }
  Win32Stream* stream = new Win32Stream;
  stream->handle = handle;
  stream->replacement = true;
  stream->inPlace = inPlace;
  stream->createdTarget = createdTarget;
  stream->path = target;
  if (!inPlace) stream->temporary = temporary;
  return AsStream(stream);
}

size_t Win32Read(FileStream* file, void* buffer, size_t size) {
  DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(AsWin32(file)->handle, buffer, chunk, &got, nullptr)) return 0;
  return got;
}

bool Win32Write(FileStream* file, const void* data, size_t size) {
  Win32Stream* stream = AsWin32(file);
  if (stream->failed) return false;
  if (stream->inPlace) {
    // Nothing touches the target before the commit.
    stream->buffer.append(static_cast<const char*>(data), size);
    return true;
  }
  if (stream->buffer.size() + size > kBufferBytes && !PushBuffer(stream)) return false;
  if (size >= kBufferBytes) {
    if (!WriteAll(stream->handle, static_cast<const char*>(data), size)) stream->failed = true;
    return !stream->failed;
  }
  if (stream->buffer.capacity() < kBufferBytes) stream->buffer.reserve(kBufferBytes);
  stream->buffer.append(static_cast<const char*>(data), size);
  return true;
}

bool Win32Flush(FileStream* file) {
  Win32Stream* stream = AsWin32(file);
  return stream->inPlace ? !stream->failed : PushBuffer(stream);
}

void Release(Win32Stream* stream, bool removeTemporary) {
  if (stream->handle != INVALID_HANDLE_VALUE) CloseHandle(stream->handle);
  if (removeTemporary && stream->replacement && !stream->inPlace) {
    DeleteFileW(stream->temporary.c_str());
    // A target that was made for this replacement goes with it.
    if (stream->createdTarget) DeleteFileW(stream->path.c_str());
  }
  delete stream;
}

// Writes the whole new content over the target and cuts it there.
bool CommitInPlace(Win32Stream* stream) {
  bool ok = !stream->failed && WriteAll(stream->handle, stream->buffer.data(), stream->buffer.size()) &&
            SetEndOfFile(stream->handle) != 0 && FlushFileBuffers(stream->handle) != 0;
  ok = CloseHandle(stream->handle) != 0 && ok;
  stream->handle = INVALID_HANDLE_VALUE;
  Release(stream, false);
  return ok;
}

// Puts the flushed and closed temporary file in the target's place.
bool PutInPlace(const Win32Stream* stream) {
  const wchar_t* target = stream->path.c_str();
  const wchar_t* temporary = stream->temporary.c_str();
  // ReplaceFileW keeps the target's attributes; set them on the new file as
  // well, for file systems where the replacement does not carry them over.
  const DWORD kept = GetFileAttributesW(target) &
                     (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                      FILE_ATTRIBUTE_ARCHIVE);
  if (kept != 0) SetFileAttributesW(temporary, kept);
  if (ReplaceFileW(target, temporary, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                   nullptr, nullptr) != 0) {
    return true;
  }
  // ERROR_UNABLE_TO_MOVE_REPLACEMENT without a backup name: the old file is
  // gone and the new one still has its temporary name.
  return GetFileAttributesW(target) == INVALID_FILE_ATTRIBUTES &&
         MoveFileExW(temporary, target, MOVEFILE_WRITE_THROUGH) != 0;
}

bool Win32CommitReplacement(FileStream* file) {
  Win32Stream* stream = AsWin32(file);
  if (!stream->replacement) {
    Release(stream, false);
    return false;
  }
  if (stream->inPlace) return CommitInPlace(stream);
  bool ok = PushBuffer(stream) && FlushFileBuffers(stream->handle) != 0;
  ok = CloseHandle(stream->handle) != 0 && ok;
  stream->handle = INVALID_HANDLE_VALUE;
  ok = ok && PutInPlace(stream);
  Release(stream, !ok);
  return ok;
}

void Win32Close(FileStream* file) {
  Win32Stream* stream = AsWin32(file);
  if (!stream->replacement) PushBuffer(stream);
  Release(stream, true);
}

bool Win32RemoveProfileSection(const char16_t* section, const char16_t* path) {
  // An empty name would send the profile functions to a file of the system's.
  if (path == nullptr || path[0] == 0) return false;
  return WritePrivateProfileStringW(Wide(section), nullptr, nullptr, Wide(path)) != 0;
}

bool Win32FinishReplacement(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return false;
  const std::wstring target = Wide(path);
  const std::wstring temporary = target + L".tmp";
  if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  if (GetFileAttributesW(temporary.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  return MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

const FileOps win32FileOps = {Win32GetAttributes, Win32OpenRead,  Win32OpenAppend,        Win32CreateReplacement,
                              Win32Read,          Win32Write,     Win32Flush,             Win32CommitReplacement,
                              Win32Close,         Win32RemoveProfileSection, Win32FinishReplacement};

}  // namespace

const FileOps* Win32FileOps() { return &win32FileOps; }

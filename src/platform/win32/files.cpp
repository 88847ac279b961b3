// Real files on Win32. Streams keep their own buffer over a file handle. A
// replacement is written to the temporary file "<target>.tmp" in the
// target's folder, flushed to disk, renamed to its complete name
// "<target>.new" and then put in the target's place with ReplaceFileW, which
// keeps the target's attributes, security descriptor and identity. A target
// that does not exist yet is created empty first, so ReplaceFileW serves
// every save. ReplaceFileW is not one step everywhere (Wine removes the old
// file, then moves the new one), and it can fail half way
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT, _2): then the complete file may be the
// only whole copy, so it is kept, and FinishReplacement puts it in place
// before the next read. A file under the temporary name may be cut short and
// is never taken. So the target is always the old file or the whole new one.
// A target that is a symbolic link or another name-surrogate reparse point
// is resolved first, so the link stays and the file it names is replaced.
// A folder that takes no new file makes the save fail: writing over the
// target itself could leave it cut short.
#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/win32/win32_platform.h"

namespace {

constexpr size_t kBufferBytes = 64 * 1024;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileError lastError = FileError::NoError;

FileError ErrorOf(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return FileError::AccessDenied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return FileError::NotFound;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FileError::DiskFull;
    default:
      return FileError::Other;
  }
}

// Notes GetLastError() as the reason of a failure; returns false for the caller.
bool Fail() {
  lastError = ErrorOf(GetLastError());
  return false;
}

struct Win32Stream {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool replacement = false;
  bool createdTarget = false;  // the empty target made for this replacement
  bool failed = false;
  bool readFailed = false;  // a read failed before the end of the file
  std::wstring path;       // the target of a replacement
  std::wstring temporary;  // the replacement's own file while it is written
  std::wstring complete;   // its name once it is whole
  std::string buffer;
};

Win32Stream* AsWin32(FileStream* file) { return reinterpret_cast<Win32Stream*>(file); }
FileStream* AsStream(Win32Stream* stream) { return reinterpret_cast<FileStream*>(stream); }
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

bool WriteAll(HANDLE handle, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr)) return Fail();
    if (written == 0) {
      lastError = FileError::DiskFull;
      return false;
    }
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
  return GetFileAttributesExW(Wide(path), GetFileExInfoStandard, &fileAttrData) != 0 || Fail();
}

// The file `target` names: a symbolic link or junction (a reparse point) is
// followed to the final path of the file it opens. A link whose target does
// not exist yet is left as it is; so is every other path.
std::wstring Resolved(const std::wstring& target) {
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return target;
  HANDLE handle = CreateFileW(target.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return target;
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, &final[0], static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  if (n >= final.size()) {
    final.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, &final[0], static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(handle);
  if (n == 0 || n >= final.size()) return target;
  final.resize(n);
  // "\\?\C:\..." serves every wide file function; a plain drive path
  // within MAX_PATH is kept plain.
  if (final.compare(0, 4, L"\\\\?\\") == 0 && final.size() - 4 < MAX_PATH && final.size() > 6 && final[5] == L':') {
    final.erase(0, 4);
  }
  return final;
}

FileStream* OpenWith(const char16_t* path, DWORD access, DWORD disposition) {
  HANDLE handle = CreateFileW(Wide(path), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail();
    return nullptr;
  }
  Win32Stream* stream = new Win32Stream;
  stream->handle = handle;
  stream->path = Wide(path);
  return AsStream(stream);
}

FileStream* Win32OpenRead(const char16_t* path) { return OpenWith(path, GENERIC_READ, OPEN_EXISTING); }

FileStream* Win32OpenAppend(const char16_t* path) { return OpenWith(path, FILE_APPEND_DATA, OPEN_ALWAYS); }

FileStream* Win32CreateReplacement(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  const std::wstring target = Resolved(Wide(path));
  DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    lastError = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? FileError::AccessDenied : FileError::Other;
    return nullptr;
  }
  const std::wstring temporary = target + L".tmp";
  const std::wstring complete = target + L".new";
  // A save cut short leaves its temporary file, possibly with attributes
  // (hidden, read-only) under which it could not be created again. A
  // complete file beside an existing target is not the only whole copy.
  SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(temporary.c_str());
  if (exists) {
    SetFileAttributesW(complete.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(complete.c_str());
  }
  bool createdTarget = false;
  if (!exists) {
    HANDLE empty = CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (empty == INVALID_HANDLE_VALUE) {
      Fail();
      return nullptr;
    }
    CloseHandle(empty);
    createdTarget = true;
  }
  HANDLE handle =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Fail();
    if (createdTarget) DeleteFileW(target.c_str());
    return nullptr;
  }
  Win32Stream* stream = new Win32Stream;
  stream->handle = handle;
  stream->replacement = true;
  stream->createdTarget = createdTarget;
  stream->path = target;
  stream->temporary = temporary;
  stream->complete = complete;
  return AsStream(stream);
}

size_t Win32Read(FileStream* file, void* buffer, size_t size) {
  DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!ReadFile(AsWin32(file)->handle, buffer, chunk, &got, nullptr)) {
    Fail();
    AsWin32(file)->readFailed = true;
    return 0;
  }
  return got;
}

bool Win32ReadFailed(FileStream* file) { return AsWin32(file)->readFailed; }

bool Win32Write(FileStream* file, const void* data, size_t size) {
  Win32Stream* stream = AsWin32(file);
  if (stream->failed) return false;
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
  return PushBuffer(stream);
}

void Release(Win32Stream* stream, bool removeTemporary) {
  if (stream->handle != INVALID_HANDLE_VALUE) CloseHandle(stream->handle);
  if (removeTemporary && stream->replacement) {
    DeleteFileW(stream->temporary.c_str());
    // A target that was made for this replacement goes with it.
    if (stream->createdTarget) DeleteFileW(stream->path.c_str());
  }
  delete stream;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Puts the complete file in the target's place. Whenever the target may be
// gone, the complete file is kept: it may be the only whole copy.
bool PutInPlace(const Win32Stream* stream) {
  const wchar_t* target = stream->path.c_str();
  const wchar_t* complete = stream->complete.c_str();
  // ReplaceFileW keeps the target's attributes; set them on the new file as
  // well, for file systems where the replacement does not carry them over.
  const DWORD kept = GetFileAttributesW(target) &
                     (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                      FILE_ATTRIBUTE_ARCHIVE);
  if (kept != 0) SetFileAttributesW(complete, kept);
  if (ReplaceFileW(target, complete, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                   nullptr, nullptr) != 0) {
    return true;
  }
  const DWORD error = GetLastError();
  lastError = ErrorOf(error);
  switch (error) {
    // _REPLACEMENT: without a backup name the old file is gone and the new
    // one still has its own name, so it is the only copy. _2: the new file
    // still has its own name; the old one may have another.
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      if (!Exists(stream->path) && MoveFileExW(complete, target, MOVEFILE_WRITE_THROUGH) != 0) return true;
      return Fail();
    default:
      // ERROR_UNABLE_TO_REMOVE_REPLACED and the rest leave the target; a
      // target that is gone all the same leaves the new file the only copy.
      if (Exists(stream->path)) DeleteFileW(complete);
      return false;
  }
}

bool Win32CommitReplacement(FileStream* file) {
  Win32Stream* stream = AsWin32(file);
  if (!stream->replacement) {
    Release(stream, false);
    return false;
  }
  bool ok = PushBuffer(stream) && (FlushFileBuffers(stream->handle) != 0 || Fail());
  ok = (CloseHandle(stream->handle) != 0 || Fail()) && ok;
  stream->handle = INVALID_HANDLE_VALUE;
  // Only a file that is whole ever bears the complete name.
  ok = ok && (MoveFileExW(stream->temporary.c_str(), stream->complete.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
              Fail());
  if (!ok) {
    Release(stream, true);
    return false;
  }
  ok = PutInPlace(stream);
  // A target made empty for a first save goes again when nothing took its
  // place and no complete file waits for it.
  if (!ok && stream->createdTarget && !Exists(stream->complete)) DeleteFileW(stream->path.c_str());
  stream->createdTarget = false;
  Release(stream, false);
  return ok;
}

void Win32Close(FileStream* file) {
  Win32Stream* stream = AsWin32(file);
  if (!stream->replacement) PushBuffer(stream);
  Release(stream, true);
}

bool Win32FinishReplacement(const char16_t* path) {
  if (path == nullptr || path[0] == 0) return false;
  const std::wstring target = Resolved(Wide(path));
  const std::wstring temporary = target + L".tmp";
  const std::wstring complete = target + L".new";
  // A temporary file may have been cut short: it is never the configuration.
  if (Exists(temporary)) {
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(temporary.c_str());
  }
  if (Exists(target) || !Exists(complete)) return false;
  return MoveFileExW(complete.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != 0 || Fail();
}

FileError Win32LastError() { return lastError; }

const FileOps win32FileOps = {Win32GetAttributes, Win32OpenRead,   Win32OpenAppend, Win32CreateReplacement,
                              Win32Read,          Win32ReadFailed, Win32Write,      Win32Flush,
                              Win32CommitReplacement, Win32Close,  Win32FinishReplacement, Win32LastError};

}  // namespace

const FileOps* Win32FileOps() { return &win32FileOps; }

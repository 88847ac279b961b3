#pragma once
// The files the program uses: the configuration file (read whole, replaced
// whole), the log (appended to), the attribute query and the removal of one
// profile section. Paths are UTF-16 and zero-terminated.
#include <cstddef>

struct FileStream;  // an open file of the platform

struct FileOps {
  // GetFileAttributesExW(path, GetFileExInfoStandard, ...) != 0.
  bool (*GetAttributes)(const char16_t* path);
  // Opens an existing file for reading bytes, sharing read and write; null on failure.
  FileStream* (*OpenRead)(const char16_t* path);
  // Opens an existing or new file for appending bytes, sharing read and write; null on failure.
  FileStream* (*OpenAppend)(const char16_t* path);
  // Starts the replacement of `path`: a new temporary file in the same folder,
  // opened for writing. Null, and nothing created, when the target cannot be
  // written (read-only, missing folder).
  FileStream* (*CreateReplacement)(const char16_t* path);
  // Reads up to `size` bytes; 0 at the end of the file or on an error.
  size_t (*Read)(FileStream* file, void* buffer, size_t size);
  // Writes all `size` bytes; false on any failure.
  bool (*Write)(FileStream* file, const void* data, size_t size);
  // Pushes buffered bytes to the file; false on failure.
  bool (*Flush)(FileStream* file);
  // Ends a replacement: flushes to disk, closes, and puts the temporary file
  // in place of the target. On any failure the target stays as it was and the
  // temporary file is removed. The stream is gone afterwards either way.
  bool (*CommitReplacement)(FileStream* file);
  // Closes a stream; a replacement that was not committed is removed.
  void (*Close)(FileStream* file);
  // WritePrivateProfileStringW(section, null, null, path): removes that section.
  bool (*RemoveProfileSection)(const char16_t* section, const char16_t* path);
  // Where putting a replacement in place is not one step (ReplaceFileW is
  // not everywhere), a process ended inside it can leave the whole new file
  // under its temporary name and no file at `path`: this puts it in place.
  // True when it did; called before the file is read.
  bool (*FinishReplacement)(const char16_t* path);
};

extern const FileOps* fileOps;

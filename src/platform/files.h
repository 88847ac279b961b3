#pragma once
// The files the program uses: the configuration file (read whole, replaced
// whole), the log (appended to) and the attribute query. Paths are UTF-16
// and zero-terminated.
#include <cstddef>

struct FileStream;  // an open file of the platform

// Why the last operation that failed did so, in the user's terms.
enum class FileError {
  NoError,
  AccessDenied,  // the file or its folder may not be read or written (read-only, another owner)
  NotFound,      // the file or a folder of its path does not exist
  DiskFull,      // no space left for the new file
  Other,         // anything else (an input/output error, a locked file)
};

struct FileOps {
  // GetFileAttributesExW(path, GetFileExInfoStandard, ...) != 0.
  bool (*GetAttributes)(const char16_t* path);
  // Opens an existing file for reading bytes, sharing read and write; null on failure.
  FileStream* (*OpenRead)(const char16_t* path);
  // Opens an existing or new file for appending bytes, sharing read and write; null on failure.
  FileStream* (*OpenAppend)(const char16_t* path);
  // Starts the replacement of `path`: a new temporary file in the folder of
  // the file `path` names (a symbolic link is followed, so the link stays and
  // its target gets the new content), opened for writing. Null, and nothing
  // created, when the target cannot be written (read-only, missing folder, a
  // folder that takes no new file).
  FileStream* (*CreateReplacement)(const char16_t* path);
  // Reads up to `size` bytes; 0 at the end of the file or on an error.
  size_t (*Read)(FileStream* file, void* buffer, size_t size);
  // True once a Read of this stream failed: the bytes read before are not
  // the whole file, though the 0 looked like its end.
  bool (*ReadFailed)(FileStream* file);
  // Writes all `size` bytes; false on any failure.
  bool (*Write)(FileStream* file, const void* data, size_t size);
  // Pushes buffered bytes to the file; false on failure.
  bool (*Flush)(FileStream* file);
  // Ends a replacement: flushes to disk, closes, and puts the temporary file
  // in place of the target. On a failure the target stays as it was, or,
  // where the platform's replacement failed half way, the whole new file is
  // kept under a name FinishReplacement knows. The stream is gone afterwards
  // either way.
  bool (*CommitReplacement)(FileStream* file);
  // Closes a stream; a replacement that was not committed is removed.
  void (*Close)(FileStream* file);
  // Where putting a replacement in place is not one step (ReplaceFileW is
  // not everywhere, and can fail half way), a process ended inside it can
  // leave the whole new file under its "complete" name and no file at
  // `path`: this puts it in place. A temporary file that was being written
  // when the process ended is never taken; it is removed. True when a file
  // was put in place; called before the file is read.
  bool (*FinishReplacement)(const char16_t* path);
  // The reason of the last call above that failed.
  FileError (*LastError)();
};

extern const FileOps* fileOps;

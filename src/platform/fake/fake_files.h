#pragma once
// An in-memory file system for tests: paths map to bytes, every operation is
// recorded, and faults are injected on request. A replacement is a real
// temporary entry ("<path>.tmp") until it is committed or dropped; the commit
// renames it to its complete name ("<path>.new") and then puts that in place,
// as the Win32 table does. Streams keep their entry: a test must not remove
// it, or replace fakeFiles, while a stream on it is open.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

enum class FileOp { GetAttributes, OpenRead, OpenAppend, CreateReplacement, Read, Write, Flush, Commit, Close, FinishReplacement };

struct FileCall {
  FileOp op;
  std::u16string path;  // the stream's path for stream operations
  size_t size;          // bytes asked to read or write
  bool result;
};

struct FakeFile {
  std::string bytes;
  bool readOnly = false;
  bool unreadable = false;  // there, but opening it for reading fails (another owner)
  std::u16string linkTo;    // a symbolic link to this path: opened, read and replaced through it
  size_t readFailsAt = SIZE_MAX;  // a read that would pass this offset fails (an input/output error)
};

struct FakeFiles {
  std::map<std::u16string, FakeFile> files;
  // Folders that do not exist: nothing can be created below them.
  std::vector<std::u16string> missingFolders;
  // Folders where no new file can be created; files already there can be written.
  std::vector<std::u16string> lockedFolders;
  int failWriteNumber = 0;  // the Nth Write call from now on (1-based) fails; 0: none
  std::u16string failWritesTo;  // every Write to a stream of this path (or replacing it) fails
  bool failCommit = false;  // CommitReplacement fails (after its flush)
  // The commit's last step fails after the old file went (as ReplaceFileW's
  // ERROR_UNABLE_TO_MOVE_REPLACEMENT): the new file stays under its complete name.
  bool failCommitAfterRemoval = false;
  FileError lastError = FileError::NoError;  // what LastError answers
  bool failFlush = false;   // every Flush fails, and so every commit
  bool recordCalls = true;  // benchmarks switch the call list off
  int writeCount = 0;       // Write calls so far
  int openStreams = 0;      // streams not yet closed or committed
  std::vector<FileCall> calls;

  // Bytes of a file, or empty when there is none.
  std::string Bytes(const std::u16string& path) const;
  bool Exists(const std::u16string& path) const { return files.count(path) != 0; }
  size_t CountCalls(FileOp op) const;
};

extern FakeFiles fakeFiles;

// The name a replacement of `path` has while it is written, and the name it
// has once it is whole, before it takes the target's place.
std::u16string FakeReplacementPath(const std::u16string& path);
std::u16string FakeCompletePath(const std::u16string& path);

// Resets fakeFiles and installs its table into fileOps.
void UseFakeFiles();

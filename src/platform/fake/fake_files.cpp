/*
 * Keeps a file system in memory, as entries found by path, and offers it through the fileOps
 * table. Opening a file yields a stream tied to one entry; reads and writes then work directly on
 * that entry's bytes. A replacement is written to a temporary entry beside its target and reaches
 * the target only at commit. Switches in fakeFiles make chosen steps fail, and the calls can be
 * recorded for tests to inspect. Each stream ends with either a commit or a close, as both delete
 * it.
 */
#include "platform/fake/fake_files.h"

#include <algorithm>
#include <cstring>


FakeFiles fakeFiles;

namespace {

enum class StreamKind { Read, Append, Replacement };

struct FakeStream {
  StreamKind kind;
  std::u16string path;    // the file read or appended to, or the replacement's target
  std::u16string bytesAt;  // the entry that receives the bytes
  FakeFile* file;          // that entry; entries stay where they are while open
  size_t position = 0;
  bool readFailed = false;
};

// FileStream is only the opaque type callers hold; the object behind it is a FakeStream. A stream
// from another table must therefore not be passed to these functions.
FakeStream* AsFake(FileStream* file) { return reinterpret_cast<FakeStream*>(file); }
FileStream* AsStream(FakeStream* stream) { return reinterpret_cast<FileStream*>(stream); }

void Record(FileOp op, const std::u16string& path, size_t size, bool result) {
  if (fakeFiles.recordCalls) fakeFiles.calls.push_back(FileCall{op, path, size, result});
}

bool InFolderOf(const std::vector<std::u16string>& folders, const std::u16string& path) {
  for (const std::u16string& folder : folders) {
    // The folder must be followed by a separator: "C:\a" covers "C:\a\x" and "C:\a\b\x", but
    // neither "C:\ab\x" nor "C:\a" itself. Folders are therefore listed without a trailing
    // separator, and the comparison is case-sensitive.
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
        (path[folder.size()] == u'\\' || path[folder.size()] == u'/')) {
      return true;
    }
  }
  return false;
}

bool InMissingFolder(const std::u16string& path) { return InFolderOf(fakeFiles.missingFolders, path); }

// No new entry can be made at `path`.
bool CannotCreate(const std::u16string& path) {
  return InMissingFolder(path) || InFolderOf(fakeFiles.lockedFolders, path);
}

// Returns false so that it can stand after ||, where it runs only if the condition before it
// failed. Success leaves the previous error in place.
bool Failed(FileError error) {
  fakeFiles.lastError = error;
  return false;
}

// The entry a path stands for: a link is followed to its target.
std::u16string Resolved(const std::u16string& path) {
  // Only one step is followed: a link to another link yields that second link's path. A path
  // without an entry comes back unchanged.
  auto it = fakeFiles.files.find(path);
  return it != fakeFiles.files.end() && !it->second.linkTo.empty() ? it->second.linkTo : path;
}

bool FakeGetAttributes(const char16_t* path) {
  // The target is what must exist, so a link that points nowhere counts as not found.
  bool result = fakeFiles.Exists(Resolved(path)) || Failed(FileError::NotFound);
  Record(FileOp::GetAttributes, path, 0, result);
  return result;
}

FileStream* FakeOpenRead(const char16_t* path) {
  const std::u16string target = Resolved(path);
  auto it = fakeFiles.files.find(target);
  bool result = it == fakeFiles.files.end() ? Failed(FileError::NotFound)
                                            : !it->second.unreadable || Failed(FileError::AccessDenied);
  // The log gets the path the caller gave, not the link's target.
  Record(FileOp::OpenRead, path, 0, result);
  if (!result) return nullptr;
  ++fakeFiles.openStreams;
  return AsStream(new FakeStream{StreamKind::Read, path, target, &it->second});
}

FileStream* FakeOpenAppend(const char16_t* path) {
  auto it = fakeFiles.files.find(path);
  // An existing file needs only to be writable, even in a locked folder; the folder matters when a
  // new entry has to be made.
  bool result = it != fakeFiles.files.end() ? !it->second.readOnly : !CannotCreate(path);
  Record(FileOp::OpenAppend, path, 0, result);
  if (!result) return nullptr;
  ++fakeFiles.openStreams;
  // Indexing creates an empty entry when the file does not exist yet.
  return AsStream(new FakeStream{StreamKind::Append, path, path, &fakeFiles.files[path]});
}

FileStream* FakeCreateReplacement(const char16_t* path) {
  const std::u16string target = Resolved(path);
  auto it = fakeFiles.files.find(target);
  const bool exists = it != fakeFiles.files.end();
  const std::u16string temporary = FakeReplacementPath(target);
  bool result = true;
  if (exists && it->second.readOnly) {
    result = Failed(FileError::AccessDenied);
  } else if (InMissingFolder(temporary)) {
    // Tested before CannotCreate, which is also true for a missing folder and would turn this
    // error into AccessDenied.
    result = Failed(FileError::NotFound);
  } else if (CannotCreate(temporary)) {
    // The temporary file is a new entry, so a locked folder refuses the replacement even when the
    // target already exists.
    result = Failed(FileError::AccessDenied);
  }
  Record(FileOp::CreateReplacement, path, 0, result);
  if (!result) return nullptr;
  ++fakeFiles.openStreams;
  // Assigning a fresh entry drops the bytes of a leftover temporary file. The target stays as it
  // was until the commit.
  FakeFile* file = &(fakeFiles.files[temporary] = FakeFile());
  return AsStream(new FakeStream{StreamKind::Replacement, target, temporary, file});
}

size_t FakeRead(FileStream* file, void* buffer, size_t size) {
  FakeStream* stream = AsFake(file);
  size_t got = 0;
  if (stream->kind == StreamKind::Read) {
    const std::string& bytes = stream->file->bytes;
    // Reading stops at the real end or at readFailsAt, whichever comes first. With 10 bytes and
    // readFailsAt 4, a read of 8 returns 4 bytes, and the next returns 0 and marks the failure.
    const size_t end = std::min(bytes.size(), stream->file->readFailsAt);
    // Only a stop short of the real end is a failure. At the true end the read also returns 0 but
    // readFailed stays false, so the caller has to ask FakeReadFailed to tell them apart.
    if (stream->position >= end && end < bytes.size()) {
      stream->readFailed = true;
      fakeFiles.lastError = FileError::Other;
    } else if (stream->position < end) {
      got = std::min(size, end - stream->position);
      std::memcpy(buffer, bytes.data() + stream->position, got);
      stream->position += got;
    }
  }
  Record(FileOp::Read, stream->path, size, got != 0);
  return got;
}

bool FakeReadFailed(FileStream* file) { return AsFake(file)->readFailed; }

bool FakeWrite(FileStream* file, const void* data, size_t size) {
  FakeStream* stream = AsFake(file);
  // Counted before the comparison and across all streams, failed writes included, so the first
  // write is number 1.
  ++fakeFiles.writeCount;
  bool result = (stream->kind != StreamKind::Read && fakeFiles.writeCount != fakeFiles.failWriteNumber &&
                 stream->path != fakeFiles.failWritesTo) ||
                Failed(FileError::DiskFull);
  if (result) stream->file->bytes.append(static_cast<const char*>(data), size);
  Record(FileOp::Write, stream->path, size, result);
  return result;
}

bool FakeFlush(FileStream* file) {
  // Written bytes are already in the entry, so there is nothing to move here; only the outcome is
  // simulated.
  bool result = !fakeFiles.failFlush || Failed(FileError::DiskFull);
  Record(FileOp::Flush, AsFake(file)->path, 0, result);
  return result;
}

void Drop(FakeStream* stream) {
  // The temporary entry goes away whether the replacement was committed or abandoned. After a
  // commit its bytes have already been moved out.
  if (stream->kind == StreamKind::Replacement) fakeFiles.files.erase(stream->bytesAt);
  --fakeFiles.openStreams;
  delete stream;
}

bool FakeCommitReplacement(FileStream* file) {
  FakeStream* stream = AsFake(file);
  const bool replacement = stream->kind == StreamKind::Replacement;
  bool result = replacement && !fakeFiles.failFlush && !fakeFiles.failCommit && !fakeFiles.failCommitAfterRemoval;
  // A failed flush reports DiskFull, as does a stream that is not a replacement; the other commit
  // failures report Other.
  if (!result) Failed(replacement && !fakeFiles.failFlush ? FileError::Other : FileError::DiskFull);
  Record(FileOp::Commit, stream->path, 0, result);
  if (result) {
    // Only the bytes move, so an existing target keeps its other settings; a missing target is
    // created.
    fakeFiles.files[stream->path].bytes = std::move(stream->file->bytes);
  } else if (replacement && fakeFiles.failCommitAfterRemoval) {
    // The whole new file is all there is now.
    fakeFiles.files[FakeCompletePath(stream->path)].bytes = std::move(stream->file->bytes);
    // Leaves the state that FakeFinishReplacement repairs: no target, but a complete file beside
    // it.
    fakeFiles.files.erase(stream->path);
  }
  // The stream is gone after a failed commit too, so the caller must not close it afterwards.
  Drop(stream);
  return result;
}

void FakeClose(FileStream* file) {
  FakeStream* stream = AsFake(file);
  Record(FileOp::Close, stream->path, 0, true);
  // Closing a replacement without a commit discards what was written and leaves the target
  // untouched.
  Drop(stream);
}

// As the Win32 table: a complete file without its target is put in place,
// and a temporary file, possibly cut short, is removed.
bool FakeFinishReplacement(const char16_t* path) {
  const std::u16string target = Resolved(path);
  const std::u16string complete = FakeCompletePath(target);
  // For "a.ini" this removes "a.ini.tmp" in every case, then "a.ini.new" becomes "a.ini" if
  // "a.ini" is missing. If the target exists, the complete file stays where it is and the result
  // is false.
  fakeFiles.files.erase(FakeReplacementPath(target));
  bool result = !fakeFiles.Exists(target) && fakeFiles.Exists(complete);
  if (result) {
    fakeFiles.files[target] = fakeFiles.files[complete];
    fakeFiles.files.erase(complete);
  }
  Record(FileOp::FinishReplacement, path, 0, result);
  return result;
}

FileError FakeLastError() { return fakeFiles.lastError; }

// Matched to the fields of FileOps by position, so the order here has to follow that struct.
const FileOps fakeFileOps = {FakeGetAttributes, FakeOpenRead,   FakeOpenAppend, FakeCreateReplacement,
                             FakeRead,          FakeReadFailed, FakeWrite,      FakeFlush,
                             FakeCommitReplacement, FakeClose,  FakeFinishReplacement, FakeLastError};

}  // namespace

// A missing file and an empty one both give an empty string, and links are not followed.
std::string FakeFiles::Bytes(const std::u16string& path) const {
  auto it = files.find(path);
  return it != files.end() ? it->second.bytes : std::string();
}

// Counts failed calls too, but only those made while recordCalls was on.
size_t FakeFiles::CountCalls(FileOp op) const {
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [op](const FileCall& c) { return c.op == op; }));
}

// The suffix is appended to the whole name, so the file lies in the target's folder and the same
// folder rules apply to it.
std::u16string FakeReplacementPath(const std::u16string& path) { return path + u".tmp"; }
std::u16string FakeCompletePath(const std::u16string& path) { return path + u".new"; }

void UseFakeFiles() {
  // Discards all entries, switches and recorded calls. Streams still open would point at entries
  // that no longer exist, so they must be finished first.
  fakeFiles = FakeFiles();
  fileOps = &fakeFileOps;
}

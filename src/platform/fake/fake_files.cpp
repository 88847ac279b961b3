#include "platform/fake/fake_files.h"

#include <algorithm>
#include <cstring>

#include "config/profile_section.h"
#include "text/utf.h"

FakeFiles fakeFiles;

namespace {

enum class StreamKind { Read, Append, Replacement, InPlace };

struct FakeStream {
  StreamKind kind;
  std::u16string path;    // the file read or appended to, or the replacement's target
  std::u16string bytesAt;  // the entry that receives the bytes
  FakeFile* file;          // that entry; entries stay where they are while open
  size_t position = 0;
};

FakeStream* AsFake(FileStream* file) { return reinterpret_cast<FakeStream*>(file); }
FileStream* AsStream(FakeStream* stream) { return reinterpret_cast<FileStream*>(stream); }

void Record(FileOp op, const std::u16string& path, size_t size, bool result) {
  if (fakeFiles.recordCalls) fakeFiles.calls.push_back(FileCall{op, path, size, result});
}

bool InFolderOf(const std::vector<std::u16string>& folders, const std::u16string& path) {
  for (const std::u16string& folder : folders) {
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

bool FakeGetAttributes(const char16_t* path) {
  bool result = fakeFiles.Exists(path);
  Record(FileOp::GetAttributes, path, 0, result);
  return result;
}

FileStream* FakeOpenRead(const char16_t* path) {
  bool result = fakeFiles.Exists(path);
  Record(FileOp::OpenRead, path, 0, result);
  if (!result) return nullptr;
  ++fakeFiles.openStreams;
  return AsStream(new FakeStream{StreamKind::Read, path, path, &fakeFiles.files[path]});
}

FileStream* FakeOpenAppend(const char16_t* path) {
  auto it = fakeFiles.files.find(path);
  bool result = it != fakeFiles.files.end() ? !it->second.readOnly : !CannotCreate(path);
  Record(FileOp::OpenAppend, path, 0, result);
  if (!result) return nullptr;
  ++fakeFiles.openStreams;
  return AsStream(new FakeStream{StreamKind::Append, path, path, &fakeFiles.files[path]});
}

FileStream* FakeCreateReplacement(const char16_t* path) {
  auto it = fakeFiles.files.find(path);
  const bool exists = it != fakeFiles.files.end();
  const std::u16string temporary = FakeReplacementPath(path);
  const bool inPlace = exists && !it->second.readOnly && CannotCreate(temporary);
  bool result = exists ? !it->second.readOnly && (inPlace || !CannotCreate(temporary)) : !CannotCreate(temporary);
  Record(FileOp::CreateReplacement, path, 0, result);
  if (!result) return nullptr;
  ++fakeFiles.openStreams;
  // Bytes of an in-place rewrite wait in an entry outside the file system.
  if (inPlace) return AsStream(new FakeStream{StreamKind::InPlace, path, std::u16string(), new FakeFile()});
  FakeFile* file = &(fakeFiles.files[temporary] = FakeFile());
  return AsStream(new FakeStream{StreamKind::Replacement, path, temporary, file});
}

size_t FakeRead(FileStream* file, void* buffer, size_t size) {
  FakeStream* stream = AsFake(file);
  size_t got = 0;
  if (stream->kind == StreamKind::Read) {
    const std::string& bytes = stream->file->bytes;
    if (stream->position < bytes.size()) {
      got = std::min(size, bytes.size() - stream->position);
      std::memcpy(buffer, bytes.data() + stream->position, got);
      stream->position += got;
    }
  }
  Record(FileOp::Read, stream->path, size, got != 0);
  return got;
}

bool FakeWrite(FileStream* file, const void* data, size_t size) {
  FakeStream* stream = AsFake(file);
  ++fakeFiles.writeCount;
  bool result = stream->kind != StreamKind::Read && fakeFiles.writeCount != fakeFiles.failWriteNumber &&
                stream->path != fakeFiles.failWritesTo;
  if (result) stream->file->bytes.append(static_cast<const char*>(data), size);
  Record(FileOp::Write, stream->path, size, result);
  return result;
}

bool FakeFlush(FileStream* file) {
  bool result = !fakeFiles.failFlush;
  Record(FileOp::Flush, AsFake(file)->path, 0, result);
  return result;
}

void Drop(FakeStream* stream) {
  if (stream->kind == StreamKind::Replacement) fakeFiles.files.erase(stream->bytesAt);
  if (stream->kind == StreamKind::InPlace) delete stream->file;
  --fakeFiles.openStreams;
  delete stream;
}

bool FakeCommitReplacement(FileStream* file) {
  FakeStream* stream = AsFake(file);
  bool result = (stream->kind == StreamKind::Replacement || stream->kind == StreamKind::InPlace) &&
                !fakeFiles.failFlush && !fakeFiles.failCommit;
  Record(FileOp::Commit, stream->path, 0, result);
  if (result) fakeFiles.files[stream->path].bytes = std::move(stream->file->bytes);
  Drop(stream);
  return result;
}

void FakeClose(FileStream* file) {
  FakeStream* stream = AsFake(file);
  Record(FileOp::Close, stream->path, 0, true);
  Drop(stream);
}

bool FakeRemoveProfileSection(const char16_t* section, const char16_t* path) {
  auto it = fakeFiles.files.find(path);
  std::string name;
  bool result = it != fakeFiles.files.end() && !it->second.readOnly &&
                Utf16ToUtf8(section, std::char_traits<char16_t>::length(section), name);
  if (result) it->second.bytes = RemoveSectionLines(it->second.bytes, name);
  Record(FileOp::RemoveSection, path, 0, result);
  return result;
}

// As the Win32 table: a temporary file without its target is put in place.
bool FakeFinishReplacement(const char16_t* path) {
  const std::u16string temporary = FakeReplacementPath(path);
  bool result = !fakeFiles.Exists(path) && fakeFiles.Exists(temporary);
  if (result) {
    fakeFiles.files[path] = fakeFiles.files[temporary];
    fakeFiles.files.erase(temporary);
  }
  Record(FileOp::FinishReplacement, path, 0, result);
  return result;
}

const FileOps fakeFileOps = {FakeGetAttributes, FakeOpenRead,  FakeOpenAppend,        FakeCreateReplacement,
                             FakeRead,          FakeWrite,     FakeFlush,             FakeCommitReplacement,
                             FakeClose,         FakeRemoveProfileSection, FakeFinishReplacement};

}  // namespace

std::string FakeFiles::Bytes(const std::u16string& path) const {
  auto it = files.find(path);
  return it != files.end() ? it->second.bytes : std::string();
}

size_t FakeFiles::CountCalls(FileOp op) const {
  return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [op](const FileCall& c) { return c.op == op; }));
}

std::u16string FakeReplacementPath(const std::u16string& path) { return path + u".tmp"; }

void UseFakeFiles() {
  fakeFiles = FakeFiles();
  fileOps = &fakeFileOps;
}

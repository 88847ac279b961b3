// The native files table on real files: the replacement, read-only targets,
// a file system that fills up, and a process killed in the middle of saves.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/shell_state.h"
#include "config/config_file.h"
#include "config/config_refresh.h"
#include "config/mapper_config.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_tray.h"
#include "platform/posix/posix_platform.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace {

size_t FilesIn(const std::filesystem::path& folder) {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it) ++n;
  return n;
}

// A small tmpfs mounted on a new folder for the life of the object, where
// this machine lets a test mount one.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::filesystem::path& folder, const char* options) : path_(folder.string()) {
    std::filesystem::create_directory(folder);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options) == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string path_;
  bool mounted_ = false;
  std::string why_;
};

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fileOps = PosixFileOps();
    UseFakeSystem();
    UseFakeTray();
    ResetLog();
    ResetShellState();
    ResetConfigFile();
  }
  void TearDown() override { ResetConfigFile(); }

  void UsePath(const std::filesystem::path& file) { CopyText(szConfigPath, kPathCapacity, file.u16string().c_str()); }

  static void SetList(int count) {
    mapperConfigList.clear();
    for (int i = 0; i < count; ++i) {
      MapperConfig c = NewMapperConfig((u"Config " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26))).c_str());
      c.deltaValue = i;
      CopyText(c.memo, kMemoCapacity, std::u16string(200, u'm').c_str());
      mapperConfigList.push_back(c);
    }
    mapperConfigListIndex = count - 1;
  }

  TempDir dir;
};

TEST_F(PosixFilesTest, ReplacementTakesThePlaceOfTheTarget) {
  const auto target = dir.path() / "a.ini";
  WriteFileBytes(target, "old");
  ::chmod(target.c_str(), 0640);
  FileStream* file = fileOps->CreateReplacement(target.u16string().c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(fileOps->Write(file, "new ", 4));
  EXPECT_TRUE(fileOps->Write(file, "bytes", 5));
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_EQ(FilesIn(dir.path()), 2u);
  EXPECT_TRUE(fileOps->CommitReplacement(file));
  EXPECT_EQ(ReadFileBytes(target), "new bytes");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  file = fileOps->CreateReplacement(target.u16string().c_str());
  fileOps->Write(file, "dropped", 7);
  fileOps->Close(file);
  EXPECT_EQ(ReadFileBytes(target), "new bytes");
  EXPECT_EQ(FilesIn(dir.path()), 1u);

  EXPECT_TRUE(fileOps->GetAttributes(target.u16string().c_str()));
  EXPECT_FALSE(fileOps->GetAttributes((dir.path() / "none.ini").u16string().c_str()));
}

// A read that fails is told apart from the end of the file: the kernel
// answers reads of this process's memory at address 0 with EIO.
TEST_F(PosixFilesTest, AReadErrorIsNoEndOfTheFile) {
  const auto plain = dir.path() / "a.ini";
  WriteFileBytes(plain, "abc");
  FileStream* file = fileOps->OpenRead(plain.u16string().c_str());
  ASSERT_NE(file, nullptr);
  char buffer[16];
  EXPECT_EQ(fileOps->Read(file, buffer, sizeof buffer), 3u);
  EXPECT_EQ(fileOps->Read(file, buffer, sizeof buffer), 0u);
  EXPECT_FALSE(fileOps->ReadFailed(file));
  fileOps->Close(file);

  UsePath("/proc/self/mem");
  file = fileOps->OpenRead(szConfigPath);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fileOps->Read(file, buffer, sizeof buffer), 0u);
  EXPECT_TRUE(fileOps->ReadFailed(file));
  fileOps->Close(file);
  RefreshMapperConfigs(false);
  EXPECT_TRUE(configFileUnreadable);
  EXPECT_FALSE(configFileNotReadWhole);
}

TEST_F(PosixFilesTest, ReadOnlyTargetAndMissingFolderAreLeftAlone) {
  const auto target = dir.path() / "a.ini";
  WriteFileBytes(target, "version=11\r\nselected=-1\r\n");
  ::chmod(target.c_str(), 0444);
  UsePath(target);
  SetList(2);
  IniSave();
  EXPECT_EQ(ReadFileBytes(target), "version=11\r\nselected=-1\r\n");
  EXPECT_EQ(FilesIn(dir.path()), 1u);

  EXPECT_EQ(fileOps->LastError(), FileError::AccessDenied);

  UsePath(dir.path() / "missing" / "a.ini");
  IniSave();
  EXPECT_EQ(FilesIn(dir.path()), 1u);
  EXPECT_EQ(fileOps->LastError(), FileError::NotFound);
}

// A configuration file kept as a symbolic link (a dotfiles folder) stays a
// link: the file it names gets the new content, relative links included.
TEST_F(PosixFilesTest, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
  std::filesystem::create_directories(dir.path() / "dotfiles");
  const auto real = dir.path() / "dotfiles" / "q.ini";
  const auto link = dir.path() / "q.ini";
  const auto second = dir.path() / "again.ini";
  WriteFileBytes(real, "old");
  std::filesystem::create_symlink("dotfiles/q.ini", link);
  std::filesystem::create_symlink(link, second);  // a link to the link
  UsePath(second);
  SetList(1);
  EXPECT_EQ(IniSave(), SaveResult::Written);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::is_symlink(second));
  EXPECT_EQ(std::filesystem::read_symlink(link), "dotfiles/q.ini");
  EXPECT_NE(ReadFileBytes(real), "old");
  EXPECT_EQ(ReadFileBytes(second), ReadFileBytes(real));
  EXPECT_EQ(FilesIn(dir.path() / "dotfiles"), 1u);
  // A loop of links is refused, not followed for ever.
  std::filesystem::remove(link);
  std::filesystem::create_symlink(second, link);
  EXPECT_EQ(fileOps->CreateReplacement(second.u16string().c_str()), nullptr);
}

TEST_F(PosixFilesTest, SaveIntoAFullFileSystemKeepsTheOldFile) {
  const auto mountPoint = dir.path() / "small";
  SmallFileSystem small(mountPoint, "size=16k");
  if (!small.Mounted()) GTEST_SKIP() << "cannot mount a 16 KiB tmpfs here (" << small.Why() << ")";

  const auto target = mountPoint / "a.ini";
  UsePath(target);
  SetList(1);
  IniSave();
  const std::string old = ReadFileBytes(target);
  ASSERT_FALSE(old.empty());

  SetList(40);  // far more than the file system holds
  IniSave();
  EXPECT_EQ(ReadFileBytes(target), old);
  EXPECT_EQ(FilesIn(mountPoint), 1u);

  // A save that fits still goes through.
  SetList(2);
  IniSave();
  EXPECT_NE(ReadFileBytes(target), old);
  EXPECT_EQ(FilesIn(mountPoint), 1u);
}

TEST_F(PosixFilesTest, TheTemporaryFileHasOneFixedNameThatTheNextSaveReplaces) {
  const auto target = dir.path() / "a.ini";
  const auto temporary = dir.path() / "a.ini.tmp";
  WriteFileBytes(target, "old");
  WriteFileBytes(temporary, "left by a save cut short");
  ::chmod(temporary.c_str(), 0444);
  FileStream* file = fileOps->CreateReplacement(target.u16string().c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadFileBytes(temporary), "");
  EXPECT_TRUE(fileOps->Write(file, "new", 3));
  EXPECT_TRUE(fileOps->CommitReplacement(file));
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// Writing over the file itself could leave it cut short: a folder that takes
// no new file makes the save fail, and the file stays as it was.
TEST_F(PosixFilesTest, AFolderThatTakesNoNewFileLeavesTheFileAsItWas) {
  const auto mountPoint = dir.path() / "full";
  const auto target = mountPoint / "a.ini";
  // Two inodes: the folder and the file; no further file can be created.
  SmallFileSystem full(mountPoint, "size=64k,nr_inodes=2");
  if (!full.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << full.Why() << ")";
  WriteFileBytes(target, std::string(100, 'o'));
  ASSERT_LT(::open((mountPoint / "other").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644), 0);

  EXPECT_EQ(fileOps->CreateReplacement(target.u16string().c_str()), nullptr);
  UsePath(target);
  SetList(1);
  EXPECT_EQ(IniSave(), SaveResult::Failed);
  EXPECT_EQ(ReadFileBytes(target), std::string(100, 'o'));
  EXPECT_EQ(FilesIn(mountPoint), 1u);
}

TEST_F(PosixFilesTest, KilledInTheMiddleOfSavesNeverLeavesAShortFile) {
  const auto target = dir.path() / "a.ini";
  UsePath(target);
  SetList(1);
  IniSave();
  const std::string small = ReadFileBytes(target);
  SetList(60);
  IniSave();
  const std::string large = ReadFileBytes(target);
  ASSERT_GT(large.size(), 64u * 1024u);

  // A kill inside a save leaves its temporary file behind; count the rounds
  // that did, to be sure the kills fell inside saves.
  int cutSaves = 0;
  for (int round = 0; round < 20; ++round) {
    int saving[2];
    ASSERT_EQ(::pipe(saving), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saving[0]);
      for (int i = 0;; ++i) {
        SetList(i % 2 == 0 ? 1 : 60);
        IniSave();
        // Saving now: the kill below falls among the saves however slowly
        // the child got going.
        if (i == 0) {
          (void)!::write(saving[1], "s", 1);
          ::close(saving[1]);
        }
      }
    }
    ::close(saving[1]);
    char sign = 0;
    pollfd wait = {saving[0], POLLIN, 0};
    const bool started = ::poll(&wait, 1, 20000) == 1 && ::read(saving[0], &sign, 1) == 1;
    ::close(saving[0]);
    if (!started) ::kill(child, SIGKILL);
    ASSERT_TRUE(started) << "round " << round << ": the child did not save within 20 s";
    // The varying moment of the kill is the point.
    ::usleep(2000 + 1500 * static_cast<useconds_t>(round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = ReadFileBytes(target);
    ASSERT_TRUE(now == small || now == large) << "round " << round << ": " << now.size() << " bytes";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path() != target) {
        std::filesystem::remove(entry.path());
        ++cutSaves;
      }
    }
  }
  EXPECT_GT(cutSaves, 0);
}

}  // namespace

#endif  // _WIN32

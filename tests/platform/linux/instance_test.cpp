// The claim on a configuration file between processes: a second claim is
// refused while the first process lives, carries the request for the
// dialog, a start with a pause command hands it over without claiming, and
// the claim is free again once the first is killed.
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/single_instance.h"
#include "platform/linux/linux_parts.h"
#include "platform/linux/linux_platform.h"
#include "support/temp_dir.h"

namespace {

// The claim through the Linux platform's table, on the path in UTF-8.
InstanceClaim ClaimConfigFile(const std::string& path, bool askForDialog) {
  instanceOps = LinuxInstanceOps();
  const std::u16string path16(path.begin(), path.end());
  return ::ClaimConfigFile(path16.c_str(), askForDialog);
}

bool Ask(const std::string& path, InstanceRequest request) {
  instanceOps = LinuxInstanceOps();
  const std::u16string path16(path.begin(), path.end());
  return AskRunningProgram(path16.c_str(), request);
}

TEST(SingleInstanceTest, TheClaimGoesWithAKilledProcessAndCarriesTheRequests) {
  TempDir dir;
  const std::string file = (dir.path() / "q.ini").string();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    const char claimed = ClaimConfigFile(file, false) == InstanceClaim::First ? 'y' : 'n';
    (void)!write(ready[1], &claimed, 1);
    // One byte back per request taken, in InstanceRequest order.
    for (;;) {
      const InstanceRequest request = TakeInstanceRequest();
      if (request != InstanceRequest::Nothing) (void)!write(ready[1], &"-dprt"[static_cast<int>(request)], 1);
      usleep(10 * 1000);
    }
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');

  EXPECT_EQ(ClaimConfigFile(file, true), InstanceClaim::Second);
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'd') << "the first process was not asked for its dialog";
  const struct {
    InstanceRequest request;
    char taken;
  } commands[] = {{InstanceRequest::Pause, 'p'}, {InstanceRequest::Resume, 'r'}, {InstanceRequest::TogglePause, 't'}};
  for (const auto& c : commands) {
    ASSERT_TRUE(Ask(file, c.request)) << c.taken;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, c.taken);
  }
  // A command for a file no program runs finds no one, and claims nothing.
  EXPECT_FALSE(Ask((dir.path() / "other.ini").string(), InstanceRequest::Pause));
  // Another file is another claim.
  EXPECT_EQ(ClaimConfigFile((dir.path() / "other.ini").string(), true), InstanceClaim::First);
  ReleaseConfigFileClaim();

  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  EXPECT_FALSE(Ask(file, InstanceRequest::TogglePause)) << "a killed program still took a command";
  EXPECT_EQ(ClaimConfigFile(file, true), InstanceClaim::First);
  ReleaseConfigFileClaim();
  close(ready[0]);
  close(ready[1]);
}

// The syscall the thread `tid` of this process is blocked in, or -1.
long BlockedSyscall(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  return file >> number ? number : -1;
}

std::atomic<bool> signalHandled{false};

// A signal that comes while the first program waits for a request's byte
// (the asking start was held up between its connect and its write) does
// not lose the request.
TEST(SingleInstanceTest, ASignalWhileTheRequestIsAwaitedLosesNothing) {
  TempDir dir;
  ASSERT_EQ(ClaimConfigFile((dir.path() / "q.ini").string(), false), InstanceClaim::First);
  sockaddr_un address{};
  socklen_t size = sizeof address;
  ASSERT_EQ(getsockname(InstanceRequestFd(), reinterpret_cast<sockaddr*>(&address), &size), 0);
  const int asker = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(asker, reinterpret_cast<const sockaddr*>(&address), size), 0);

  // A handler without SA_RESTART, as a toolkit's SIGCHLD handler may be.
  struct sigaction action {}, previous{};
  action.sa_handler = [](int) { signalHandled = true; };
  sigemptyset(&action.sa_mask);
  sigaction(SIGUSR1, &action, &previous);
  std::atomic<pid_t> takerId{0};
  InstanceRequest taken = InstanceRequest::Nothing;
  std::thread taker([&] {
    takerId = static_cast<pid_t>(syscall(SYS_gettid));
    taken = TakeInstanceRequest();
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((takerId == 0 || BlockedSyscall(takerId) != SYS_read) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  const bool blocked = BlockedSyscall(takerId) == SYS_read;
  EXPECT_TRUE(blocked) << "the taking thread never waited for the byte within 20 s";
  pthread_kill(taker.native_handle(), SIGUSR1);
  while (!signalHandled && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_TRUE(signalHandled) << "the signal was not handled within 20 s";
  const char byte = 't';
  EXPECT_EQ(write(asker, &byte, 1), 1);
  close(asker);
  taker.join();
  sigaction(SIGUSR1, &previous, nullptr);
  ReleaseConfigFileClaim();
  EXPECT_EQ(taken, InstanceRequest::TogglePause) << "the request was lost to the signal";
}

// Abstract names have no owner: any user may bind the name of another
// user's file. Such a squatter is no first program; the start runs.
TEST(SingleInstanceTest, ANameHeldByAnotherUsersProcessKeepsNoStartFromRunning) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  const std::string file = (dir.path() / "q.ini").string();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t squatter = fork();
  ASSERT_GE(squatter, 0);
  if (squatter == 0) {
    // The name is made from the real user (root's); the socket belongs to
    // the effective one.
    if (seteuid(65534) != 0) _exit(1);
    const char claimed = ClaimConfigFile(file, false) == InstanceClaim::First ? 'y' : 'n';
    (void)!write(ready[1], &claimed, 1);
    for (;;) pause();
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  EXPECT_EQ(ClaimConfigFile(file, true), InstanceClaim::First);
  ReleaseConfigFileClaim();
  kill(squatter, SIGKILL);
  waitpid(squatter, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace

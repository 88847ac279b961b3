#pragma once
// The real quorvane, run in this process through its entry on a thread of
// its own, for the end-to-end tests of the Linux program.
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/linux/entry.h"

// Runs QuorvaneMain on a thread of its own, as the program's main would.
class ProgramRun {
 public:
  explicit ProgramRun(std::vector<std::string> args) : args_(std::move(args)) {
    thread_ = std::thread([this] {
      std::vector<char*> argv;
      for (std::string& a : args_) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      code_ = QuorvaneMain(static_cast<int>(args_.size()), argv.data());
      done_ = true;
    });
  }
  ~ProgramRun() {
    if (thread_.joinable()) {
      if (!done_) kill(getpid(), SIGTERM);
      thread_.join();
    }
  }
  bool Done() const { return done_; }
  // Sends a signal to the process, as `kill` from a shell does, and waits.
  int Terminate(int signal = SIGTERM) {
    kill(getpid(), signal);
    thread_.join();
    return code_;
  }

 private:
  std::vector<std::string> args_;
  std::thread thread_;
  volatile bool done_ = false;
  int code_ = -1;
};

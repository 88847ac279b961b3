#include "support/x_driver.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sstream>
#include <thread>

extern char** environ;

bool WaitUntil(const std::function<bool()>& found, int boundMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (true) {
    if (found()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& stderrFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitForExit(pid_t pid, int boundMs) {
  int status = 0;
  bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, boundMs);
  if (!ended) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Kill(pid_t pid) {
  if (pid <= 0) return;
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::vector<unsigned long> ShownWindows(const std::string& name) {
  std::vector<unsigned long> ids;
  std::istringstream in(Capture("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null"));
  unsigned long id;
  while (in >> id) ids.push_back(id);
  return ids;
}

unsigned long FindShownWindow(const std::string& name, int boundMs) {
  unsigned long found = 0;
  WaitUntil(
      [&] {
        std::vector<unsigned long> ids = ShownWindows(name);
        if (ids.empty()) return false;
        found = ids.back();
        return true;
      },
      boundMs);
  return found;
}

std::vector<WindowPlace> WindowsOfClass(const std::string& instance) {
  // Lines such as:  0x600006 "Quorvane": ("quorvane" "Quorvane")  22x30+0+0  +1+1
  std::vector<WindowPlace> places;
  std::istringstream in(Capture("xwininfo -root -tree 2>/dev/null"));
  std::string line;
  const std::string marker = "(\"" + instance + "\" ";
  while (std::getline(in, line)) {
    if (line.find(marker) == std::string::npos) continue;
    WindowPlace p;
    p.id = std::stoul(line.substr(line.find("0x")), nullptr, 16);
    const size_t geometry = line.find(')', line.find(marker)) + 1;
    int relX = 0, relY = 0;
    if (std::sscanf(line.c_str() + geometry, " %dx%d%d%d %d%d", &p.width, &p.height, &relX, &relY, &p.x, &p.y) == 6)
      places.push_back(p);
  }
  return places;
}

std::vector<unsigned long> MappedTopLevelsOfClass(const std::string& instance) {
  std::vector<unsigned long> ids;
  std::istringstream in(Capture("xwininfo -root -children 2>/dev/null"));
  std::string line;
  const std::string marker = "(\"" + instance + "\" ";
  while (std::getline(in, line)) {
    if (line.find(marker) == std::string::npos) continue;
    const unsigned long id = std::stoul(line.substr(line.find("0x")), nullptr, 16);
    if (WindowViewable(id)) ids.push_back(id);
  }
  return ids;
}

// xdotool's own wait for the move (--sync) takes some 15 s a click here
// when the move is relative to a window; a tenth of a second serves.
void ClickAt(unsigned long window, int x, int y, int button) {
  std::string where = window != 0 ? "--window " + std::to_string(window) + " " : "";
  RunCommand("xdotool mousemove " + where + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click " +
      std::to_string(button));
}

void PressKeys(const std::string& keys) { RunCommand("xdotool key --delay 30 " + keys); }

void PressKeyTimes(const std::string& key, int times) {
  if (times > 0) RunCommand("xdotool key --delay 2 --repeat " + std::to_string(times) + " " + key);
}

void TypeText(const std::string& text) { RunCommand("xdotool type --delay 20 '" + text + "'"); }

void Focus(unsigned long window) { RunCommand("xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null"); }

bool WindowViewable(unsigned long window) {
  return Capture("xwininfo -id " + std::to_string(window) + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

bool RequestClose(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  XCloseDisplay(display);
  return sent;
}

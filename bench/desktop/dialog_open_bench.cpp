// How long the configuration dialog takes to open from a click on the tray
// icon's stand-in window, for the Linux program and for quorvane.exe under
// Wine, measured in one run on the same X display: the time from the
// button's release to the mapping of the window named "Config". Each
// iteration closes the dialog again with Esc.
//
//   qv_dialog_open_bench [benchmark options]
//
// Needs DISPLAY (an Xvfb display without a tray host), the Linux program
// (built in) and, for the Wine case, QV_WINE_EXE (quorvane.exe) and
// QV_WINEPREFIX (a prefix set up by scripts/wine-setup-prefix.sh).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

Display* display = nullptr;

std::string NameOf(Window w) {
  char* name = nullptr;
  std::string s;
  if (XFetchName(display, w, &name) && name != nullptr) {
    s = name;
    XFree(name);
  }
  return s;
}

// A mapped top-level window with that name, or 0.
Window FindMapped(const std::string& name) {
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && found == 0; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
          NameOf(children[i]) == name)
        found = children[i];
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

Window WaitMapped(const std::string& name, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (Window w = FindMapped(name)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// Waits for the next MapNotify of a window named `name` among the root's
// children; the time it arrived.
bool WaitMapNotify(const std::string& name, Clock::time_point& at) {
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && NameOf(e.xmap.window) == name) {
        at = Clock::now();
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

void Click(int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

void Escape(Window w) {
  XSetInputFocus(display, w, RevertToParent, CurrentTime);
  KeyCode code = XKeysymToKeycode(display, XK_Escape);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Opens and closes the dialog as often as the benchmark asks, clicking at
// (x, y) relative to the stand-in window named `standIn`.
void MeasureOpenings(benchmark::State& state, const std::string& standIn, int dx, int dyFromBottom) {
  Window icon = WaitMapped(standIn, 30);
  if (icon == 0) {
    state.SkipWithError(("no window " + standIn).c_str());
    return;
  }
  XWindowAttributes a;
  XGetWindowAttributes(display, icon, &a);
  const int x = a.x + dx, y = a.y + a.height - dyFromBottom;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  for (auto _ : state) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
    }
    Click(x, y);
    const auto clicked = Clock::now();
    Clock::time_point mapped;
    if (!WaitMapNotify("Config", mapped)) {
      state.SkipWithError("the dialog did not open");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(mapped - clicked).count());
    Window dialog = WaitMapped("Config", 5);
    Escape(dialog);
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (FindMapped("Config") != 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The stand-in comes back once the dialog has gone.
    WaitMapped(standIn, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  XSelectInput(display, DefaultRootWindow(display), NoEventMask);
}

void BM_OpenConfigDialog_Linux(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  pid_t program = Spawn({QV_PROGRAM_PATH, "--config", (dir / "quorvane.ini").string(), "--output=xtest"});
  MeasureOpenings(state, "Quorvane", 16, 16);
  kill(program, SIGTERM);
  waitpid(program, nullptr, 0);
  std::filesystem::remove_all(dir);
}

void BM_OpenConfigDialog_WineExe(benchmark::State& state) {
  const char* exe = std::getenv("QV_WINE_EXE");
  const char* prefix = std::getenv("QV_WINEPREFIX");
  if (exe == nullptr || prefix == nullptr) {
    state.SkipWithError("QV_WINE_EXE and QV_WINEPREFIX are not set");
    for (auto _ : state) {
    }
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qv-bench-wine-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path copy = dir / "quorvane.exe";
  std::filesystem::copy_file(exe, copy);
  setenv("WINEPREFIX", prefix, 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
  pid_t program = Spawn({"wine", copy.string()});
  // Wine's stand-in for the notification area draws the icon at the left of
  // its client area, under its own caption.
  MeasureOpenings(state, "Wine System Tray", 10, 10);
  Spawn({"wineserver", "-k"});
  waitpid(program, nullptr, 0);
  std::filesystem::remove_all(dir);
}

BENCHMARK(BM_OpenConfigDialog_Linux)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenConfigDialog_WineExe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

// Windows come and go while the tree is read; a request about one that has
// just gone is not an error here.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

int main(int argc, char** argv) {
  XSetErrorHandler(IgnoreXError);
  display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "qv_dialog_open_bench: no X display\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  XCloseDisplay(display);
  return 0;
}

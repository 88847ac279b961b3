// Measures builds of quorvane.exe under Wine from outside, side by side in
// one run, as a user's program would see them. Not a test: it only reports
// figures (scripts/measure-win32-latency.sh builds and runs it).
//
//   qv_latency_measure.exe STAND_IN_WINMM NAME=EXE [NAME=EXE ...]
//
// Each build runs from a temporary folder of its own, beside the stand-in
// winmm.dll, whose joystick 0 this program plays through the shared record
// (WINEDLLOVERRIDES must let a winmm.dll beside a program come first). One
// configuration on joystick 0: button 1 is F24, button 2 moves the mouse
// right by 1 a move, the stick's X+ moves it down by its deflection.
//   - press to key: button 1 flips at fixed times, irregular gaps of 3 to
//     40 ms from one pseudo-random sequence for every build; a low-level
//     keyboard hook of this program times each F24 going down or up. A key
//     event belongs to the latest flip of its kind before it; a flip that
//     gets none is lost (it lasted less than the program's reads apart).
//   - mouse speed: button 2 held, then the stick fully right, 3 s each; the
//     cursor's movement a second.
//   - wake-ups and CPU: every build at once, for IDLE seconds each with no
//     pad, with the pad plugged in and untouched, and with it in use
//     (button 1 flipping, the stick out); the program's threads' context
//     switches and CPU time from Linux's /proc (through Z:).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../program_windows.h"
#include "../../../support/measure_config.h"
#include "../stand_in_winmm/stand_in_joystick.h"

namespace {

constexpr UINT kExitCommand = 105;
constexpr int kFlipsPerRound = 240;
constexpr int kRounds = 3;
// How long the cursor is timed for each speed.
constexpr DWORD kCursorSpanMs = 3000;
// Wine's own start-up work in a new process (its threads besides the
// program's) gives no sign of its end; this long after the program's thread
// first waits for messages, it is over and out of the wake-up figures.
constexpr DWORD kStartSettleMs = 3000;

int64_t NowUs() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<int64_t>(t.QuadPart / frequency * 1000000 + t.QuadPart % frequency * 1000000 / frequency);
}

// Sleeps most of the way and spins the rest, so a flip is on time to a few
// microseconds whatever the clock's granularity.
void WaitUntilUs(int64_t when) {
  for (;;) {
    const int64_t left = when - NowUs();
    if (left <= 0) return;
    if (left > 2500) Sleep(1);
    else SwitchToThread();
  }
}

// The key events of F24 the hook saw.
struct KeyEventSeen {
  int64_t us;
  bool down;
};
constexpr size_t kEventCapacity = 1 << 16;
KeyEventSeen events[kEventCapacity];
std::atomic<size_t> eventCount{0};
std::atomic<bool> f24Down{false};
DWORD hookThreadId = 0;

LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (key->vkCode == VK_F24) {
      const int64_t now = NowUs();
      const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
      const size_t n = eventCount.load();
      if (n < kEventCapacity) {
        events[n] = {now, down};
        eventCount.store(n + 1);
      }
      f24Down = down;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI HookThread(void* ready) {
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, GetModuleHandleW(nullptr), 0);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
  SetEvent(static_cast<HANDLE>(ready));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  return 0;
}

StandInJoystick* pad = nullptr;

template <typename F>
bool WaitForUs(F done, int64_t boundUs) {
  const int64_t until = NowUs() + boundUs;
  while (!done()) {
    if (NowUs() > until) return false;
    Sleep(1);
  }
  return true;
}

struct Build {
  std::wstring name;
  std::filesystem::path exe;
  std::filesystem::path folder;
};

struct Running {
  PROCESS_INFORMATION process{};
  HWND window = nullptr;
};

// Starts the program and waits for its main window. Its reads of the pad
// are counted from 0.
bool Start(const Build& build, Running& running) {
  pad->reads = 0;
  const std::wstring exe = (build.folder / "quorvane.exe").wstring();
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, build.folder.wstring().c_str(),
                      &startup, &running.process)) {
    return false;
  }
  const DWORD pid = running.process.dwProcessId;
  WaitForUs([&] { return (running.window = FindProgramWindow(pid, L"QUORVANE")) != nullptr; }, 30000000);
  return running.window != nullptr;
}

void Stop(Running& running) {
  if (running.window != nullptr) PostMessageW(running.window, WM_COMMAND, kExitCommand, 0);
  if (WaitForSingleObject(running.process.hProcess, 30000) != WAIT_OBJECT_0) {
    TerminateProcess(running.process.hProcess, 1);
    WaitForSingleObject(running.process.hProcess, 30000);
  }
  CloseHandle(running.process.hProcess);
  CloseHandle(running.process.hThread);
  running = Running{};
}

// The program answers the pad: a press and a release of button 1 reach the
// hook. Under Wine the first key a program sends can be lost on the way,
// so a press not seen is tried again, a few times at most.
// A button already down when the program first reads the pad counts as held
// since before and presses nothing, so the first press waits for a read.
bool Answers() {
  if (!WaitForUs([] { return pad->reads > 0; }, 30000000)) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    pad->buttons = 1;
    const bool down = WaitForUs([] { return f24Down.load(); }, 3000000);
    pad->buttons = 0;
    const bool up = WaitForUs([] { return !f24Down.load(); }, 3000000);
    if (down && up) return true;
  }
  return false;
}

struct Flip {
  int64_t us;
  bool down;
  int64_t gapUs;  // to the next flip: how long this state lasted
};

std::vector<Flip> Schedule(int64_t startUs) {
  std::vector<Flip> flips;
  uint32_t seed = 20250101u;
  int64_t at = startUs;
  for (int i = 0; i < kFlipsPerRound; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int64_t gap = 3000 + static_cast<int64_t>((seed >> 8) % 37001);
    flips.push_back({at, i % 2 == 0, gap});
    at += gap;
  }
  return flips;
}

struct Latencies {
  std::vector<int64_t> press, release;
  // lost / all, by how long the flipped state lasted: 3-5, 5-7, 7-10, 10-40 ms
  int lost[4] = {}, all[4] = {};
};

int GapBin(int64_t gapUs) { return gapUs < 5000 ? 0 : gapUs < 7000 ? 1 : gapUs < 10000 ? 2 : 3; }

void PlayRound(Latencies& out) {
  const size_t firstEvent = eventCount.load();
  std::vector<Flip> flips = Schedule(NowUs() + 200000);
  for (const Flip& flip : flips) {
    WaitUntilUs(flip.us);
    pad->buttons = flip.down ? 1 : 0;
  }
  pad->buttons = 0;
  // Every key of the round has arrived once the program has read the
  // button up in two ticks and the hook has seen F24 up.
  const LONG readsAtEnd = pad->reads;
  WaitForUs([&] { return pad->reads >= readsAtEnd + 2 && !f24Down.load(); }, 3000000);
  const size_t lastEvent = eventCount.load();
  // Each key event to the latest flip of its kind at or before it.
  std::vector<int64_t> seen(flips.size(), -1);
  size_t f = 0;
  for (size_t e = firstEvent; e < lastEvent; ++e) {
    const KeyEventSeen& event = events[e];
    while (f + 1 < flips.size() && flips[f + 1].us <= event.us) ++f;
    size_t owner = f;
    if (flips[owner].down != event.down) {
      if (owner == 0) continue;
      --owner;
    }
    if (flips[owner].us > event.us || seen[owner] >= 0) continue;
    seen[owner] = event.us - flips[owner].us;
  }
  for (size_t i = 0; i < flips.size(); ++i) {
    const int bin = GapBin(flips[i].gapUs);
    ++out.all[bin];
    if (seen[i] < 0) {
      ++out.lost[bin];
      continue;
    }
    (flips[i].down ? out.press : out.release).push_back(seen[i]);
  }
}

double Ms(int64_t us) { return static_cast<double>(us) / 1000.0; }

void PrintLatencies(const char* what, const std::wstring& name, std::vector<int64_t> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) {
    std::printf("%-8ls %-16s none seen\n", name.c_str(), what);
    return;
  }
  auto at = [&](double q) { return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)]; };
  std::printf("%-8ls %-16s n=%4zu min=%6.2f median=%6.2f p95=%6.2f max=%6.2f ms\n", name.c_str(), what, values.size(),
              Ms(values.front()), Ms(at(0.5)), Ms(at(0.95)), Ms(values.back()));
}

// The program has read the pad in two ticks from now: what it moves by what
// it read before has been moved.
void TwoReads() {
  const LONG reads = pad->reads;
  WaitForUs([&] { return pad->reads >= reads + 2; }, 3000000);
}

// The cursor's movement a second while `hold` holds the pad.
double CursorSpeed(bool horizontal) {
  SetCursorPos(100, 100);
  WaitForUs([] {
    POINT at{};
    return GetCursorPos(&at) && at.x == 100 && at.y == 100;
  }, 3000000);
  POINT start{}, end{};
  GetCursorPos(&start);
  const int64_t t0 = NowUs();
  if (horizontal) pad->buttons = 2;
  else pad->axes[0] = 32768;
  Sleep(kCursorSpanMs);  // the span measured
  GetCursorPos(&end);
  const int64_t t1 = NowUs();
  pad->buttons = 0;
  pad->axes[0] = 0;
  TwoReads();
  const int moved = horizontal ? end.x - start.x : end.y - start.y;
  return static_cast<double>(moved) * 1e6 / static_cast<double>(t1 - t0);
}

// The Linux process of a Windows program: the one whose command line names
// its folder.
int UnixPid(const std::filesystem::path& folder) {
  const std::string tag = folder.filename().string();
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int pid = 0;
  do {
    const int candidate = _wtoi(found.cFileName);
    if (candidate <= 0) continue;
    std::ifstream in("Z:\\proc\\" + std::to_string(candidate) + "\\cmdline", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find(tag) != std::string::npos && text.str().find("quorvane.exe") != std::string::npos) {
      pid = candidate;
      break;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return pid;
}

struct Usage {
  long long switches = 0;
  long long cpuTicks = 0;
};

// Context switches of every thread and CPU time of the process.
Usage UsageOf(int pid) {
  Usage usage;
  const std::string base = "Z:\\proc\\" + std::to_string(pid);
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((base + "\\task\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (found.cFileName[0] == '.') continue;
      std::ifstream status(base + "\\task\\" + found.cFileName + "\\status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.find("ctxt_switches:") != std::string::npos) usage.switches += atoll(line.c_str() + line.find(':') + 1);
      }
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  std::ifstream stat(base + "\\stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14 || i == 15) usage.cpuTicks += atoll(field.c_str());
    }
  }
  return usage;
}

std::atomic<bool> padInUse{false};

// Button 1 flipping at irregular gaps, the stick out, until told to stop.
DWORD WINAPI UsePad(void*) {
  uint32_t seed = 7u;
  pad->axes[0] = 16384;
  while (padInUse) {
    seed = seed * 1103515245u + 12345u;
    Sleep(3 + (seed >> 8) % 38);
    pad->buttons ^= 1;
  }
  pad->buttons = 0;
  pad->axes[0] = 0;
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qv_latency_measure STAND_IN_WINMM NAME=EXE [NAME=EXE ...]\n");
    return 2;
  }
  const int idleSeconds = std::getenv("IDLE_SECONDS") != nullptr ? std::atoi(std::getenv("IDLE_SECONDS")) : 20;
  wchar_t tempPath[MAX_PATH];
  GetTempPathW(MAX_PATH, tempPath);
  const std::filesystem::path root =
      std::filesystem::path(tempPath) / ("qv-latency-" + std::to_string(GetCurrentProcessId()));
  std::vector<Build> builds;
  for (int i = 2; i < argc; ++i) {
    std::wstring arg = argv[i];
    const size_t equals = arg.find(L'=');
    if (equals == std::wstring::npos) continue;
    Build build{arg.substr(0, equals), arg.substr(equals + 1), {}};
    build.folder = root / ("qv-build-" + std::to_string(builds.size()));
    std::filesystem::create_directories(build.folder);
    std::filesystem::copy_file(build.exe, build.folder / "quorvane.exe", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(argv[1], build.folder / "winmm.dll", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(build.folder / "quorvane.exe.ini", std::ios::binary) << MeasureConfigFile(VK_F24);
    builds.push_back(build);
  }

  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(StandInJoystick),
                                      kStandInJoystickName);
  pad = mapping != nullptr ? static_cast<StandInJoystick*>(
                                 MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(StandInJoystick)))
                           : nullptr;
  if (pad == nullptr) return 1;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE hook = CreateThread(nullptr, 0, HookThread, ready, 0, &hookThreadId);
  WaitForSingleObject(ready, INFINITE);
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);

  // Press to key and mouse speed: one program at a time, the builds taking turns.
  std::vector<Latencies> latencies(builds.size());
  std::vector<double> fixedSpeed(builds.size()), rateSpeed(builds.size());
  pad->plugged = 1;
  for (int round = 0; round < kRounds; ++round) {
    for (size_t b = 0; b < builds.size(); ++b) {
      Running running;
      if (!Start(builds[b], running) || !Answers()) {
        std::fprintf(stderr, "%ls: the program did not answer the pad\n", builds[b].name.c_str());
        Stop(running);
        continue;
      }
      PlayRound(latencies[b]);
      if (round == 0) {
        fixedSpeed[b] = CursorSpeed(true);
        rateSpeed[b] = CursorSpeed(false);
      }
      Stop(running);
    }
  }
  std::printf("== press and release to key: %d rounds of %d flips, gaps 3-40 ms\n", kRounds, kFlipsPerRound);
  for (size_t b = 0; b < builds.size(); ++b) {
    PrintLatencies("press to key", builds[b].name, latencies[b].press);
    PrintLatencies("release to key", builds[b].name, latencies[b].release);
    const Latencies& l = latencies[b];
    std::printf("%-8ls %-16s 3-5 ms %d/%d, 5-7 ms %d/%d, 7-10 ms %d/%d, 10-40 ms %d/%d\n", builds[b].name.c_str(),
                "flips lost", l.lost[0], l.all[0], l.lost[1], l.all[1], l.lost[2], l.all[2], l.lost[3], l.all[3]);
  }
  std::printf("== mouse: px a second, button 2 (1 a move) and the stick fully out (rate 0.01 %%)\n");
  for (size_t b = 0; b < builds.size(); ++b) {
    std::printf("%-8ls fixed=%7.1f rate=%7.1f", builds[b].name.c_str(), fixedSpeed[b], rateSpeed[b]);
    if (b > 0 && fixedSpeed[0] != 0 && rateSpeed[0] != 0) {
      std::printf("  (%+.2f %%, %+.2f %% against %ls)", 100 * (fixedSpeed[b] / fixedSpeed[0] - 1),
                  100 * (rateSpeed[b] / rateSpeed[0] - 1), builds[0].name.c_str());
    }
    std::printf("\n");
  }

  // Wake-ups and CPU: every build at once.
  std::printf("== wake-ups a second and CPU of the program's threads, %d s, every build at once\n", idleSeconds);
  const char* const states[] = {"no pad", "pad untouched", "pad in use"};
  for (int state = 0; state < 3; ++state) {
    pad->plugged = state == 0 ? 0 : 1;
    std::vector<Running> running(builds.size());
    std::vector<int> pids(builds.size());
    for (size_t b = 0; b < builds.size(); ++b) {
      Start(builds[b], running[b]);
      pids[b] = UnixPid(builds[b].folder);
    }
    HANDLE user = nullptr;
    if (state == 2) {
      padInUse = true;
      user = CreateThread(nullptr, 0, UsePad, nullptr, 0, nullptr);
    }
    for (Running& one : running) WaitForInputIdle(one.process.hProcess, 30000);
    Sleep(kStartSettleMs);
    std::vector<Usage> before(builds.size());
    for (size_t b = 0; b < builds.size(); ++b) before[b] = UsageOf(pids[b]);
    const int64_t t0 = NowUs();
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);  // the span measured
    const double seconds = static_cast<double>(NowUs() - t0) / 1e6;
    for (size_t b = 0; b < builds.size(); ++b) {
      const Usage after = UsageOf(pids[b]);
      std::printf("%-8ls %-14s wakeups_per_s=%8.1f cpu_percent=%6.2f%s\n", builds[b].name.c_str(), states[state],
                  static_cast<double>(after.switches - before[b].switches) / seconds,
                  100.0 * static_cast<double>(after.cpuTicks - before[b].cpuTicks) / 100.0 / seconds,
                  pids[b] == 0 ? " (process not found)" : "");
    }
    if (user != nullptr) {
      padInUse = false;
      WaitForSingleObject(user, INFINITE);
      CloseHandle(user);
    }
    for (Running& one : running) Stop(one);
  }

  PostThreadMessageW(hookThreadId, WM_QUIT, 0, 0);
  WaitForSingleObject(hook, 10000);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}

// The real quorvane --no-tray, run in this process through its entry, with
// a virtual joystick attached here and the X server checked from a separate
// client: held keys while the joystick holds them, releases on SIGTERM and
// on unplugging, the file untouched and the log as the Windows program
// writes it; the tray program's stand-in window closed while a key is held.
// Also the command lines and the places it refuses.
#include <SDL.h>
#include <X11/keysym.h>
#include <linux/uinput.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "app/device_changes.h"
#include "app/linux/entry.h"
#include "platform/linux/linux_parts.h"
#include "platform/linux/linux_platform.h"
#include "support/another_user.h"
#include "support/recording_uinput.h"
#include "support/program_model.h"
#include "support/temp_dir.h"
#include "support/layout_cases.h"
#include "program_run.h"
#include "support/x_driver.h"
#include "support/x_client.h"

namespace {

// What did not happen after these, for the program's own times, will not:
// the settling of a burst of joystick changes, and the longest the idle
// loop sleeps (twice, so that it has woken and looked at least once).
useconds_t SettleOfAJoystickChangeUs() { return (kDeviceChangeSettleMs + 100) * 1000; }
useconds_t TwoIdleWaitsUs() { return 2 * kLongestWaitMs * 1000; }

// Whether the process ignores `signal` (the SigIgn mask of /proc/PID/status).
bool SignalIgnored(pid_t pid, int signal) {
  const std::string status = ReadFileBytes("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("\nSigIgn:");
  if (at == std::string::npos) return false;
  const unsigned long long mask = std::strtoull(status.c_str() + at + 9, nullptr, 16);
  return (mask >> (signal - 1)) & 1u;
}

std::string ConfigFile() { return "version=11\r\nselected=0\r\n" + Section("Racing", 0, 'A'); }

class HeadlessProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(client.Ready(why)) << why;
    joystick = AttachVirtualPad();
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    ini = dir.path() / "pad.ini";
    log = dir.path() / "pad.ini.log";
    WriteFileBytes(ini, ConfigFile());
    WriteFileBytes(log, "");
  }
  void TearDown() override {
    DetachVirtualPads(joystick);
    uinputCalls = &realUinputCalls;
  }
  std::vector<std::string> Args() { return {"quorvane", "--no-tray", "--output=xtest", "--config", ini.string()}; }
  bool LogHas(const std::string& text) { return ReadFileBytes(log).find(text) != std::string::npos; }
  Lines StartLines(const std::string& file = ConfigFile()) {
    Lines start = {"vvvvvvvvvvvvvvvv Log Start(WM_CREATE) vvvvvvvvvvvvvvvv", "[WM_CREATE] RefreshMapperConfigs(false)"};
    Append(start, ReloadLines(file, false, 1));
    Append(start, {"[WM_CREATE] RefreshJoyDevices(false)", "[WM_CREATE] SetTimer(NULL, NULL, 1, Timer)",
                   "[WM_CREATE] End"});
    return start;
  }
  Lines StopLines(const Lines& releases) {
    Lines stop = {"[WM_DESTROY] Start", "[WM_DESTROY] KillTimer(NULL, timerId)"};
    Append(stop, releases);
    Append(stop, {"[WM_DESTROY] RefreshMapperConfigs(true)", "[RefreshMapperConfigs(bool)] Start",
                  "[RefreshMapperConfigs(bool)] <Release>", "[RefreshMapperConfigs(bool)] End with releaseOnly",
                  "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^"});
    return stop;
  }

  XClient client;
  TempDir dir;
  std::filesystem::path ini, log;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(HeadlessProgramTest, AHeldButtonHoldsItsKeyUntilSigtermReleasesIt) {
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_FALSE(run.Done()) << "the program stopped at once";
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "button 1 did not press a";
  // Not within the settling of a joystick change: the joystick SDL
  // reported at start is the one the table holds, so nothing is rebuilt.
  usleep(SettleOfAJoystickChangeUs());
  EXPECT_TRUE(client.KeyDown(XK_a));

  EXPECT_EQ(run.Terminate(), 0);
  EXPECT_FALSE(client.KeyDown(XK_a)) << "a stayed down after SIGTERM";
  EXPECT_EQ(ReadFileBytes(ini), ConfigFile());

  const std::string bytes = ReadFileBytes(log);
  EXPECT_EQ(bytes.substr(0, 2), "\r\n");  // each entry starts with its line break, as on Windows
  EXPECT_NE(bytes.back(), '\n');
  const Lines texts = LogTexts(bytes);
  LogReader reader(texts);
  ASSERT_TRUE(reader.Take(StartLines()));
  ASSERT_TRUE(reader.Take({"[0],DOWN B1  "}));
  ASSERT_TRUE(reader.Take(StopLines({"[0],  UP B1  "})));
  EXPECT_TRUE(reader.AtEnd()) << "entries after the end banner";
}

// Buttons 1 and 2 both type a, and so does button 1 of an always-valid
// configuration: the X server sees a go down once and up only when the last
// of them lets go, in either order.
TEST_F(HeadlessProgramTest, AKeyHeldByTwoButtonsAndTwoConfigurationsGoesUpWithTheLast) {
  std::string twoButtons = Section("Racing", 0, 'A');
  twoButtons.replace(twoButtons.find("B2  vk=0"), 8, "B2  vk=65");
  std::string always = Section("Always", 0, 'A');
  always.replace(always.find("alwaysValid=0"), 13, "alwaysValid=1");
  WriteFileBytes(ini, "version=11\r\nselected=0\r\n" + twoButtons + always);
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_FALSE(run.Done()) << "the program stopped at once";
  for (int first = 0; first < 2; ++first) {
    const int second = 1 - first;
    SDL_JoystickSetVirtualButton(joystick, 0, 1);
    SDL_JoystickSetVirtualButton(joystick, 1, 1);
    ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); }));
    SDL_JoystickSetVirtualButton(joystick, first, 0);
    // Ticks enough for an early release to reach the server.
    usleep(50 * 1000);
    EXPECT_TRUE(client.KeyDown(XK_a)) << "a went up while button " << second + 1 << " still holds it";
    SDL_JoystickSetVirtualButton(joystick, second, 0);
    EXPECT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_a); })) << "a stayed down after the last button";
  }
  EXPECT_EQ(run.Terminate(), 0);
  // Each input's edges are traced in both configurations (the empty row of
  // the always-valid one's button 2 too), two rounds.
  const std::string bytes = ReadFileBytes(log);
  const auto count = [&](const std::string& entry) {
    size_t n = 0;
    for (size_t at = bytes.find(entry); at != std::string::npos; at = bytes.find(entry, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(",DOWN B1  "), 4u);
  EXPECT_EQ(count(",  UP B1  "), 4u);
  EXPECT_EQ(count(",DOWN B2  "), 4u);
  EXPECT_EQ(count(",  UP B2  "), 4u);
}

TEST_F(HeadlessProgramTest, CtrlCAndAClosedTerminalStopItAsCleanly) {
  signal(SIGHUP, SIG_DFL);  // as a terminal starts it, whatever started the tests
  for (int signal : {SIGINT, SIGHUP}) {
    ProgramRun run(Args());
    ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
    SDL_JoystickSetVirtualButton(joystick, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); }));
    EXPECT_EQ(run.Terminate(signal), 0) << strsignal(signal);
    EXPECT_FALSE(client.KeyDown(XK_a)) << "a stayed down after " << strsignal(signal);
    SDL_JoystickSetVirtualButton(joystick, 0, 0);
    WriteFileBytes(log, "");
  }
}

TEST_F(HeadlessProgramTest, AJoystickPulledOutWhileHeldReleasesItsKeyAndRebuildsTheTableOnce) {
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); }));
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(0);
  EXPECT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_a); })) << "a stayed down after unplugging";
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_DEVICECHANGE]"); }));
  usleep(SettleOfAJoystickChangeUs());  // no second rebuild
  EXPECT_EQ(run.Terminate(), 0);

  const Lines texts = LogTexts(ReadFileBytes(log));
  LogReader reader(texts);
  ASSERT_TRUE(reader.Take(StartLines()));
  ASSERT_TRUE(reader.Take({"[0],DOWN B1  ", "[0],  UP B1  ", "[WM_DEVICECHANGE] RefreshJoyDevices()"}));
  ASSERT_TRUE(reader.Take(StopLines({})));
  EXPECT_TRUE(reader.AtEnd());
}

// Racing acts on the second of two pads, button 1 typing a and button 2 b.
// While button 1 holds a, a third pad is plugged in and then the first is
// pulled out: a stays down through both rebuilds (b typed after each shows
// that it has run) and goes up once, when button 1 lets go.
TEST_F(HeadlessProgramTest, AKeyHeldThroughOtherJoysticksComingAndGoingStaysDownUntilLetGo) {
  std::string racing = Section("Racing", 1, 'A');
  racing.replace(racing.find("B2  vk=0"), 8, "B2  vk=66");
  const std::string file = "version=11\r\nselected=0\r\n" + racing;
  WriteFileBytes(ini, file);
  SDL_Joystick* second = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0));
  ASSERT_NE(second, nullptr) << SDL_GetError();
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_FALSE(run.Done()) << "the program stopped at once";
  SDL_JoystickSetVirtualButton(second, 0, 1);
  ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "button 1 of the second pad did not press a";

  const auto rebuilds = [&] {
    const std::string bytes = ReadFileBytes(log);
    size_t n = 0;
    for (size_t at = bytes.find("[WM_DEVICECHANGE]"); at != std::string::npos; at = bytes.find("[WM_DEVICECHANGE]", at + 1)) ++n;
    return n;
  };
  const auto typeBAfterTheRebuild = [&](size_t rebuild) {
    ASSERT_TRUE(WaitUntil([&] { return rebuilds() == rebuild; })) << "rebuild " << rebuild << " never came";
    SDL_JoystickSetVirtualButton(second, 1, 1);
    ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_b); })) << "b after rebuild " << rebuild;
    EXPECT_TRUE(client.KeyDown(XK_a)) << "a went up at rebuild " << rebuild;
    SDL_JoystickSetVirtualButton(second, 1, 0);
    ASSERT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_b); }));
  };
  SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0);
  ASSERT_NO_FATAL_FAILURE(typeBAfterTheRebuild(1));
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(0);
  ASSERT_NO_FATAL_FAILURE(typeBAfterTheRebuild(2));
  SDL_JoystickSetVirtualButton(second, 0, 0);
  EXPECT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_a); })) << "a stayed down after button 1 let go";
  EXPECT_EQ(run.Terminate(), 0);
  SDL_JoystickClose(second);

  const Lines texts = LogTexts(ReadFileBytes(log));
  LogReader reader(texts);
  ASSERT_TRUE(reader.Take(StartLines(file)));
  ASSERT_TRUE(reader.Take({"[1],DOWN B1  ", "[WM_DEVICECHANGE] RefreshJoyDevices()", "[1],DOWN B2  ", "[1],  UP B2  ",
                           "[WM_DEVICECHANGE] RefreshJoyDevices()", "[1],DOWN B2  ", "[1],  UP B2  ", "[1],  UP B1  "}));
  ASSERT_TRUE(reader.Take(StopLines({})));
  EXPECT_TRUE(reader.AtEnd());
}

TEST_F(HeadlessProgramTest, JoysticksPluggedInWhileRunningWorkAfterOneRebuild) {
  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(0);
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  // Two devices one after the other, as a pad with two interfaces reports
  // itself: one rebuild once both are there. (The settling itself is timed
  // against a scripted clock in the coalescer's own tests; here the two
  // arrive well inside it, however loaded the machine is.)
  joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0));
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0);
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_DEVICECHANGE]"); }));
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "the new joystick does not work";
  usleep(SettleOfAJoystickChangeUs());  // no second rebuild
  EXPECT_EQ(run.Terminate(), 0);
  EXPECT_FALSE(client.KeyDown(XK_a));

  const Lines texts = LogTexts(ReadFileBytes(log));
  LogReader reader(texts);
  ASSERT_TRUE(reader.Take(StartLines()));
  ASSERT_TRUE(reader.Take({"[WM_DEVICECHANGE] RefreshJoyDevices()", "[0],DOWN B1  "}));
  ASSERT_TRUE(reader.Take(StopLines({"[0],  UP B1  "})));
  EXPECT_TRUE(reader.AtEnd());
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

int RefusedOpen() {
  errno = EACCES;
  return -1;
}
const UinputCalls refusedUinput = {RefusedOpen, nullptr, nullptr, nullptr};

int RunToEnd(std::vector<std::string> args, std::string& errors) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  testing::internal::CaptureStderr();
  int code = QuorvaneMain(static_cast<int>(args.size()), argv.data());
  errors = testing::internal::GetCapturedStderr();
  return code;
}

#ifdef QV_HAVE_TRAY_SHELL
// The tray program on a desktop without a tray: closing its stand-in window
// while a pad holds a key ends the program as Exit does, the key released
// once on the way.
TEST_F(HeadlessProgramTest, ClosingTheStandInWhileAKeyIsHeldReleasesItAndEndsTheProgram) {
  ProgramRun run({"quorvane", "--output=xtest", "--config", ini.string()});
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_FALSE(run.Done()) << "the program stopped at once";
  const unsigned long standIn = FindShownWindow("Quorvane");
  ASSERT_NE(standIn, 0u) << "no stand-in window without a tray";
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "button 1 did not press a";

  ASSERT_TRUE(RequestClose(standIn));
  WaitUntil([&] { return run.Done(); }, kWaitMs);
  ASSERT_TRUE(run.Done()) << "a close request on the stand-in did not end the program";
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_FALSE(client.KeyDown(XK_a)) << "a stayed down after the stand-in was closed";
  EXPECT_EQ(ReadFileBytes(ini), ConfigFile());
  const Lines texts = LogTexts(ReadFileBytes(log));
  LogReader reader(texts);
  ASSERT_TRUE(reader.Take(StartLines()));
  ASSERT_TRUE(reader.Take({"[0],DOWN B1  "}));
  ASSERT_TRUE(reader.Take(StopLines({"[0],  UP B1  "})));
  EXPECT_TRUE(reader.AtEnd()) << "entries after the end banner";
}
#endif

TEST_F(HeadlessProgramTest, WithoutAnyOutputTheProgramSaysWhyAndFails) {
  uinputCalls = &refusedUinput;
  std::string errors;
  {
    ScopedEnv noDisplay("DISPLAY", nullptr);
    std::vector<std::string> automatic = {"quorvane", "--no-tray", "--config", ini.string()};
    EXPECT_EQ(RunToEnd(automatic, errors), 1);
    EXPECT_EQ(errors, "quorvane: no output: /dev/uinput: Permission denied; XTest not usable: no X display "
                      "(DISPLAY is not set)\n");
    EXPECT_EQ(RunToEnd(Args(), errors), 1);
    EXPECT_EQ(errors, "quorvane: no output: XTest not usable: no X display (DISPLAY is not set)\n");
  }
  // uinput asked for and refused: XTest is not taken instead.
  std::vector<std::string> uinputOnly = {"quorvane", "--no-tray", "--output=uinput", "--config", ini.string()};
  EXPECT_EQ(RunToEnd(uinputOnly, errors), 1);
  EXPECT_EQ(errors, "quorvane: no output: /dev/uinput: Permission denied (see the README on uinput access)\n");
  EXPECT_EQ(ReadFileBytes(log), "");
  EXPECT_EQ(ReadFileBytes(ini), ConfigFile());
}

TEST_F(HeadlessProgramTest, WhereUinputOpensTheKeysGoToTheVirtualDevice) {
  ASSERT_TRUE(MakeUinputPipe());
  uinputCalls = &PipedUinput::calls;
  testing::internal::CaptureStderr();
  {
    ProgramRun run({"quorvane", "--no-tray", "--config", ini.string()});
    ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
    SDL_JoystickSetVirtualButton(joystick, 0, 1);
    ASSERT_TRUE(WaitUntil([&] { return LogHas("[0],DOWN B1  "); }));
    EXPECT_EQ(run.Terminate(), 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "quorvane: output: uinput (a virtual keyboard and mouse); XTest not needed\n");
  // The program closed its end; what it wrote is the key's press and release.
  EXPECT_EQ(ReadKeyEvents(), (KeyEvents{{KEY_A, 1}, {KEY_A, 0}}));
  CloseUinputPipe();
  EXPECT_FALSE(client.KeyDown(XK_a));  // nothing went through XTest
}

// The layout chosen while the program runs, on both outputs: buttons
// mapped to a, q, y, z and m type those letters through the keys that carry
// them in each layout (XTest checked by keysym from another client, uinput
// by the evdev codes written), while a digit and a function key keep theirs.
TEST_F(HeadlessProgramTest, LayoutsChosenWhileItRunsAreFollowedOnBothOutputs) {
  const auto& keys = layoutButtonKeys;
  constexpr int kButtons = kLayoutButtons;
  // What they type unshifted: on a French keyboard the key of "1" types "&".
  const KeySym keysyms[] = {XK_a, XK_q, XK_y, XK_z, XK_m, NoSymbol, XK_F5};
  std::string section = Section("Racing", 0, keys[0]);
  for (int b = 1; b < kButtons; ++b) {
    const std::string slot = "B" + std::to_string(b + 1) + "  vk=";
    section.replace(section.find(slot + "0"), slot.size() + 1, slot + std::to_string(keys[b]));
  }
  WriteFileBytes(ini, "version=11\r\nselected=0\r\n" + section);
  DetachVirtualPads(joystick);
  struct UsLayoutAfterwards {
    ~UsLayoutAfterwards() { EXPECT_EQ(std::system("setxkbmap -layout us"), 0); }
  } usAfterwards;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, kButtons, 0));
  ASSERT_NE(joystick, nullptr) << SDL_GetError();

  for (bool uinput : {false, true}) {
    SCOPED_TRACE(uinput ? "uinput" : "XTest");
    ASSERT_EQ(std::system("setxkbmap -layout us"), 0);
    client.TakeEventsSettled();
    std::vector<std::string> args = Args();
    if (uinput) {
      ASSERT_TRUE(MakeUinputPipe());
      uinputCalls = &PipedUinput::calls;
      args = {"quorvane", "--no-tray", "--config", ini.string()};
    }
    WriteFileBytes(log, "");
    ProgramRun run(args);
    ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
    ASSERT_FALSE(run.Done());
    // The code of the key a click of `button` pressed and released, or 0.
    auto typed = [&](int button, KeySym& keysym) -> unsigned int {
      keysym = NoSymbol;
      if (!uinput) {
        SDL_JoystickSetVirtualButton(joystick, button, 1);
        std::vector<ReceivedEvent> events = client.TakeEvents(1);
        SDL_JoystickSetVirtualButton(joystick, button, 0);
        for (const ReceivedEvent& e : client.TakeEvents(1)) events.push_back(e);
        if (events.size() != 2 || events[0].type != KeyPress || events[1].type != KeyRelease ||
            events[0].detail != events[1].detail) {
          return 0;
        }
        keysym = events[0].keysym;
        return events[0].detail - 8;
      }
      KeyEvents events;
      SDL_JoystickSetVirtualButton(joystick, button, 1);
      WaitUntil([&] {
        for (const auto& e : ReadKeyEvents()) events.push_back(e);
        return !events.empty();
      });
      SDL_JoystickSetVirtualButton(joystick, button, 0);
      WaitUntil([&] {
        for (const auto& e : ReadKeyEvents()) events.push_back(e);
        return events.size() >= 2;
      });
      if (events.size() != 2 || events[0].first != events[1].first || events[0].second != 1 ||
          events[1].second != 0) {
        return 0;
      }
      return events[0].first;
    };
    // From the US layout it starts with to each, and back to US.
    for (int l = -1; l < kLayoutCases; ++l) {
      const LayoutCase& layout = layoutCases[l < 0 ? kLayoutCases - 1 : l];
      SCOPED_TRACE(layout.layout);
      KeySym keysym;
      if (l >= 0) {
        ASSERT_EQ(std::system(("setxkbmap -layout " + std::string(layout.layout)).c_str()), 0);
        // Until the program has read the new key map, a letter may still go
        // to the key of the layout before: a letter that moved tells when.
        const LayoutCase& before = layoutCases[l == 0 ? kLayoutCases - 1 : l - 1];
        int probe = 0;
        while (probe + 1 < kButtons && layout.codes[probe] == before.codes[probe]) ++probe;
        bool followed = false;
        for (int attempt = 0; attempt < 50 && !followed; ++attempt) followed = typed(probe, keysym) == layout.codes[probe];
        ASSERT_TRUE(followed) << "the program did not follow the layout";
      }
      for (int b = 0; b < kButtons; ++b) {
        SCOPED_TRACE("button " + std::to_string(b + 1));
        EXPECT_EQ(typed(b, keysym), layout.codes[b]);
        if (!uinput && keysyms[b] != NoSymbol) {
          EXPECT_EQ(keysym, keysyms[b]);
        }
      }
    }
    EXPECT_EQ(run.Terminate(), 0);
    if (uinput) {
      EXPECT_EQ(ReadKeyEvents(), KeyEvents{}) << "keys went out at the stop";
      CloseUinputPipe();
    }
    for (KeySym held : {XK_a, XK_q, XK_y, XK_z, XK_m, XK_1, XK_F5}) EXPECT_FALSE(client.KeyDown(held));
  }
}

// While no pad is plugged in the program does not tick; a layout chosen
// then is in force for the first key of the pad plugged in afterwards.
TEST_F(HeadlessProgramTest, ALayoutChosenWhileItIdlesIsInForceForTheFirstKey) {
  WriteFileBytes(ini, "version=11\r\nselected=0\r\n" + Section("Racing", 0, 'Y'));
  DetachVirtualPads(joystick);
  joystick = nullptr;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  struct UsLayoutAfterwards {
    ~UsLayoutAfterwards() { EXPECT_EQ(std::system("setxkbmap -layout us"), 0); }
  } usAfterwards;
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_EQ(std::system("setxkbmap -layout de"), 0);
  usleep(TwoIdleWaitsUs());  // the idle program wakes while the layout is new
  joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0));
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_DEVICECHANGE]"); }));
  client.TakeEventsSettled();
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  std::vector<ReceivedEvent> events = client.TakeEvents(1);
  SDL_JoystickSetVirtualButton(joystick, 0, 0);
  ASSERT_FALSE(events.empty()) << "the pad plugged in typed nothing";
  EXPECT_EQ(events[0].type, KeyPress);
  EXPECT_EQ(events[0].keysym, static_cast<KeySym>(XK_y));
  EXPECT_EQ(events[0].detail, KEY_Z + 8u) << "the first key went to the key of the layout before";
  EXPECT_EQ(run.Terminate(), 0);
  EXPECT_FALSE(client.KeyDown(XK_y));
}

TEST_F(HeadlessProgramTest, OnWaylandTheFallbackToXTestSaysWhichWindowsTheKeysReach) {
  uinputCalls = &refusedUinput;
  const std::string display = std::getenv("DISPLAY");
  const std::string xtest = "output: XTest on the X display " + display + " (uinput not used: /dev/uinput: Permission denied)";
  const struct {
    const char* wayland;
    std::string said;
  } cases[] = {
      {"wayland-0", xtest + "; in this Wayland session keys reach only X11 (Xwayland) windows: for all windows, let "
                            "uinput be used (see \"When /dev/uinput is refused\" in the README)"},
      {nullptr, xtest},
      {"", xtest},
  };
  for (const auto& c : cases) {
    ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
    LinuxPlatformOptions options;
    options.configPath = ini.string();
    std::string message;
    ASSERT_TRUE(StartLinuxPlatform(options, message)) << message;
    EXPECT_EQ(message, c.said);
    StopLinuxPlatform();
  }
}

TEST_F(HeadlessProgramTest, PadsKeepTheirNumbersAndTheirConfigurationsWhenAnotherIsPulledOut) {
  // The active configuration is for the second pad, an always valid one for the first.
  std::string always = Section("First", 0, 'B');
  always.replace(always.find("alwaysValid=0"), 13, "alwaysValid=1");
  WriteFileBytes(ini, "version=11\r\nselected=0\r\n" + Section("Second", 1, 'A') + always);
  SDL_Joystick* second = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0));
  ASSERT_NE(second, nullptr) << SDL_GetError();
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_FALSE(run.Done());

  SDL_JoystickClose(joystick);
  joystick = nullptr;
  SDL_JoystickDetachVirtual(0);
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_DEVICECHANGE]"); }));
  SDL_JoystickSetVirtualButton(second, 0, 1);
  EXPECT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "the second pad lost its configuration";
  EXPECT_FALSE(client.KeyDown(XK_b));
  SDL_JoystickSetVirtualButton(second, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_a); }));

  // The first one plugged back in is pad 0 again.
  WriteFileBytes(log, "");
  joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0));
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_DEVICECHANGE]"); }));
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  EXPECT_TRUE(WaitUntil([&] { return client.KeyDown(XK_b); })) << "the first pad did not get its number back";
  EXPECT_FALSE(client.KeyDown(XK_a));
  EXPECT_EQ(run.Terminate(), 0);
  EXPECT_FALSE(client.KeyDown(XK_b));
  SDL_JoystickClose(second);
}

TEST_F(HeadlessProgramTest, StartedWithNohupItSurvivesSighup) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execlp("nohup", "nohup", QV_PROGRAM, "--no-tray", "--output=xtest", "--config", ini.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || waitpid(pid, &status, WNOHANG) != 0; }));
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended at start";
  // nohup leaves SIGHUP ignored; a program that kept it so cannot be ended by it.
  EXPECT_TRUE(SignalIgnored(pid, SIGHUP)) << "the program took SIGHUP back from nohup";
  kill(pid, SIGHUP);
  kill(pid, SIGTERM);
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(LogTexts(ReadFileBytes(log)).back(), "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^");
}

TEST_F(HeadlessProgramTest, WrongCommandLinesAreRefused) {
  std::string errors;
  EXPECT_EQ(RunToEnd({"quorvane", "--no-tray", "--output=wayland"}, errors), 2);
  EXPECT_NE(errors.find("unknown option: --output=wayland"), std::string::npos) << errors;
  EXPECT_EQ(RunToEnd({"quorvane", "--no-tray", "--config"}, errors), 2);
  EXPECT_NE(errors.find("--config needs a file"), std::string::npos) << errors;
#ifndef QV_HAVE_TRAY_SHELL
  EXPECT_EQ(RunToEnd({"quorvane", "--config", ini.string()}, errors), 2);
  EXPECT_EQ(errors, "quorvane: this build has no tray icon; run it with --no-tray\n");
#endif
  EXPECT_EQ(ReadFileBytes(log), "");
}

TEST_F(HeadlessProgramTest, AConfigurationFolderThatCannotBeReadStopsTheProgram) {
  WriteFileBytes(dir.path() / "not-a-folder", "x");
  std::string errors;
  const std::string file = (dir.path() / "not-a-folder" / "quorvane.ini").string();
  EXPECT_EQ(RunToEnd({"quorvane", "--no-tray", "--output=xtest", "--config", file}, errors), 1);
  EXPECT_NE(errors.find("the configuration file " + file + " cannot be reached: Not a directory"), std::string::npos)
      << errors;
  EXPECT_EQ(ReadFileBytes(dir.path() / "not-a-folder"), "x");
}

TEST_F(HeadlessProgramTest, AMissingConfigurationFolderRunsWithNothingAndCreatesNothing) {
  const std::filesystem::path config = dir.path() / "config";
  const std::filesystem::path state = dir.path() / "state";
  std::filesystem::create_directories(state / "quorvane");
  WriteFileBytes(state / "quorvane" / "quorvane.log", "");
  ScopedEnv configHome("XDG_CONFIG_HOME", config.c_str());
  ScopedEnv stateHome("XDG_STATE_HOME", state.c_str());
  testing::internal::CaptureStderr();
  ProgramRun run({"quorvane", "--no-tray", "--output=xtest"});
  const std::filesystem::path programLog = state / "quorvane" / "quorvane.log";
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(programLog).find("[WM_CREATE] End") != std::string::npos; }));
  SDL_JoystickSetVirtualButton(joystick, 0, 1);  // no configuration: no key
  usleep(TwoIdleWaitsUs());
  EXPECT_EQ(run.Terminate(), 0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("no configuration file yet: " + (config / "quorvane" / "quorvane.ini").string()),
            std::string::npos)
      << errors;
  EXPECT_FALSE(client.KeyDown(XK_a));
  EXPECT_FALSE(std::filesystem::exists(config));
  const Lines texts = LogTexts(ReadFileBytes(programLog));
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.front(), "vvvvvvvvvvvvvvvv Log Start(WM_CREATE) vvvvvvvvvvvvvvvv");
  EXPECT_EQ(texts.back(), "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^");
}

// A private X server, ended by the test.
class PrivateXServer {
 public:
  PrivateXServer() {
    int ends[2];
    if (pipe(ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      const std::string fd = std::to_string(ends[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24", nullptr);
      _exit(127);
    }
    close(ends[1]);
    // Written once the server accepts clients: the number, then a line end
    // in a write of its own. The server ends when it cannot write that one,
    // so the pipe stays open until the line end (or the server's end).
    std::string number;
    char c = 0;
    for (ssize_t n; (n = read(ends[0], &c, 1)) != 0 && c != '\n';) {
      if (n > 0) number += c;
      else if (errno != EINTR) break;
    }
    close(ends[0]);
    if (c == '\n' && !number.empty()) display_ = ":" + number;
  }
  ~PrivateXServer() { End(); }
  const std::string& Display() const { return display_; }
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

void ExpectAStopWhenTheDisplayGoes(bool tray) {
  PrivateXServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  TempDir dir;
  const std::filesystem::path ini = dir.path() / "pad.ini", log = dir.path() / "pad.ini.log";
  const std::filesystem::path errors = dir.path() / "stderr";
  WriteFileBytes(ini, ConfigFile());
  WriteFileBytes(log, "");
  ASSERT_TRUE(MakeUinputPipe());
  // The program in a process of its own, since the lost display ends it:
  // uinput output, the private display for the keyboard snapshot.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    FILE* redirected = std::freopen(errors.c_str(), "w", stderr);
    if (redirected == nullptr || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) _exit(3);
    setvbuf(stderr, nullptr, _IONBF, 0);  // what it says is there while it runs
    SDL_Joystick* pad = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, 4, 0));
    uinputCalls = &PipedUinput::calls;
    std::thread program([&] {
      std::string config = ini.string();
      std::vector<std::string> args = {"quorvane", "--config", config};
      if (!tray) args.insert(args.begin() + 1, "--no-tray");
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(&a[0]);
      QuorvaneMain(static_cast<int>(args.size()), argv.data());
      _exit(4);  // the program ended by itself
    });
    WaitUntil([&] { return ReadFileBytes(log).find("[WM_CREATE] End") != std::string::npos; });
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    for (;;) pause();
  }
  // A program that does not end is killed whatever the test found, so
  // that no process outlives the test (and holds its output open).
  struct KillUnlessReaped {
    pid_t pid;
    bool reaped = false;
    ~KillUnlessReaped() {
      if (!reaped) Kill(pid);
    }
  } child{pid};
  close(PipedUinput::ends[1]);
  PipedUinput::ends[1] = -1;
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(log).find("[0],DOWN B1  ") != std::string::npos; }))
      << "button 1 pressed nothing within 20 s; the program said: " << ReadFileBytes(errors);
  server.End();
  int status = 0;
  child.reaped = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  ASSERT_TRUE(child.reaped) << "the program did not end within 20 s of the display; it said: " << ReadFileBytes(errors);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string said = ReadFileBytes(errors);
  const std::string lost = "quorvane: the connection to the X display " + server.Display() + " was lost; stopped\n";
  EXPECT_TRUE(said.size() >= lost.size() && said.compare(said.size() - lost.size(), lost.size(), lost) == 0) << said;
  EXPECT_EQ(ReadKeyEvents(), (KeyEvents{{KEY_A, 1}, {KEY_A, 0}}));
  CloseUinputPipe();
  const Lines texts = LogTexts(ReadFileBytes(log));
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "[RefreshMapperConfigs(bool)] End with releaseOnly");
  EXPECT_EQ(texts.back(), "^^^^^^^^^^^^^^^^ Log End(WM_DESTROY) ^^^^^^^^^^^^^^^^");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "[0],  UP B1  "), texts.end());
}


// The headless program and the tray program, whose toolkit has a
// connection of its own to the same server.
TEST(XDisplayLost, TheKeysAreReleasedAndTheTraceEndedBeforeTheProgramEndsWithAMessage) {
#ifdef QV_HAVE_TRAY_SHELL
  for (bool tray : {false, true}) {
#else
  for (bool tray : {false}) {
#endif
    SCOPED_TRACE(tray ? "tray program" : "--no-tray");
    ExpectAStopWhenTheDisplayGoes(tray);
  }
}

}  // namespace

namespace {

// --toggle-pause from another start pauses the running program: the key a
// button holds goes up once, and nothing is typed while paused; the next
// --toggle-pause resumes it, and the button still held types nothing until
// it is pressed again. With no program on the file the command says so.
TEST_F(HeadlessProgramTest, TogglePauseFromASecondStartPausesAndResumes) {
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_FALSE(run.Done());
  const std::string errorsFile = (dir.path() / "second.txt").string();
  auto command = [&](const std::string& file) {
    return std::system((std::string(QV_PROGRAM) + " --toggle-pause --config '" + file + "' 2>'" + errorsFile + "'")
                           .c_str());
  };
  // Stays so for a while: a key that was to go down has had the time.
  auto staysUp = [&] {
    for (int i = 0; i < 30; ++i) {
      if (client.KeyDown(XK_a)) return false;
      usleep(10 * 1000);
    }
    return true;
  };
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "button 1 did not press a";

  EXPECT_EQ(command(ini.string()), 0) << ReadFileBytes(errorsFile);
  EXPECT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_a); })) << "a stayed down at the pause";
  SDL_JoystickSetVirtualButton(joystick, 0, 0);
  usleep(50 * 1000);
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  EXPECT_TRUE(staysUp()) << "a paused program typed";

  EXPECT_EQ(command(ini.string()), 0) << ReadFileBytes(errorsFile);
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[Pause] The mapping runs again"); }));
  EXPECT_TRUE(staysUp()) << "a button held through the resume typed";
  SDL_JoystickSetVirtualButton(joystick, 0, 0);
  usleep(50 * 1000);
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  EXPECT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "pressed again after the resume, a did not go down";
  SDL_JoystickSetVirtualButton(joystick, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_a); }));
  EXPECT_EQ(run.Terminate(), 0);

  // The log: one press, its one release at the pause, nothing while
  // paused, and after the resume only the new press and its release.
  const Lines texts = LogTexts(ReadFileBytes(log));
  LogReader reader(texts);
  ASSERT_TRUE(reader.Take(StartLines()));
  ASSERT_TRUE(reader.Take({"[0],DOWN B1  ", "[Pause] The mapping is paused", "[0],  UP B1  ",
                           "[Pause] The mapping runs again", "[0],DOWN B1  ", "[0],  UP B1  "}));
  ASSERT_TRUE(reader.Take(StopLines({})));
  EXPECT_TRUE(reader.AtEnd()) << "entries after the end banner";
  EXPECT_EQ(ReadFileBytes(ini), ConfigFile()) << "the pause was saved";

  EXPECT_EQ(command((dir.path() / "other.ini").string()), 256);  // exit code 1
  EXPECT_NE(ReadFileBytes(errorsFile).find("Quorvane is not running with " + (dir.path() / "other.ini").string()),
            std::string::npos)
      << ReadFileBytes(errorsFile);
}

// One program per file: a second start on it says so and exits 0, leaving
// the first one running; a path the program cannot hold is refused.
TEST_F(HeadlessProgramTest, ASecondStartOnTheSameFileExitsAndThePathMustFit) {
  ProgramRun run(Args());
  ASSERT_TRUE(WaitUntil([&] { return LogHas("[WM_CREATE] End") || run.Done(); }));
  ASSERT_FALSE(run.Done());
  // Another process, and another name of the same file.
  const std::string other = (dir.path() / "." / "pad.ini").string();
  const std::string errorsFile = (dir.path() / "second.txt").string();
  const std::string command = std::string(QV_PROGRAM) + " --no-tray --output=xtest --config '" + other +
                              "' 2>'" + errorsFile + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string errors = ReadFileBytes(errorsFile);
  EXPECT_NE(errors.find("Quorvane is already running with " + other + "\n"), std::string::npos) << errors;
  EXPECT_FALSE(run.Done());
  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  ASSERT_TRUE(WaitUntil([&] { return client.KeyDown(XK_a); })) << "the first program stopped working";
  SDL_JoystickSetVirtualButton(joystick, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !client.KeyDown(XK_a); }));
  EXPECT_EQ(run.Terminate(), 0);
  EXPECT_EQ(ReadFileBytes(ini), ConfigFile());

  const std::string deep = (dir.path() / std::string(250, 'd') / "pad.ini").string();
  EXPECT_EQ(RunToEnd({"quorvane", "--no-tray", "--output=xtest", "--config", deep}, errors), 1);
  EXPECT_NE(errors.find("the configuration file's path is longer than 260 characters: " + deep), std::string::npos)
      << errors;
}

}  // namespace

namespace {

// The program as another user than root, who ignores file modes: each case
// gets a folder of that user, the file in the state the case needs, and the
// program's standard error. The program is stopped with SIGTERM once it
// started.
class UnprivilegedProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(client.Ready(why)) << why;
    if (geteuid() != 0 && std::system("setpriv --reuid=nobody true 2>/dev/null") != 0) {
      GTEST_SKIP() << "cannot run a program as the user nobody here";
    }
    folder = dir.path() / "home";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    ini = folder / "q.ini";
    copy = CopyProgramForAnotherUser(QV_PROGRAM, dir.path());
  }
  static void Own(const std::filesystem::path& path, bool byNobody) {
    ASSERT_EQ(chown(path.c_str(), byNobody ? 65534 : 0, byNobody ? 65534 : 0), 0) << path;
  }
  // Runs the program on `ini` until its start is over, then stops it;
  // returns its standard error.
  std::string RunOnce() {
    const std::string errors = (dir.path() / "stderr.txt").string();
    WriteFileBytes(errors, "");  // not the last run's lines
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      std::vector<std::string> args = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env",
                                       "HOME=" + folder.string(), "XDG_RUNTIME_DIR=" + folder.string()};
      args.insert(args.end(), copy.environ.begin(), copy.environ.end());
      args.insert(args.end(), {copy.program, "--no-tray", "--output=xtest", "--config", ini.string()});
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execvp("setpriv", argv.data());
      _exit(127);
    }
    // The output line comes once the stop signals are watched; a stop is
    // taken between the loop's steps, so the start and its notices are
    // over before the program ends.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileBytes(errors).find("output: XTest") != std::string::npos; }))
        << "the program never said its output\n" << ReadFileBytes(errors);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFileBytes(errors);
    return ReadFileBytes(errors);
  }

  XClient client;
  TempDir dir;
  std::filesystem::path folder, ini;
  ProgramCopy copy;
};

TEST_F(UnprivilegedProgramTest, FilesItCannotWriteOrReadAreLeftAsTheyWereAndTold) {
  // Not in the order a save writes it: the start's save would rewrite it.
  const std::string bytes = "selected=-1\r\nversion=11\r\n";
  const std::string path = ini.string();
  const std::string cannotSave = "Quorvane could not save the configurations to " + path + ": ";
  const struct {
    const char* what;
    bool folderMine, fileMine;
    unsigned mode;
    std::string told;
  } cases[] = {
      {"a read-only file", true, true, 0444, cannotSave + "access is denied."},
      {"a folder that takes no new file", false, true, 0644, cannotSave + "access is denied."},
      {"a file the user cannot read", false, false, 0600,
       "Quorvane could not read the configurations from " + path +
           ": access is denied. It runs without them and does not write over the file until it can be read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(ini, bytes);
    ::chmod(ini.c_str(), c.mode);
    Own(ini, c.fileMine);
    Own(folder, c.folderMine);
    ::chmod(folder.c_str(), 0755);
    const std::string errors = RunOnce();
    EXPECT_NE(errors.find("quorvane: " + c.told + "\n"), std::string::npos) << errors;
    EXPECT_EQ(ReadFileBytes(ini), bytes);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

TEST_F(UnprivilegedProgramTest, FilesNotReadWholeAreNotRewrittenAtStart) {
  Own(folder, true);
  const std::string path = ini.string();
  for (const std::string& bytes : {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10),
                                   std::string("\xFF\xFEv\0e\0r\0s\0i\0o\0n\0=\0" "1\0" "1\0\r\0\n\0", 26),
                                   // a name too long for the record
                                   "version=11\r\nselected=0\r\n" + Section(std::string(330, 'n'), 0, 65)}) {
    WriteFileBytes(ini, bytes);
    Own(ini, true);
    const std::string errors = RunOnce();
    EXPECT_NE(errors.find("quorvane: Quorvane could not read all of " + path +
                          ". The file stays as it is; at the first save its present content is kept as " + path +
                          ".bak.\n"),
              std::string::npos)
        << errors;
    EXPECT_EQ(ReadFileBytes(ini), bytes);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
  }
}

}  // namespace

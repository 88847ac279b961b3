// Keys on the keyboard layouts people use, under an X server whose layout
// setxkbmap changes while the platform runs: the letters follow the layout
// on both outputs, the other keys keep their codes, a key goes up as it went
// down, and the spare key codes of F13 to F24 never take a key of the layout.
#include <SDL.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/shell_state.h"
#include "config/mapper_config.h"
#include "engine/joy_devices.h"
#include "engine/poll_timer.h"
#include "engine/press_record.h"
#include "platform/fake/fake_system.h"
#include "platform/linux/linux_parts.h"
#include "recording_uinput.h"
#include "x_client.h"

namespace {

// The key-table codes the pad's buttons 1 to 7 are mapped to.
const uint8_t buttonKeys[] = {'A', 'Q', 'Y', 'Z', 'M', '1', 116 /* F5 */};
constexpr int kButtons = sizeof buttonKeys;

const struct {
  const char* layout;
  uint16_t codes[kButtons];  // the evdev code of the key that types each in the layout
} layouts[] = {
    {"fr", {KEY_Q, KEY_A, KEY_Y, KEY_W, KEY_SEMICOLON, KEY_1, KEY_F5}},
    {"de", {KEY_A, KEY_Q, KEY_Z, KEY_Y, KEY_M, KEY_1, KEY_F5}},
    {"us", {KEY_A, KEY_Q, KEY_Y, KEY_Z, KEY_M, KEY_1, KEY_F5}},
};

bool SetLayout(const char* layout) {
  const std::string command = std::string("setxkbmap -layout ") + layout;
  return std::system(command.c_str()) == 0;
}

class KeyboardLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(client.Ready(why)) << why;
    ASSERT_TRUE(SetLayout("us")) << "setxkbmap failed";
    LockKeyboardGroup(0);  // the server keeps a locked group across layouts
    ASSERT_TRUE(OpenXDisplay(why)) << why;
    ASSERT_TRUE(XTestAvailable(why)) << why;
    SetXTestOutput(true);
    ASSERT_TRUE(StartSdlJoysticks(why)) << why;
    UseFakeSystem();
    ResetLog();
    ResetShellState();
    ResetMapperConfigs();
    joystickOps = SdlJoystickOps();
    inputOps = LinuxInputOps(false);
    joystick = SDL_JoystickOpen(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, 2, kButtons, 0));
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    MapperConfig config = NewMapperConfig(u"keys");
    config.joypadId = 0;
    for (int b = 0; b < kButtons; ++b) config.normalPlane[8 + b].vk = buttonKeys[b];
    mapperConfigList.push_back(config);
    mapperConfigListIndex = 0;
    RefreshJoyDevices();
    client.TakeEventsSettled();
  }
  void TearDown() override {
    ReleaseHeldKeys();
    ResetMapperConfigs();
    ResetJoyDevices();
    if (joystick != nullptr) SDL_JoystickClose(joystick);
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    StopSdlJoysticks();
    CloseUinput();
    CloseUinputPipe();
    SetLayout("us");
    LockKeyboardGroup(0);
    CloseXDisplay();
  }
  // Changes the layout and waits until the platform has seen the change.
  void SwitchTo(const char* layout) {
    ASSERT_TRUE(SetLayout(layout)) << "setxkbmap " << layout;
    ASSERT_TRUE(WaitUntil([] { return PumpXEvents(); })) << "no key map change seen for " << layout;
    client.TakeEventsSettled();
  }
  void Tick() {
    UpdateSdlJoysticks();
    Timer(nullptr, 0, 0, 0);
  }
  void Click(int button) {
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    Tick();
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    Tick();
  }

  XClient client;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(KeyboardLayoutTest, LettersFollowTheLayoutOnBothOutputsAndTheOtherKeysKeepTheirCodes) {
  ASSERT_TRUE(MakeUinputPipe());
  std::string why;
  ASSERT_TRUE(OpenUinput(&PipedUinput::calls, why)) << why;
  for (const auto& layout : layouts) {
    SwitchTo(layout.layout);
    for (int b = 0; b < kButtons; ++b) {
      SCOPED_TRACE(std::string(layout.layout) + ", key code " + std::to_string(buttonKeys[b]));
      // XTest: the key the letter is on, seen from another client.
      inputOps = LinuxInputOps(false);
      Click(b);
      std::vector<ReceivedEvent> events = client.TakeEvents(2);
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[0].type, KeyPress);
      EXPECT_EQ(events[1].type, KeyRelease);
      EXPECT_EQ(events[0].detail, layout.codes[b] + 8u);
      EXPECT_EQ(events[1].detail, layout.codes[b] + 8u);
      if (buttonKeys[b] >= 'A' && buttonKeys[b] <= 'Z') {
        EXPECT_EQ(events[0].keysym, static_cast<KeySym>(buttonKeys[b] - 'A' + XK_a));
      }
      // uinput: the evdev code of that key.
      inputOps = LinuxInputOps(true);
      Click(b);
      const std::vector<input_event> keys = ReadKeyEvents();
      ASSERT_EQ(keys.size(), 2u);
      EXPECT_EQ(keys[0].code, layout.codes[b]);
      EXPECT_EQ(keys[0].value, 1);
      EXPECT_EQ(keys[1].code, layout.codes[b]);
      EXPECT_EQ(keys[1].value, 0);
    }
  }
}

TEST_F(KeyboardLayoutTest, AKeyHeldAcrossALayoutChangeGoesUpAsItWentDown) {
  ASSERT_TRUE(MakeUinputPipe());
  std::string why;
  ASSERT_TRUE(OpenUinput(&PipedUinput::calls, why)) << why;
  for (bool uinput : {false, true}) {
    SCOPED_TRACE(uinput ? "uinput" : "XTest");
    SwitchTo("us");
    inputOps = LinuxInputOps(uinput);
    SDL_JoystickSetVirtualButton(joystick, 0, 1);  // "A"
    Tick();
    std::vector<ReceivedEvent> events = client.TakeEvents(uinput ? 0 : 1);
    SwitchTo("fr");
    SDL_JoystickSetVirtualButton(joystick, 0, 0);
    Tick();
    Click(0);  // now on the key of "a" in the French layout
    if (uinput) {
      const std::vector<input_event> keys = ReadKeyEvents();
      ASSERT_EQ(keys.size(), 4u);
      const uint16_t codes[] = {KEY_A, KEY_A, KEY_Q, KEY_Q};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(keys[i].code, codes[i]) << i;
    } else {
      for (const ReceivedEvent& e : client.TakeEvents(3)) events.push_back(e);
      ASSERT_EQ(events.size(), 4u);
      const unsigned int codes[] = {KEY_A + 8, KEY_A + 8, KEY_Q + 8, KEY_Q + 8};
      for (int i = 0; i < 4; ++i) EXPECT_EQ(events[i].detail, codes[i]) << i;
      EXPECT_FALSE(client.KeyDown(XK_q)) << "the key of the US \"a\" stayed down";
    }
  }
}

TEST_F(KeyboardLayoutTest, ASwitchOfKeyboardGroupMovesTheLetters) {
  SwitchTo("us,fr");
  inputOps = LinuxInputOps(false);
  Click(0);  // "A" in the US group
  LockKeyboardGroup(1);  // as a layout switch key does
  ASSERT_TRUE(WaitUntil([] { return PumpXEvents(); }));
  Click(0);  // in the French group
  std::vector<ReceivedEvent> events = client.TakeEvents(4);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].detail, KEY_A + 8u);
  EXPECT_EQ(events[2].detail, KEY_Q + 8u);
}

TEST_F(KeyboardLayoutTest, F13ToF24TakeTheHighestCodesWithoutAnySymbolInEveryLayout) {
  // Japanese keyboards have keys of their own at codes 97 and 132 ("ro",
  // "yen"), which carry nothing in the US layout.
  for (const char* layout : {"jp", "de", "us"}) {
    SCOPED_TRACE(layout);
    ASSERT_TRUE(SetLayout(layout));
    const std::vector<bool> before = KeycodesCarryingSymbols();  // before the platform rebinds
    ASSERT_TRUE(WaitUntil([] { return PumpXEvents(); }));
    client.TakeEventsSettled();
    std::vector<unsigned int> free;
    for (int code = 255; code >= 8 && free.size() < 12; --code) {
      if (!before[code]) free.push_back(static_cast<unsigned int>(code));
    }
    ASSERT_EQ(free.size(), 12u);
    for (int f = 0; f < 12; ++f) {
      inputOps->KeyEvent(static_cast<uint8_t>(124 + f), 0, 0);
      inputOps->KeyEvent(static_cast<uint8_t>(124 + f), 0, kKeyEventKeyUp);
      std::vector<ReceivedEvent> events = client.TakeEvents(2);
      ASSERT_EQ(events.size(), 2u) << "F" << 13 + f;
      EXPECT_EQ(events[0].keysym, static_cast<KeySym>(XK_F13 + f));
      EXPECT_FALSE(before[events[0].detail]) << "F" << 13 + f << " took key code " << events[0].detail;
      EXPECT_EQ(events[0].detail, free[f]) << "F" << 13 + f;
    }
  }
}

}  // namespace

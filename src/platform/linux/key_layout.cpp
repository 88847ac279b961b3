// The keys that type the letters. On Windows a letter's code names the key
// that types that letter in the layout in use (VK_A is the key of "a" on a
// French keyboard too), while the other codes name positions; so here the
// letters' evdev codes follow the layout and every other row keeps its own.
// The layout comes from the X display's key map (x_display.cpp), or, with no
// X display, from the system's layout compiled by libxkbcommon; a letter no
// key carries (a Cyrillic layout) keeps the US table's code, as Windows does.
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/linux_parts.h"

namespace {

uint16_t letterCodes[kLetterCount];  // 0: the key table's own code

int LetterOf(uint32_t keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<int>(keysym - 'a');
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<int>(keysym - 'A');
  return -1;
}

// The value of `name=...` on a line of a shell-style assignment file, quotes
// taken off.
bool AssignedValue(const char* line, const char* name, std::string& value) {
  while (*line == ' ' || *line == '\t') ++line;
  const size_t length = std::strlen(name);
  if (std::strncmp(line, name, length) != 0 || line[length] != '=') return false;
  value.clear();
  for (const char* p = line + length + 1; *p != 0 && *p != '\n' && *p != '\r'; ++p) {
    if (*p != '"' && *p != '\'') value += *p;
  }
  return true;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

const char* systemKeyboardFile = "/etc/default/keyboard";

void NoteLetterKey(LetterSearch& search, uint32_t keycode, uint32_t level, uint32_t keysym) {
  const int letter = LetterOf(keysym);
  if (letter < 0 || keycode < 8 || keycode > 255) return;
  // The lowest level wins, then the lowest key code.
  uint8_t& found = search.keycode[letter];
  uint8_t& foundLevel = search.level[letter];
  if (found != 0 && (foundLevel < level || (foundLevel == level && found < keycode))) return;
  found = static_cast<uint8_t>(keycode);
  foundLevel = static_cast<uint8_t>(level);
}

void SetLetterCodes(const LetterSearch* search) {
  for (int i = 0; i < kLetterCount; ++i) {
    letterCodes[i] = search != nullptr && search->keycode[i] != 0 ? static_cast<uint16_t>(search->keycode[i] - 8) : 0;
  }
}

uint16_t LinuxKeyCode(const LinuxKey& key) {
  if (key.vk >= 'A' && key.vk <= 'Z' && letterCodes[key.vk - 'A'] != 0) return letterCodes[key.vk - 'A'];
  return key.code;
}

bool FindSystemLayout(KeyboardLayoutNames& names) {
  names = KeyboardLayoutNames{};
  names.layout = Environment("XKB_DEFAULT_LAYOUT");
  if (!names.layout.empty()) {
    names.rules = Environment("XKB_DEFAULT_RULES");
    names.model = Environment("XKB_DEFAULT_MODEL");
    names.variant = Environment("XKB_DEFAULT_VARIANT");
    names.options = Environment("XKB_DEFAULT_OPTIONS");
    names.source = "XKB_DEFAULT_LAYOUT";
    return true;
  }
  FILE* file = std::fopen(systemKeyboardFile, "r");
  if (file == nullptr) return false;
  char line[512];
  std::string value;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (AssignedValue(line, "XKBLAYOUT", value)) names.layout = value;
    if (AssignedValue(line, "XKBMODEL", value)) names.model = value;
    if (AssignedValue(line, "XKBVARIANT", value)) names.variant = value;
    if (AssignedValue(line, "XKBOPTIONS", value)) names.options = value;
  }
  std::fclose(file);
  names.source = systemKeyboardFile;
  return !names.layout.empty();
}

bool LetterKeysOfLayout(const KeyboardLayoutNames& names, LetterSearch& search) {
  search = LetterSearch{};
  // The names are the ones given, not libxkbcommon's own reading of the
  // environment.
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  if (context == nullptr) return false;
  xkb_rule_names rules{};
  rules.rules = names.rules.empty() ? nullptr : names.rules.c_str();
  rules.model = names.model.empty() ? nullptr : names.model.c_str();
  rules.layout = names.layout.c_str();
  rules.variant = names.variant.empty() ? nullptr : names.variant.c_str();
  rules.options = names.options.empty() ? nullptr : names.options.c_str();
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
  const bool compiled = keymap != nullptr;
  if (compiled) {
    // The first layout is the one in force when the session starts.
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
      if (xkb_keymap_num_layouts_for_key(keymap, code) == 0) continue;
      const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, 0);
      for (xkb_level_index_t level = 0; level < levels; ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms);
        for (int k = 0; k < n; ++k) NoteLetterKey(search, code, level, syms[k]);
      }
    }
    xkb_keymap_unref(keymap);
  }
  xkb_context_unref(context);
  return compiled;
}

#include "app/win32/single_instance.h"

#include <cstdint>
#include <string>

namespace {

uint64_t claimedHash = 0;

// Names of one file differ in case and in their folder's spelling: the full
// path, upper-cased, stands for the file.
uint64_t FileHash(const wchar_t* path) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(path, static_cast<DWORD>(full.size()), &full[0], nullptr);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = GetFullPathNameW(path, static_cast<DWORD>(full.size()), &full[0], nullptr);
  }
  full.resize(n != 0 && n < full.size() ? n : 0);
  if (full.empty()) full = path;
  CharUpperBuffW(&full[0], static_cast<DWORD>(full.size()));
  uint64_t hash = 14695981039346656037ull;
  for (wchar_t c : full) hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;
  return hash;
}

}  // namespace

UINT OpenDialogRequestMessage() {
  static const UINT message = RegisterWindowMessageW(L"Quorvane.OpenConfigDialog");
  return message;
}

bool ClaimConfigFile(const wchar_t* path, const wchar_t* windowClass) {
  claimedHash = FileHash(path);
  wchar_t name[64];
  wsprintfW(name, L"Local\\Quorvane-%08lx%08lx", static_cast<unsigned long>(claimedHash >> 32),
            static_cast<unsigned long>(claimedHash & 0xFFFFFFFFu));
  // Kept open until the process ends.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr || GetLastError() != ERROR_ALREADY_EXISTS) return true;
  // The first program may bring its dialog to the front.
  AllowSetForegroundWindow(ASFW_ANY);
  const WPARAM low = static_cast<WPARAM>(claimedHash & 0xFFFFFFFFu);
  const LPARAM high = static_cast<LPARAM>(claimedHash >> 32);
  for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, windowClass, nullptr)) != nullptr;) {
    PostMessageW(window, OpenDialogRequestMessage(), low, high);
  }
  CloseHandle(mutex);
  return false;
}

bool IsOpenDialogRequest(UINT message, WPARAM wParam, LPARAM lParam) {
  return message == OpenDialogRequestMessage() && message != 0 &&
         static_cast<uint32_t>(wParam) == static_cast<uint32_t>(claimedHash & 0xFFFFFFFFu) &&
         static_cast<uint32_t>(lParam) == static_cast<uint32_t>(claimedHash >> 32);
}

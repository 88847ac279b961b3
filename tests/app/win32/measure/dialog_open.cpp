// Measures how fast quorvane.exe opens its configuration dialog, for one or
// more builds side by side in one run, as a user sees it: from the click on
// the tray icon to the dialog shown with its lists filled, and the part of
// that spent in WM_INITDIALOG. Not a test: it only reports figures.
//
//   qv_dialog_open_measure.exe NAME=PATH [NAME=PATH ...]
//
// Each build runs from a temporary folder of its own with a configuration
// file of 1 and of 1000 configurations; the builds take turns, and each
// figure is the median of its rounds. The dialog's window exists from the
// start of its creation; its last control (Apply) exists once every
// control is made and WM_INITDIALOG begins; it is shown once WM_INITDIALOG
// has returned. The times come from polling those states from outside,
// about once a millisecond, so they are good to a few milliseconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resource_ids.h"

namespace {

constexpr int kRounds = 9;
constexpr UINT kTrayCallback = WM_APP + 1;
constexpr int kLastControlId = kApplyId;  // the last control of the template

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string Section(int i) {
  static const char* const slots[28] = {"X-  ", "X+  ", "Y-  ", "Y+  ", "PvUP", "PvRT", "PvDN", "PvLT", "B1  ", "B2  ",
                                        "B3  ", "B4  ", "B5  ", "B6  ", "B7  ", "B8  ", "B9  ", "B10 ", "B11 ", "B12 ",
                                        "B13 ", "B14 ", "B15 ", "B16 ", "Z-  ", "Z+  ", "R-  ", "R+  "};
  std::string s = "[Configuration " + std::to_string(i) + "]\r\njoypadId=0\r\nextendedKey=0\r\nalwaysValid=0\r\nswapKey=-1\r\n";
  for (int m = 0; m < 28; ++m) {
    s += std::string(slots[m]) + "vk=" + std::to_string(m == 8 ? 32 : 0) + "\r\n" + slots[m] + "ex=0\r\n" + slots[m] +
         "swapped vk=0\r\n" + slots[m] + "swapped ex=0\r\n";
  }
  s += "X   gap=25\r\nY   gap=25\r\nZ   gap=25\r\nR   gap=25\r\n";
  s += "deltaFixedAxis=0\r\ndeltaValueAxis=1\r\ndeltaRateAxis=1\r\ndeltaValue=1\r\nmemo=\r\n";
  return s;
}

struct Sample {
  double clickToShown;  // click to the dialog shown, lists filled
  double initDialog;    // WM_INITDIALOG
  double windowMade = 0;  // click to the dialog's window made
};

// One opening of the dialog from a click on the icon of the program whose
// main window is `window`; the dialog is closed again with Cancel.
bool OpenOnce(HANDLE process, HWND window, Sample& sample) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
  // The start, or the last closing, has settled once the program's thread
  // waits for messages again (not merely for the answer to one it sent).
  if (WaitForInputIdle(process, 30000) != 0) return false;
  const double click = Now();
  PostMessageW(window, kTrayCallback, 0, WM_LBUTTONUP);
  HWND dialog = nullptr;
  double controlsMade = 0;
  double shown = 0;
  const double bound = click + 60;
  // Polled once a millisecond: each question is a round trip through
  // wineserver, and asking without a pause would slow the program down.
  while (Now() < bound) {
    Sleep(1);
    if (dialog == nullptr && (dialog = FindWindowW(L"#32770", L"Config")) != nullptr) sample.windowMade = Now() - click;
    if (dialog != nullptr && controlsMade == 0 && GetDlgItem(dialog, kLastControlId) != nullptr) controlsMade = Now();
    if (dialog != nullptr && IsWindowVisible(dialog)) {
      shown = Now();
      break;
    }
  }
  if (shown == 0 || controlsMade == 0) return false;
  sample.clickToShown = shown - click;
  sample.initDialog = shown - controlsMade;
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  for (int i = 0; i < 3000 && IsWindow(dialog); ++i) Sleep(10);
  return !IsWindow(dialog);
}

// The first and the second opening of the dialog by the exe in `folder`;
// false when one failed.
bool MeasureOnce(const std::filesystem::path& folder, Sample (&samples)[2]) {
  const std::wstring exe = (folder / "quorvane.exe").wstring();
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.wstring().c_str(),
                      &startup, &process)) {
    return false;
  }
  bool ok = false;
  HWND window = nullptr;
  for (int i = 0; i < 1500 && window == nullptr; ++i) {
    // One program runs at a time: its window is the only one of its class.
    window = FindWindowW(L"QUORVANE", nullptr);
    if (window == nullptr) Sleep(20);
  }
  if (window != nullptr) ok = OpenOnce(process.hProcess, window, samples[0]) && OpenOnce(process.hProcess, window, samples[1]);
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return ok;
}

double Min(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  struct Build {
    std::wstring name;
    std::filesystem::path exe;
  };
  std::vector<Build> builds;
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    size_t equals = arg.find(L'=');
    if (equals == std::wstring::npos) continue;
    builds.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
  }
  if (builds.empty()) {
    std::fprintf(stderr, "usage: qv_dialog_open_measure NAME=PATH [NAME=PATH ...]\n");
    return 2;
  }
  wchar_t tempPath[MAX_PATH];
  GetTempPathW(MAX_PATH, tempPath);
  const std::filesystem::path root = std::filesystem::path(tempPath) / ("qv-measure-" + std::to_string(GetCurrentProcessId()));

  // Click to shown is the sum of the two columns after it: the time until
  // the dialog's window is made (the tray icon's removal comes first), and
  // from there to the dialog shown; WM_INITDIALOG is part of the latter.
  std::printf("%-8s %7s %7s %24s %24s %24s %24s\n", "build", "configs", "opening", "click to shown ms",
              "click to window ms", "window to shown ms", "WM_INITDIALOG ms");
  std::printf("%-8s %7s %7s %24s %24s %24s %24s\n", "", "", "", "median (min)", "median (min)", "median (min)",
              "median (min)");
  for (int count : {1, 1000}) {
    std::string file = "version=11\r\nselected=0\r\n";
    for (int i = 0; i < count; ++i) file += Section(i);
    std::vector<std::vector<Sample>> samples[2] = {std::vector<std::vector<Sample>>(builds.size()),
                                                  std::vector<std::vector<Sample>>(builds.size())};
    for (size_t b = 0; b < builds.size(); ++b) {
      const std::filesystem::path folder = root / (std::to_string(count) + "-" + std::to_string(b));
      std::filesystem::create_directories(folder);
      std::filesystem::copy_file(builds[b].exe, folder / "quorvane.exe", std::filesystem::copy_options::overwrite_existing);
    }
    for (int round = 0; round < kRounds; ++round) {
      for (size_t b = 0; b < builds.size(); ++b) {
        const std::filesystem::path folder = root / (std::to_string(count) + "-" + std::to_string(b));
        std::ofstream(folder / "quorvane.exe.ini", std::ios::binary) << file;
        Sample sample[2] = {};
        if (MeasureOnce(folder, sample)) {
          samples[0][b].push_back(sample[0]);
          samples[1][b].push_back(sample[1]);
        }
      }
    }
    for (int opening = 0; opening < 2; ++opening) {
      for (size_t b = 0; b < builds.size(); ++b) {
        std::vector<double> shown, init;
        for (const Sample& one : samples[opening][b]) {
          shown.push_back(one.clickToShown * 1000);
          init.push_back(one.initDialog * 1000);
        }
        std::vector<double> made, dialog;
        for (const Sample& one : samples[opening][b]) {
          made.push_back(one.windowMade * 1000);
          dialog.push_back((one.clickToShown - one.windowMade) * 1000);
        }
        std::printf("%-8ls %7d %7s %15.1f (%6.1f) %15.1f (%6.1f) %15.1f (%6.1f) %15.1f (%6.1f)\n",
                    builds[b].name.c_str(), count, opening == 0 ? "first" : "second", Median(shown), Min(shown),
                    Median(made), Min(made), Median(dialog), Min(dialog), Median(init), Min(init));
      }
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}

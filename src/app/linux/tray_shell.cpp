// The Linux program's desktop shell: Qt's event loop drives the platform's
// timers and joystick events, the tray icon (or its stand-in window) opens
// the configuration dialog on a left click and the tray menu on a right
// click, and the shared start and stop sequences run around the loop.
#include "app/linux/tray_shell.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

#include "app/linux/qt_tray.h"
#include "app/shell_lifecycle.h"
#include "app/tray_icon.h"
#include "app/tray_menu.h"
#include "base/shell_state.h"
#include "config/mapper_config.h"
#include "platform/linux/linux_platform.h"
#include "platform/tray.h"
#include "ui/config_dialog.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_dialog.h"
#include "ui/qt/qt_dialogs.h"
#include "ui/qt/qt_text.h"

namespace {

void ShowTestText(WindowHandle dialog, const char16_t* text) { QtControlOps()->SetText(dialog, kTestEditId, text); }

// Right click: the menu of the menu model at the cursor; returns the chosen
// command, 0 when the menu was dismissed.
uint32_t RunMenu(const std::vector<TrayMenuItem>& items) {
  QMenu menu;
  for (const TrayMenuItem& item : items) {
    if (item.kind == TrayMenuItemKind::Separator) {
      menu.addSeparator()->setData(item.id);
      continue;
    }
    QAction* action = menu.addAction(ToQString(item.text));
    action->setData(item.id);
    // Only the active configuration carries a mark, as in the Windows menu;
    // a checkable item would show an empty box on every other one.
    if (item.kind == TrayMenuItemKind::Configuration && item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  QAction* chosen = menu.exec(QCursor::pos());
  return chosen != nullptr ? chosen->data().toUInt() : 0;
}

class Shell;
Shell* runningShell = nullptr;
void RunConfigDialogPolled();

class Shell : public QObject {
 public:
  explicit Shell(QtTray& tray) {
    runningShell = this;
    connect(&tray, &QtTray::LeftClicked, this, [] { ShellRunConfigDialog(RunConfigDialogPolled); },
            Qt::QueuedConnection);
    connect(&tray, &QtTray::RightClicked, this, [this] { RunTrayMenu(); }, Qt::QueuedConnection);
    work.setSingleShot(true);
    work.setTimerType(Qt::PreciseTimer);
    connect(&work, &QTimer::timeout, this, [this] { Work(); });
    stop = new QSocketNotifier(StopSignalFd(), QSocketNotifier::Read, this);
    connect(stop, &QSocketNotifier::activated, this, [this] { Exit(); });
  }

  ~Shell() override { runningShell = nullptr; }

  void Start() { work.start(MillisecondsToNextWork()); }

  // The polling timer may just have started (a menu choice, the dialog):
  // the loop looks again at once instead of at the end of an idle wait.
  void Rearm() {
    if (!exiting) work.start(MillisecondsToNextWork());
  }

  // Exit: the stop sequence first (an open dialog is ended without saving,
  // then WM_DESTROY's steps), then the loop ends (the quit message).
  void Exit() {
    if (exiting) return;
    exiting = true;
    work.stop();
    ShellStop();
    QApplication::exit(0);
  }

 private:
  // The platform's part of any main loop: joystick events, due timers, stop.
  void Work() {
    if (StopRequested()) {
      Exit();
      return;
    }
    if (PumpLinuxEvents()) ShellJoyDevicesChanged();
    RunDueTimers();
    if (!exiting) work.start(MillisecondsToNextWork());
  }

  void RunTrayMenu() {
    std::vector<TrayMenuItem> items;
    BuildTrayMenu(items);
    const size_t configCount = mapperConfigList.size();
    const TrayMenuFollowUp followUp = ApplyTrayMenuCommand(RunMenu(items), configCount);
    Rearm();
    switch (followUp) {
      case TrayMenuFollowUp::OpenConfigDialog:
        ShellRunConfigDialog(RunConfigDialogPolled);
        break;
      case TrayMenuFollowUp::About:
        RunAboutBox(nullptr);
        break;
      case TrayMenuFollowUp::Exit:
        Exit();
        break;
      case TrayMenuFollowUp::None:
        break;
    }
  }

  QTimer work;
  QSocketNotifier* stop = nullptr;
  bool exiting = false;
};

// The dialog's Test box is written from its first tick on; after the dialog
// the loop looks again whether the timer still runs.
void RunConfigDialogPolled() {
  if (runningShell != nullptr) runningShell->Rearm();
  RunConfigDialog();
  if (runningShell != nullptr) runningShell->Rearm();
}

}  // namespace

int RunTrayShell(int argc, char** argv) {
  Q_INIT_RESOURCE(quorvane);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setQuitOnLastWindowClosed(false);
  // Menus and message boxes draw Japanese names with the Japanese font
  // where the desktop's font has no such glyphs.
  QFont font = QApplication::font();
  font.setFamilies(DesktopFontFamilies());
  QApplication::setFont(font);

  QtTray tray;
  trayOps = QtTrayOps(&tray);
  controlOps = QtControlOps();
  SetTestTextSink(ShowTestText);

  Shell shell(tray);
  ShellCreate();
  // Retried on a timer while the tray host refuses the icon.
  ShellShowTrayIcon();
  shell.Start();
  const int code = QApplication::exec();
  trayOps->Notify(TrayAction::Delete, szTip);
  SetTestTextSink(nullptr);
  return code;
}

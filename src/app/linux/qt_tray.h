#pragma once
// The Linux program's tray icon: a QSystemTrayIcon where the desktop has a
// notification area, otherwise a small always-on-top window titled
// "Quorvane" with the same icon, clicks and tip. Either one is the tray
// table (add, modify, delete with the tip) of the shared shell.
#include <QIcon>
#include <QObject>

#include <memory>

#include "platform/tray.h"

class QSystemTrayIcon;
class QWidget;

class QtTray : public QObject {
  Q_OBJECT
 public:
  // Takes the notification area when there is one; says once on standard
  // error when the stand-in window is used instead.
  QtTray();
  ~QtTray() override;

  bool Notify(TrayAction action, const char16_t* tip);
  // The tray's message (also on standard error); false while the icon is away.
  bool ShowNotification(const char16_t* title, const char16_t* text);

 signals:
  void LeftClicked();
  void RightClicked();

 private:
  QIcon icon;
  bool shown = false;
  std::unique_ptr<QSystemTrayIcon> trayIcon;
  std::unique_ptr<QWidget> standIn;
};

// The tray table over `tray`, which must outlive its use.
const TrayOps* QtTrayOps(QtTray* tray);

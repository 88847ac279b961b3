#include "app/linux/qt_tray.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QWidget>

#include <cstdio>

#include "ui/qt/qt_text.h"

namespace {

constexpr int kStandInSize = 32;

// The stand-in for the tray icon: the icon in a small window that stays on
// top; a left click and a right click are those of the tray icon.
class StandInWindow : public QWidget {
 public:
  StandInWindow(const QIcon& icon, QtTray* tray) : icon(icon), tray(tray) {
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(icon);
    setFixedSize(kStandInSize, kStandInSize);
    move(0, 0);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    icon.paint(&painter, rect());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!rect().contains(event->position().toPoint())) return;
    if (event->button() == Qt::LeftButton) emit tray->LeftClicked();
    if (event->button() == Qt::RightButton) emit tray->RightClicked();
  }

 private:
  QIcon icon;
  QtTray* tray;
};

QtTray* current = nullptr;

bool QtTrayNotify(TrayAction action, const char16_t* tip) {
  return current != nullptr && current->Notify(action, tip);
}

bool QtTrayShowNotification(const char16_t* title, const char16_t* text) {
  return current != nullptr && current->ShowNotification(title, text);
}

const TrayOps qtTrayOps = {QtTrayNotify, QtTrayShowNotification};

}  // namespace

QtTray::QtTray() {
  for (int size : {16, 32, 48}) icon.addFile(QStringLiteral(":/icons/tray-%1.png").arg(size), QSize(size, size));
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    trayIcon = std::make_unique<QSystemTrayIcon>(icon);
    // The menu is rebuilt on every right click, so none is attached.
    connect(trayIcon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) emit LeftClicked();
      if (reason == QSystemTrayIcon::Context) emit RightClicked();
    });
    return;
  }
  standIn = std::make_unique<StandInWindow>(icon, this);
  std::fprintf(stderr,
               "quorvane: this desktop has no system tray; a small window titled \"Quorvane\" at the top left of "
               "the screen stands in for the tray icon\n");
}

QtTray::~QtTray() = default;

// As the notification area does: adding an icon that is there, or deleting
// one that is not, fails.
bool QtTray::Notify(TrayAction action, const char16_t* tip) {
  const QString text = ToQString(tip);
  switch (action) {
    case TrayAction::Add:
      if (shown) return false;
      shown = true;
      break;
    case TrayAction::Modify:
      if (!shown) return false;
      break;
    case TrayAction::Delete:
      if (!shown) return false;
      shown = false;
      break;
  }
  if (trayIcon) {
    trayIcon->setToolTip(text);
    trayIcon->setVisible(shown);
  } else {
    standIn->setToolTip(text);
    standIn->setVisible(shown);
  }
  return true;
}

// The tray's own message where there is a tray; with the stand-in window a
// message box that does not wait. Standard error has it too, for a
// desktop whose notifications go unseen.
bool QtTray::ShowNotification(const char16_t* title, const char16_t* text) {
  if (!shown) return false;
  const QString message = ToQString(text);
  std::fprintf(stderr, "quorvane: %s\n", message.toUtf8().constData());
  if (trayIcon) {
    trayIcon->showMessage(ToQString(title), message, QSystemTrayIcon::Warning);
  } else {
    // Without a parent it opens in the middle of the screen, off the icon.
    QMessageBox* box = new QMessageBox(QMessageBox::Warning, ToQString(title), message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
  }
  return true;
}

const TrayOps* QtTrayOps(QtTray* tray) {
  current = tray;
  return &qtTrayOps;
}

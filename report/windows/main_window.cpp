#include "report/windows/main_window.h"

#include <QCloseEvent>
#include <QTimer>

namespace report {

QString MainWindow::Caption() {
  return QStringLiteral("TISKFORM - jednoduchý tisk formulářů z Paylonu");
}

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FTiskform"));
  setWindowTitle(Caption());
  setGeometry(75, 178, 696, 480);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shown_) return;
  shown_ = true;
  // The run starts once the window is on the screen, not inside its show.
  QTimer::singleShot(0, this, [this] {
    if (onFirstShow) onFirstShow();
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    if (onClose) onClose();
  }
  event->accept();
}

}  // namespace report

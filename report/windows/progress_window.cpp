#include "report/windows/progress_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace report {

QString ProgressWindow::Caption() {
  // Two blanks between "souboru" and "do", as the window always had.
  return QStringLiteral("Načítání dat ze souboru  do paměti");
}

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      gauge_(new Gauge(this)) {
  setObjectName(QStringLiteral("F_Tiskform1"));
  setWindowTitle(Caption());
  setFixedSize(688, 55);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Highlight));
  setPalette(pal);
  gauge_->setObjectName(QStringLiteral("Gauge1"));
  gauge_->setGeometry(0, -1, 688, 56);
}

void ProgressWindow::Start(int maximum) {
  gauge_->SetMaximum(maximum);
  gauge_->SetPosition(0);
  CentreOnScreen();
  show();
  // The run holds the thread from here on: let the window appear and paint
  // once, without taking any input.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The frame is known once the window is on the screen: centre it again.
  CentreOnScreen();
  gauge_->repaint();
}

void ProgressWindow::CentreOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The whole window, frame and caption included, stands in the middle.
  QRect frame = frameGeometry();
  frame.moveCenter(screen->geometry().center());
  move(frame.topLeft());
}

}  // namespace report

/*
 * Builds the empty main window with its hidden design widgets and passes its life events to the
 * callbacks. The first show queues onFirstShow through the event loop. The first close runs
 * onClose once and always lets the window close.
 */
#include "report/windows/main_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include "forms/form_descriptions.h"
#include "report/windows/qt_text.h"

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

  // Declared and hidden, never read: the tables' description and the labels.
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName(QStringLiteral("Memo1"));
  QStringList lines;
  for (const std::string& line : forms::FormDescriptionLines()) lines << FromWin1250(line);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  memo->hide();
  int n = 0;
  for (const std::string& caption : forms::HiddenLabelCaptions()) {
    auto* label = new QLabel(FromWin1250(caption), this);
    // The labels are named Label1, Label2 and so on, in the order HiddenLabelCaptions gives them.
    label->setObjectName(QStringLiteral("Label%1").arg(++n));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setStyleSheet(QStringLiteral("color: maroon"));
    label->hide();
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent comes again each time a hidden window is shown, so shown_ keeps the run to one
  // start.
  if (shown_) return;
  shown_ = true;
  // The run starts once the window is on the screen, not inside its show.
  QTimer::singleShot(0, this, [this] {
    if (onFirstShow) onFirstShow();
  });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // closeEvent can come more than once, so closed_ keeps onClose, and with it FormClose, to a
  // single call.
  if (!closed_) {
    closed_ = true;
    if (onClose) onClose();
  }
  event->accept();
}

}  // namespace report

/*
 * Implements UserInterface with the message boxes and a ProgressWindow held in progress_, which
 * exists only from ProgressStart to ProgressEnd.
 */
#include "report/windows/qt_user_interface.h"

#include "report/windows/message_boxes.h"

namespace report {

QtUserInterface::QtUserInterface() = default;
QtUserInterface::~QtUserInterface() = default;

void QtUserInterface::ShowMessage(const std::string& text) {
  ShowSimpleMessage(text);
}

void QtUserInterface::ShowError(const std::string& text) {
  ShowErrorBox(text);
}

void QtUserInterface::ProgressStart(int maximum) {
  // A second start destroys any window still open and replaces it.
  progress_ = std::make_unique<ProgressWindow>();
  progress_->Start(maximum);
}

void QtUserInterface::ProgressStep() {
  // Steps with no window open are ignored.
  if (progress_) progress_->Step();
}

void QtUserInterface::ProgressEnd() {
  progress_.reset();
}

}  // namespace report

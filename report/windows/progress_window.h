// TF_Tiskform1, the progress window of the record loop: a fixed window
// without title-bar buttons, centred on the screen, holding one gauge.
#pragma once

#include <QWidget>

#include "report/windows/gauge.h"

namespace report {

class ProgressWindow : public QWidget {
 public:
  explicit ProgressWindow(QWidget* parent = nullptr);

  // Shows the window with the gauge at 0 of `maximum` and lets it paint once.
  void Start(int maximum);
  void Step() { gauge_->AddProgress(1); }
  Gauge& gauge() { return *gauge_; }

  static QString Caption();

 private:
  void CentreOnScreen();
  Gauge* gauge_;
};

}  // namespace report

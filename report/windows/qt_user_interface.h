// The run's user interface as windows: the simple message box and the
// standard error box titled "Tiskform", and the progress window.
#pragma once

#include <memory>

#include "report/ui.h"
#include "report/windows/progress_window.h"

namespace report {

class QtUserInterface : public UserInterface {
 public:
  QtUserInterface();
  ~QtUserInterface() override;

  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ProgressStart(int maximum) override;
  void ProgressStep() override;
  void ProgressEnd() override;

  // The progress window while one is shown.
  ProgressWindow* Progress() const { return progress_.get(); }

 private:
  std::unique_ptr<ProgressWindow> progress_;
};

}  // namespace report

// FTiskform, the main window: empty, it stays behind the progress window and
// the preview; closing it runs the close handler and ends the program.
#pragma once

#include <QWidget>
#include <functional>

namespace report {

class MainWindow : public QWidget {
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  static QString Caption();

  // Called once, when the window is first shown (the run).
  std::function<void()> onFirstShow;
  // Called when the window closes (FormClose).
  std::function<void()> onClose;
  bool Closed() const { return closed_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool shown_ = false, closed_ = false;
};

}  // namespace report

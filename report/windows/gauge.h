// A horizontal gauge: a bar filled in proportion to its position between 0
// and its maximum, with the percentage in the middle in a bold font.
#pragma once

#include <QWidget>

namespace report {

class Gauge : public QWidget {
 public:
  explicit Gauge(QWidget* parent = nullptr);

  void SetMaximum(int maximum);
  void SetPosition(int position);
  void AddProgress(int steps);
  int Maximum() const { return maximum_; }
  int Position() const { return position_; }
  int Percent() const;
  QString Text() const;  // "37 %"

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Repaints at once when the drawn bar or text would change: the run holds
  // the thread, so nothing would paint it later.
  void Changed(int oldPercent, int oldFilled);
  int FilledWidth() const;

  int maximum_ = 100, position_ = 0;
};

}  // namespace report

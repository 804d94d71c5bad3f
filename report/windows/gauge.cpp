/*
 * Draws a progress bar whose filled width and percentage both come from the position clamped to
 * 0..maximum. Each setter saves the old percentage and filled width first, then changes the value,
 * and repaints only when one of them differs.
 */
#include "report/windows/gauge.h"

#include <QPainter>
#include <algorithm>

namespace report {

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
  // paintEvent fills every pixel: white for the rest, navy for the bar. So Qt need not clear the
  // background before each repaint.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Gauge::SetMaximum(int maximum) {
  const int p = Percent(), f = FilledWidth();
  maximum_ = maximum;
  Changed(p, f);
}

void Gauge::SetPosition(int position) {
  const int p = Percent(), f = FilledWidth();
  position_ = position;
  Changed(p, f);
}

void Gauge::AddProgress(int steps) {
  SetPosition(position_ + steps);
}

int Gauge::Percent() const {
  if (maximum_ <= 0) return 0;
  // Position 37 of 100 gives 37, and 150 of 100 clamps to 100. A maximum of 0 or below gives 0
  // instead of dividing by zero.
  const long long p = 100LL * std::clamp(position_, 0, maximum_) / maximum_;
  return static_cast<int>(p);
}

QString Gauge::Text() const {
  return QString::number(Percent()) + QLatin1Char('%');
}

int Gauge::FilledWidth() const {
  if (maximum_ <= 0) return 0;
  // A width of 200 at position 1 of 3 gives 66 pixels. The 64-bit product keeps width times
  // position from overflowing int.
  return static_cast<int>(static_cast<long long>(width()) * std::clamp(position_, 0, maximum_) /
                          maximum_);
}

void Gauge::Changed(int oldPercent, int oldFilled) {
  if (Percent() != oldPercent || FilledWidth() != oldFilled) repaint();
}

void Gauge::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect all = rect();
  const int filled = FilledWidth();
  const QRect bar(0, 0, filled, height());
  const QRect rest(filled, 0, width() - filled, height());
  p.fillRect(rest, Qt::white);
  p.fillRect(bar, QColor(0, 0, 128));  // navy
  // The percentage reads in the window's text colour on the empty part and
  // in white on the bar.
  p.setClipRect(rest);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(all, Qt::AlignCenter, Text());
  p.setClipRect(bar);
  p.setPen(Qt::white);
  p.drawText(all, Qt::AlignCenter, Text());
  p.setClipping(false);
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(all.adjusted(0, 0, -1, -1));
}

}  // namespace report

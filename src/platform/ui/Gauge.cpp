/*
 * Keeps a progress bar's value inside its range and spaces out its painting. Range changes and
 * increments all end in SetProgress, which shows a value at once or holds it back until the
 * single-shot timer turns updates on again.
 */
#include "platform/ui/Gauge.h"

#include <algorithm>

namespace ui {

Gauge::Gauge(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(true);
  setFormat(QStringLiteral("%p%"));
  pendingPaint_.setSingleShot(true);
  connect(&pendingPaint_, &QTimer::timeout, this, [this] {
    setUpdatesEnabled(true);  // schedules the paint of the value kept meanwhile
    lastPaint_.start();
  });
}

void Gauge::SetMinValue(int min) {
  // Read before setRange, because QProgressBar resets a value that falls outside the new range.
  const int progress = value();
  setRange(min, std::max(min, maximum()));
  SetProgress(progress);
}

void Gauge::SetMaxValue(int max) {
  const int progress = value();
  setRange(std::min(minimum(), max), max);
  SetProgress(progress);
}

void Gauge::Restart(int max) {
  SetMinValue(0);
  SetMaxValue(max);
  SetProgress(0);
}

void Gauge::SetProgress(int progress) {
  progress = std::clamp(progress, minimum(), maximum());
  if (progress == value()) return;
  if (lastPaint_.isValid() && lastPaint_.elapsed() < kPaintIntervalMs) {
    // Painted a moment ago: keep the value, paint it when the interval ends.
    setUpdatesEnabled(false);
    setValue(progress);
    // A change 15 ms after the last paint waits 25 ms; later ones join that wait.
    if (!pendingPaint_.isActive()) pendingPaint_.start(kPaintIntervalMs - static_cast<int>(lastPaint_.elapsed()));
    return;
  }
  setValue(progress);
  lastPaint_.start();
}

void Gauge::AddProgress(int delta) {
  // Added as long long, so a large delta cannot overflow int before the clamp.
  SetProgress(
      static_cast<int>(std::clamp<long long>(static_cast<long long>(value()) + delta, minimum(), maximum())));
}

}  // namespace ui

#pragma once
// A progress gauge: a horizontal bar showing its progress as a percentage. Unlike a plain
// progress bar it never drops a value out of its range: a progress beyond the maximum
// stands at the maximum, and a new maximum below the progress pulls the progress down.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace ui {

class Gauge : public QProgressBar {
  Q_OBJECT

 public:
  explicit Gauge(QWidget* parent = nullptr);  // range 0..100, progress 0

  int MinValue() const { return minimum(); }
  int MaxValue() const { return maximum(); }
  int Progress() const { return value(); }
  void SetMinValue(int min);
  void SetMaxValue(int max);
  void SetProgress(int progress);
  // Moves the progress by delta (within the range).
  void AddProgress(int delta);
  // Starts the gauge anew: range 0..max, progress 0.
  void Restart(int max);

 private:
  // A plain progress bar repaints at every change of its percentage; a build that advances a
  // gauge once a claim would spend much of its time painting. The gauge is painted at most
  // every kPaintIntervalMs; a change in between is painted when the interval ends.
  static constexpr int kPaintIntervalMs = 40;
  QElapsedTimer lastPaint_;
  QTimer pendingPaint_;
};

}  // namespace ui

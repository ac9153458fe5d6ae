#pragma once
// The Progress window: two gauges and one line of text shown while a long operation runs.
// Created once at start-up; callers set gTotal (overall progress), gCurrent (the current
// item) and Label1, show the window without making it modal, process pending window
// messages while they work and close it at the end.
#include <QLabel>
#include <cstdint>

#include "platform/ui/Form.h"
#include "platform/ui/Gauge.h"

class TfrmProgress : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmProgress(QWidget* parent = nullptr);

  ui::Gauge* gTotal;
  ui::Gauge* gCurrent;
  QLabel* Label1;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TfrmProgress* frmProgress;

// Shows a download's bytes so far against its expected total (0 while unknown) on the Progress
// window's current gauge, then processes pending window messages.
void ShowDownloadProgress(std::int64_t Position, std::int64_t Total);

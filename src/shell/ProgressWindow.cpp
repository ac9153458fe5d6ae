/*
 * Lays out the progress window and feeds its lower gauge during downloads. ShowDownloadProgress
 * works through the global frmProgress, which stays null until it is assigned elsewhere.
 */
#include "shell/ProgressWindow.h"

#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/ui/Pump.h"

TfrmProgress* frmProgress = nullptr;

TfrmProgress::TfrmProgress(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmProgress");
  setWindowTitle("Progress");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint);
  setFixedSize(420, 110);

  gTotal = new ui::Gauge(this);
  gTotal->setObjectName("gTotal");
  gCurrent = new ui::Gauge(this);
  gCurrent->setObjectName("gCurrent");
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setWordWrap(false);
  Label1->setTextFormat(Qt::PlainText);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gTotal);
  layout->addWidget(gCurrent);
  layout->addWidget(Label1);
}

void TfrmProgress::showEvent(QShowEvent* event) {
  // Runs at every show, so a title set during an earlier operation does not carry over.
  setWindowTitle("Progress");
  CenterOnScreen();
  ui::Form::showEvent(event);
}

void ShowDownloadProgress(std::int64_t Position, std::int64_t Total) {
  if (frmProgress) {
    // The gauge takes an int: 3000000000 bytes becomes 2147483647, and a negative count becomes 0.
    auto gaugeValue = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX)); };
    // The maximum first: a position set beyond the old maximum would be cut down to it.
    if (Total > 0) frmProgress->gCurrent->SetMaxValue(gaugeValue(Total));
    frmProgress->gCurrent->SetProgress(gaugeValue(Position));
  }
  // Outside the null check, so window messages are processed even without a progress window.
  ui::ProcessMessages();
}

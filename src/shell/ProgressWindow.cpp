#include "shell/ProgressWindow.h"

#include <QShowEvent>
#include <QVBoxLayout>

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
  setWindowTitle("Progress");
  CenterOnScreen();
  ui::Form::showEvent(event);
}

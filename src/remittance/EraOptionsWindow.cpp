#include "remittance/EraOptionsWindow.h"

#include <QVBoxLayout>

Tfrm835Setup* frm835Setup = nullptr;

Tfrm835Setup::Tfrm835Setup(QWidget* parent) : ui::Form(parent) {
  setObjectName("frm835Setup");
  cbHideArchive = new QCheckBox("Hide archived EOBs.", this);
  cbHideArchive->setObjectName("cbHideArchive");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbHideArchive);
}

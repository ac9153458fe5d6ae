#include "remittance/EraOptionsWindow.h"

#include <QVBoxLayout>

Tfrm835Setup* frm835Setup = nullptr;

Tfrm835Setup::Tfrm835Setup(QWidget* parent) : ui::Form(parent) {
  setObjectName("frm835Setup");
  cbHideArchive = new QCheckBox("Hide archived EOBs.", this);
  cbHideArchive->setObjectName("cbHideArchive");
  cbUsePrefix = new QCheckBox("Use Chart Prefix", this);
  cbUsePrefix->setObjectName("cbUsePrefix");
  edtPrefix = new QLineEdit(this);
  edtPrefix->setObjectName("edtPrefix");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbHideArchive);
  layout->addWidget(cbUsePrefix);
  layout->addWidget(edtPrefix);
}

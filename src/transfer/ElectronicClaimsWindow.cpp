#include "transfer/ElectronicClaimsWindow.h"

#include <QHBoxLayout>

Tfrm837Claims* frm837Claims = nullptr;

Tfrm837Claims::Tfrm837Claims(QWidget* parent) : ui::Form(parent) {
  setObjectName("frm837Claims");
  setWindowTitle("Electronic Claims");
  auto* layout = new QHBoxLayout(this);
  rgClaimType = new ui::RadioGroup("Claim Type", this);
  rgClaimType->setObjectName("rgClaimType");
  rgClaimType->SetItems({"Professional (1500)", "Institutional (UB)"});
  layout->addWidget(rgClaimType);
  btnViewReports = new QPushButton("View Reports", this);
  btnViewReports->setObjectName("btnViewReports");
  layout->addWidget(btnViewReports);
  Button4 = new QPushButton("Open Verifcation", this);
  Button4->setObjectName("Button4");
  layout->addWidget(Button4);

  // The bill-status update's control.
  cbProduction = new QCheckBox("Assume Production", this);
  cbProduction->setObjectName("cbProduction");
  cbProduction->setVisible(false);
  layout->addWidget(cbProduction);
}

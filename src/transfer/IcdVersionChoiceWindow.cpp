#include "transfer/IcdVersionChoiceWindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"

TfrmICDVerChoice* frmICDVerChoice = nullptr;

TfrmICDVerChoice::TfrmICDVerChoice(QWidget* parent) : ui::Form(parent) {
  using ui::Named;
  setObjectName("frmICDVerChoice");
  setWindowTitle("Choose ICD Version");
  RadioGroup1 = Named(new ui::RadioGroup("Version", this), "RadioGroup1");
  RadioGroup1->SetItems({"ICD-9", "ICD-10 with Effective Date 10/1/2015"});
  RadioGroup1->SetItemIndex(1);
  btnOK = Named(new QPushButton("OK", this), "btnOK");
  btnOK->setDefault(true);
  btnCancel = Named(new QPushButton("Cancel", this), "btnCancel");
  btnCancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RadioGroup1);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::OK); });
  // Escape and the close box end the showing with Cancel too (ui::Form).
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Cancel); });
}

#include "transfer/ReceiverPresetsWindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/os/Strings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "transfer/ServerNames.h"

TfrmSetupReceiver* frmSetupReceiver = nullptr;

using ui::Named;

TfrmSetupReceiver::TfrmSetupReceiver(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmSetupReceiver");
  setWindowTitle("Setup Receiver");

  cbReceiver = Named(new QComboBox(this), "cbReceiver");
  cbReceiver->addItems({"AVAILITY", "CAREVU", "GATEWAYEDI", "INGENIX", "PRACTICEINSIGHT", "TMHP", "GENERIC"});
  cbReceiver->setCurrentIndex(-1);
  edtName = Named(new QLineEdit(this), "edtName");
  edtSubmitterID = Named(new QLineEdit(this), "edtSubmitterID");
  edtPassword = Named(new QLineEdit(this), "edtPassword");
  edtPassword->setEchoMode(QLineEdit::Password);
  edtFTPAddress = Named(new QLineEdit(this), "edtFTPAddress");
  sePort = Named(new QSpinBox(this), "sePort");
  sePort->setRange(0, 65535);
  sePort->setValue(9922);
  cbMode = Named(new QComboBox(this), "cbMode");
  cbMode->addItems({"Production", "Test"});
  cbMode->setCurrentIndex(0);

  auto* fields = new QFormLayout;
  fields->addRow("Receiver", cbReceiver);
  fields->addRow("Name", edtName);
  fields->addRow("Submitter ID", edtSubmitterID);
  fields->addRow("Submitter Password", edtPassword);
  fields->addRow("FTP Address", edtFTPAddress);
  fields->addRow("FTP Port", sePort);
  fields->addRow("Mode", cbMode);

  btnSave = Named(new QPushButton("Save", this), "btnSave");
  btnCancel = Named(new QPushButton("Cancel", this), "btnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {btnSave, btnCancel}) {
    // Enter in a box presses neither button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  connect(cbReceiver, &QComboBox::currentIndexChanged, this, &TfrmSetupReceiver::cbReceiverPropertiesChange);
  connect(btnSave, &QPushButton::clicked, this, &TfrmSetupReceiver::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Cancel); });

  FormCreate();
}

void TfrmSetupReceiver::FormCreate() {
  for (QLineEdit* box : {edtName, edtSubmitterID, edtPassword, edtFTPAddress}) box->clear();
}

void TfrmSetupReceiver::cbReceiverPropertiesChange() {
  const std::string receiver = cbReceiver->currentText().toStdString();
  if (receiver.empty()) return;
  if (receiver == "AVAILITY") {
    // The workstation's configured servers; an address not configured stays empty for the
    // clerk to enter.
    const bool test = cbMode->currentText() == "Test";
    edtFTPAddress->setText(
        QString::fromStdString(ServerName(test ? servers::kAvailityTest : servers::kAvailityProduction)));
    edtName->setText("Availity");
    sePort->setValue(9922);
  } else if (receiver == "CAREVU") {
    edtName->setText("Carevu");
    sePort->setValue(2022);
  } else if (receiver == "GATEWAYEDI") {
    edtName->setText("GatewayEDI");
    sePort->setValue(22);
  } else {
    sePort->setValue(22);
  }
}

void TfrmSetupReceiver::btnSaveClick() {
  // A submitter ID of blanks names no account.
  if (cbReceiver->currentIndex() < 0 || os::Trim(edtSubmitterID->text().toStdString()).empty()) {
    ui::ShowMessage("You must choose a Clearinghouse and Submitter ID.");
    return;
  }
  SetModalResult(ui::ModalResult::OK);
}

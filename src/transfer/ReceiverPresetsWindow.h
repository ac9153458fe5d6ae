#pragma once
// The receiver presets window: describes a new EDI receiver (clearinghouse, name, submitter ID
// and its password, FTP address, port and mode) with preset values per clearinghouse. It
// writes nothing anywhere: Save only checks the entries and closes the window with OK.
// Created once at start-up and kept until the program ends.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "platform/ui/Form.h"

class TfrmSetupReceiver : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmSetupReceiver(QWidget* parent = nullptr);

  QComboBox* cbReceiver;      // "Receiver": a fixed list, nothing chosen at first
  QLineEdit* edtName;         // "Name"
  QLineEdit* edtSubmitterID;  // "Submitter ID"
  QLineEdit* edtPassword;     // "Submitter Password"
  QLineEdit* edtFTPAddress;   // "FTP Address"
  QSpinBox* sePort;           // "FTP Port", 9922 at first
  QComboBox* cbMode;          // "Mode": "Production" (at first) or "Test"
  QPushButton* btnCancel;     // closes the window with Cancel
  QPushButton* btnSave;

  // Empties every text box.
  void FormCreate();
  // Fills the preset values of the receiver just chosen.
  void cbReceiverPropertiesChange();
  // Closes the window with OK once a receiver is chosen and a submitter ID entered.
  void btnSaveClick();
};

extern TfrmSetupReceiver* frmSetupReceiver;

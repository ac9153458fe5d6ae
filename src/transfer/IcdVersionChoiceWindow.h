#pragma once
// The ICD version choice of the Electronic Claims dialog: when a build finds carriers without an
// ICD version, the clerk picks the one they all get. Created once at start-up and kept until the
// program ends.
#include <QPushButton>

#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"

class TfrmICDVerChoice : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmICDVerChoice(QWidget* parent = nullptr);

  ui::RadioGroup* RadioGroup1;  // "Version": 0 "ICD-9", 1 "ICD-10 with Effective Date 10/1/2015"
  QPushButton* btnOK;           // default button: modal result OK
  QPushButton* btnCancel;       // cancel button: modal result Cancel
};

extern TfrmICDVerChoice* frmICDVerChoice;

#pragma once
// The ERA options of the current EDI receiver, shown by the Setup menu's "ERA 835".
// Created once at start-up and kept until the program ends.
#include <QCheckBox>
#include <QLineEdit>

#include "platform/ui/Form.h"

class Tfrm835Setup : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835Setup(QWidget* parent = nullptr);

  // "Hide archived EOBs.": the 835 viewer opens with archived EOBs filtered out.
  QCheckBox* cbHideArchive;
  // "Use Chart Prefix" and the prefix: the EOB working folders get "-" and the prefix.
  QCheckBox* cbUsePrefix;
  QLineEdit* edtPrefix;
};

extern Tfrm835Setup* frm835Setup;

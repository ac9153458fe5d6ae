#pragma once
// The clearinghouse contact window: whom the claims of the current partner code go to. Its
// text is filled afresh every time it is shown; a partner code without contact details leaves
// the text as it was.
// Created once at start-up and kept until the program ends.
#include <QGroupBox>

#include "platform/ui/Form.h"
#include "platform/ui/RichEdit.h"

class TfrmVendorCH : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmVendorCH(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;        // "You are sending claims to"
  ui::RichEdit* mmoCHDetails;  // read-only; one empty line until a partner's text fills it

  // Fills mmoCHDetails with the contact lines of gPartner; nothing happens before Program
  // Setup exists or for a partner code without contact lines.
  void ChangeReceiver();
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TfrmVendorCH* frmVendorCH;

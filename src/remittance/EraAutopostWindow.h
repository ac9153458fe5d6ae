#pragma once
// The review and posting of one EOB into the practice ledger.
// Created once at start-up and kept until the program ends.
#include "platform/db/Connection.h"
#include "platform/ui/Form.h"

class Tfrm835Autopost : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835Autopost(QWidget* parent = nullptr);

  // The working folder of the EOB under review (the ERA folder's "Post/" until one is
  // chosen) and the practice data dictionary; the 835 viewer points both when it opens.
  db::Connection connAutopostDir;
  db::Connection conn835APMedisoft;
};

extern Tfrm835Autopost* frm835Autopost;

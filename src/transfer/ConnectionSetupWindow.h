#pragma once
// Connection Setup: the options of the clearinghouse connection, read live from its controls
// by the send flow, the transfer methods and the report inbox. Its settings files are named
// after the practice context, so it waits while it is created until the start-up timer has
// completed the folder values. Created once at start-up (fourteenth).
#include <QCheckBox>

#include "platform/ui/Form.h"

class TfrmFTPSetup : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmFTPSetup(QWidget* parent = nullptr);

  QCheckBox* cbNoDownload;

  // Waits, processing window messages, until gWorkRoot, gSubmitterID and gPartner are all
  // set; gives up when the receiver has no partner code or the program is ending.
  void FormCreate();
};

extern TfrmFTPSetup* frmFTPSetup;

#include "transfer/ConnectionSetupWindow.h"

#include "platform/ui/AppControl.h"
#include "shell/PracticeContext.h"

TfrmFTPSetup* frmFTPSetup = nullptr;

TfrmFTPSetup::TfrmFTPSetup(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmFTPSetup");
  setWindowTitle("Connection Setup");
  cbNoDownload = new QCheckBox("Do not download Reports.", this);
}

void TfrmFTPSetup::FormCreate() {
  // Without a partner code the folder values never come; a program that is ending stops
  // waiting through WaitProcessingMessages itself.
  ui::WaitProcessingMessages(
      [] { return gNoPartner || (!gWorkRoot.empty() && !gSubmitterID.empty() && !gPartner.empty()); });
}

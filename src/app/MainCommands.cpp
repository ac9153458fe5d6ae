// The main window's commands: each opens a window or runs an operation of another subsystem.
// A command whose window is not created yet (an always-enabled item clicked while the program
// is still starting) does nothing.
#include <QPushButton>

#include "app/MainWindow.h"
#include "inbox/ReportInboxWindow.h"
#include "claims/ClaimOptionsWindow.h"
#include "platform/ui/Messages.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/SecondaryClaimsWindow.h"
#include "shell/OutputWindow.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/SetupWindow.h"
#include "shell/SplashWindow.h"
#include "shell/VersionHelpers.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/VendorContactWindow.h"

namespace {

// Program Setup's 835 export folder, passed to the viewers.
std::string ERAExportFolder() { return frmSetup->edtERAExport->text().toStdString(); }

}  // namespace

void TfrmMain::Updates1Click() { CheckUpdates(false); }

void TfrmMain::FileMaintenace1Click() {
  if (!frmPostTransmit) return;
  if (frmPostTransmit->FileMaintenance()) ui::ShowMessage("Done.");
}

void TfrmMain::Exit1Click() { close(); }

void TfrmMain::SendClaims1Click() {
  if (frm837Claims) frm837Claims->ShowModal();
}

void TfrmMain::PrimaryEOBs1Click() {
  if (frmRemitInfo) frmRemitInfo->ShowModal();
}

void TfrmMain::DownloadReports1Click() {
  if (!frm837Claims) return;
  // A receiver without a submitter ID has kBlankSubmitterID in the practice context.
  if (IsSubmitterID(gSubmitterID)) {
    frm837Claims->ReceiveOnly();
  } else {
    ui::ShowMessage("You do not have a submitter ID 1 for this EMC/EDI Receiver.");
  }
}

void TfrmMain::ViewClaimResponses1Click() {
  if (frm837Claims) frm837Claims->btnViewReports->click();
}

void TfrmMain::ViewERA8351Click() {
  if (!frm835View || !frmSetup) return;
  frm835View->ViewReports(gReportDir + "835" + PathDelim, ERAExportFolder(), false);
}

void TfrmMain::OpenSavedReport1Click() {
  if (frm837Claims) frm837Claims->Button4->click();
}

void TfrmMain::ViewArchivedReports1Click() {
  if (!frmPostTransmit || !frmSetup) return;
  frmPostTransmit->ArchiveReports1->setEnabled(false);
  frmPostTransmit->ViewReports(gReportDir + "Archive" + PathDelim, ERAExportFolder());
}

void TfrmMain::ViewArchivedEOBs1Click() {
  if (!frm835View || !frmSetup) return;
  frm835View->ViewReports(gReportDir + "835" + PathDelim, ERAExportFolder(), true);
}

void TfrmMain::ViewOutputwindow1Click() {
  if (frmOutput) frmOutput->ShowModal();
}

void TfrmMain::ProgramSetupClick() {
  if (!frmSetup) return;
  frmSetup->PageControl1->setCurrentIndex(0);
  // A changed security setting takes effect at the next start: the program ends now.
  if (frmSetup->ShowModal() == ui::ModalResult::OK && frmSetup->restartprog) EndProgram(0);
}

void TfrmMain::ClaimsSetupClick() {
  if (frm837) frm837->ShowModal();
}

void TfrmMain::ERA835SetupClick() {
  if (frm835Setup) frm835Setup->ShowModal();
}

void TfrmMain::ConnectionSetupClick() {
  if (frmFTPSetup) frmFTPSetup->ShowModal();
}

void TfrmMain::Clearinghouse1Click() {
  if (frmVendorCH) frmVendorCH->ShowModal();
}

void TfrmMain::ExitProgramClick() {
  MedisoftTimer->stop();
  close();
}

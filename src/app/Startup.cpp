#include "app/Startup.h"

#include <QApplication>
#include <exception>
#include <functional>
#include <stdexcept>

#include "app/MainWindow.h"
#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/VerificationReport.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Messages.h"
#include "remittance/EobReportWindow.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/NewAdjustmentWindow.h"
#include "remittance/RemitClaimWindow.h"
#include "remittance/RemitTransactionsWindow.h"
#include "remittance/SecondaryClaimsWindow.h"
#include "shell/LoginWindow.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"
#include "shell/SetupWindow.h"
#include "shell/SplashWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/IcdVersionChoiceWindow.h"
#include "transfer/ReceiverPicker.h"
#include "transfer/ReceiverPresetsWindow.h"
#include "transfer/TransferWindow.h"
#include "transfer/VendorContactWindow.h"

namespace {

using ui::kStartFailed;

// The 835 viewer, created after the report inbox: looked up when the inbox reaches for it.
Tfrm835View& RemittanceSide() {
  if (!frm835View) throw std::runtime_error("The 835 viewer is not ready: no 835 is converted.");
  return *frm835View;
}

// Points the viewer's catalogue connection at the ERA folder unless it already is.
void PointEraCatalogue(Tfrm835View& viewer, const std::string& eraFolder) {
  if (viewer.conn835.ConnectPath == eraFolder) return;
  viewer.conn835.Disconnect();
  viewer.conn835.SetConnectPath(eraFolder);
}

// One window of the start-up order: how it is created and how it is destroyed.
struct Window {
  std::function<void()> create;
  std::function<void()> destroy;
};

// A window whose creation is its constructor. The global instance is set before the next
// window is created.
template <class T>
Window Plain(T*& instance) {
  return {[&instance] { instance = new T; },
          [&instance] {
            delete instance;
            instance = nullptr;
          }};
}

// A window with a creation step of its own: the global instance exists while that step runs,
// as other windows' code (the start-up timer) may look for it meanwhile.
template <class T>
Window WithFormCreate(T*& instance) {
  return {[&instance] {
            instance = new T;
            instance->FormCreate();
          },
          [&instance] {
            delete instance;
            instance = nullptr;
          }};
}

std::vector<Window> StartupOrder(const StartupOptions& options) {
  return {
      {[options] {
         frmMain = new TfrmMain;
         frmMain->MedisoftTimer->setInterval(options.startupTimerInterval);
         frmMain->FormCreate();
       },
       [] {
         delete frmMain;
         frmMain = nullptr;
       }},
      Plain(frmSplash),
      {CreateReceiverPicker, DestroyReceiverPicker},
      Plain(frmLogin),
      {[] {
         frmPracticeManagement = new TfrmPracticeManagement;
         frmPracticeManagement->PickReceiver = [](const std::string& dataPath) {
           return frmSrchReceiver->GetReceiver(dataPath);
         };
         frmPracticeManagement->FormCreate();
         // Without a partner code the folders are never completed and start-up could never
         // finish: the module has said why, and the program ends.
         if (gNoPartner) ui::Terminate(kStartFailed);
       },
       [] {
         delete frmPracticeManagement;
         frmPracticeManagement = nullptr;
       }},
      {[] {
         frm837Claims = new Tfrm837Claims;
         // A download points the report inbox's ERA export folder at Program Setup's.
         frm837Claims->PointERAExport = [](const std::string& dir) {
           if (frmPostTransmit) frmPostTransmit->ERAExportDir = dir;
         };
         // View Reports opens the inbox on the current reports, not on the archive.
         frm837Claims->ViewCurrentReports = [](const std::string& dataPath, const std::string& eraPath) {
           if (!frmPostTransmit) return;
           frmPostTransmit->ArchiveReports1->setEnabled(true);
           frmPostTransmit->ViewReports(dataPath, eraPath);
         };
       },
       [] {
         delete frm837Claims;
         frm837Claims = nullptr;
       }},
      WithFormCreate(frm837),
      Plain(frm837p),
      Plain(frm837i),
      {[] {
         frmPostTransmit = new TfrmPostTransmit;
         // Remittance intake lives in the 835 viewer, created later: looked up when an 835 arrives.
         frmPostTransmit->AddRemittance = [](const std::string& inFile, const std::string& inPath, char fDel,
                                             char eDel, char sEnd) {
           if (!frm835View)
             throw std::runtime_error("The 835 viewer is not ready: " + inFile + " stays in the work folder.");
           frm835View->AddFile(inFile, inPath, fDel, eDel, sEnd);
         };
         // The conversion of legacy 835s rebuilds the EOB catalogue's indexes and carries the marks
         // of 835s kept as XML over to their EOBs, on the 835 viewer's catalogue connection.
         frmPostTransmit->IndexEobs = [](const std::string& eraFolder) {
           Tfrm835View& viewer = RemittanceSide();
           PointEraCatalogue(viewer, eraFolder);
           viewer.qryIndexEOBs.ExecSQL();
         };
         frmPostTransmit->ConvertEobStatus = [](const TfrmPostTransmit::ConvertedEob& eob) {
           Tfrm835View& viewer = RemittanceSide();
           PointEraCatalogue(viewer, Tfrm835View::EraFolder());
           db::Query& updtConv = viewer.updtConv;
           TfrmPostTransmit::BindEobStatus(updtConv, eob);
           return updtConv.ExecSQL();
         };
         // The 277CA viewer fetches missing claim status tables through the 835 viewer, created later.
         frmPostTransmit->UpdateERASupport = [] {
           if (!frm835View) throw std::runtime_error("The 835 viewer is not ready to download the ERA code tables.");
           frm835View->UpdateERASupport();
         };
         frmPostTransmit->FormCreate();
       },
       [] {
         delete frmPostTransmit;
         frmPostTransmit = nullptr;
       }},
      {[] {
         frmSetup = new TfrmSetup;
         // Program Setup reaches the claim options and the 835 viewer, created after it, when
         // its buttons are used.
         frmSetup->Include4010Claims = [] { return !frm837 || frm837->cbInclude4010Claims->isChecked(); };
         frmSetup->UpdateERASupport = [] {
           if (frm835View) frm835View->UpdateERASupport();
         };
       },
       [] {
         delete frmSetup;
         frmSetup = nullptr;
       }},
      Plain(frmProgress),
      Plain(frmOutput),
      WithFormCreate(frmFTPSetup),
      {[] {
         frmFtp = new TfrmFtp;
         // Every file a transfer sends or fetches goes to the report inbox.
         frmFtp->AddFile = [](const std::string& infile, bool archiving, bool encrypted, const std::string& group) {
           if (frmPostTransmit) frmPostTransmit->AddFile(infile, archiving, encrypted, group);
         };
         frmFtp->ERAExportDir = [] { return frmPostTransmit ? frmPostTransmit->ERAExportDir : std::string(); };
       },
       [] {
         delete frmFtp;
         frmFtp = nullptr;
       }},
      Plain(frmVendorCH),
      Plain(frmSetupReceiver),
      Plain(frmReports),
      Plain(frm835View),
      Plain(frm835Autopost),
      WithFormCreate(frm835Setup),
      Plain(frmRemitTRN),
      Plain(frmNewCAS),
      Plain(frmRemitCLA),
      Plain(frm835Rpt),
      Plain(frm835Adjs),
      Plain(frmRemitInfo),
      Plain(frmICDVerChoice),
  };
}

}  // namespace

bool CreateWindows(const StartupOptions& options) {
  QApplication::setApplicationName("Quorvane");
  QApplication::setApplicationDisplayName("Quorvane");
  ResetPracticeContext();
  try {
    for (const Window& window : StartupOrder(options)) {
      if (ui::Terminated()) break;
      window.create();
    }
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    ui::Terminate(kStartFailed);
  }
  // A start that ends here never completes: its timer has nothing left to do.
  if (ui::Terminated() && frmMain) frmMain->MedisoftTimer->stop();
  return !ui::Terminated();
}

void DestroyWindows() {
  const std::vector<Window> order = StartupOrder({});
  for (auto it = order.rbegin(); it != order.rend(); ++it) it->destroy();
}

#include "claims/VerificationReport.h"

#include <algorithm>
#include <optional>

#include "platform/report/PreviewWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "shell/ProgressWindow.h"

TfrmReports* frmReports = nullptr;

namespace {

// The report of a large build takes a while to make: the Progress window shows the claims
// walked, then the bands laid out in pages, and closes before the preview shows.
class ReportProgress {
 public:
  ReportProgress() {
    if (!frmProgress) return;
    frmProgress->Label1->setText("EMC Verification");
    frmProgress->gTotal->Restart(2);
    frmProgress->gCurrent->Restart(1);
    frmProgress->Show();
  }
  ~ReportProgress() { Close(); }
  ReportProgress(const ReportProgress&) = delete;
  ReportProgress& operator=(const ReportProgress&) = delete;

  void Close() {
    if (frmProgress && shown_) frmProgress->Close();
    shown_ = false;
  }

  // The next step of the making, told its parts done so far of all; pending window messages
  // are processed every few parts.
  report::Progress Step() {
    if (frmProgress) frmProgress->gTotal->AddProgress(1);
    return [](std::size_t done, std::size_t total) {
      if (!frmProgress || (done % kPartsBetweenMessages != 0 && done != total)) return;
      frmProgress->gCurrent->SetMaxValue(static_cast<int>(std::max<std::size_t>(total, 1)));
      frmProgress->gCurrent->SetProgress(static_cast<int>(done));
      ui::ProcessMessages();
    };
  }

 private:
  static constexpr std::size_t kPartsBetweenMessages = 64;
  bool shown_ = frmProgress != nullptr;
};

}  // namespace


TfrmReports::TfrmReports()
    : qryReceivers(&connVelkarRep),
      tblEMCProvidersRep(&connVelkarRep, "Providers"),
      tblEMCClaimsRep(&connVelkarRep, "Claims"),
      tblEMCTransactionsRep(&connVelkarRep, "Transactions"),
      fileNameLabel_(std::make_unique<QLabel>()),
      versionLabel_(std::make_unique<QLabel>()) {
  QRLabel1 = fileNameLabel_.get();
  QRLabel11 = versionLabel_.get();
  qryReceivers.SQL.Add("Select Distinct [EDIReceiver], [EDIReceiverName] From Providers");
  tblEMCProvidersRep.IndexName = "EDIReceiver;PROVIDER;INSURANCE;FACILITY";
  tblEMCClaimsRep.IndexName = "ID";
  tblEMCTransactionsRep.IndexName = "CLAIMNUMBER";
}

TfrmReports::~TfrmReports() = default;

void TfrmReports::LinkProvidersToReceiver() {
  if (!tblEMCProvidersRep.Active()) return;
  if (qryReceivers.Active() && !qryReceivers.IsEmpty()) {
    const db::Value receiver(qryReceivers.FieldByName("EDIReceiver").AsString());
    tblEMCProvidersRep.SetRange({receiver}, {receiver});
  } else {
    tblEMCProvidersRep.CancelRange();
  }
  tblEMCProvidersRep.First();
}

void TfrmReports::LinkClaimsToProvider() {
  if (tblEMCProvidersRep.Active() && !tblEMCProvidersRep.Eof()) {
    const db::Value id(tblEMCProvidersRep.FieldByName("ID").AsInteger());
    tblEMCClaimsRep.SetRange({id}, {id});
  } else if (tblEMCClaimsRep.Active()) {
    tblEMCClaimsRep.CancelRange();
  }
  if (tblEMCClaimsRep.Active()) tblEMCClaimsRep.First();
}

void TfrmReports::LinkTransactionsToClaim() {
  if (tblEMCClaimsRep.Active() && !tblEMCClaimsRep.Eof()) {
    const db::Value claim(tblEMCClaimsRep.FieldByName("ClaimNumber").AsInteger());
    tblEMCTransactionsRep.SetRange({claim}, {claim});
  } else if (tblEMCTransactionsRep.Active()) {
    tblEMCTransactionsRep.CancelRange();
  }
  if (tblEMCTransactionsRep.Active()) tblEMCTransactionsRep.First();
}

void TfrmReports::OpenData() {
  qryReceivers.Open();
  tblEMCProvidersRep.Open();
  // The details open on the rows of their master's first row, as their links narrow them: a
  // build of many claims is never read whole into memory.
  LinkClaimsToProvider();
  tblEMCClaimsRep.Open();
  LinkTransactionsToClaim();
  tblEMCTransactionsRep.Open();
}

void TfrmReports::CloseData() {
  tblEMCTransactionsRep.Close();
  tblEMCClaimsRep.Close();
  tblEMCProvidersRep.Close();
  qryReceivers.Close();
}

void TfrmReports::QRSubDetail1BeforePrint() {
  // Trailing blanks of a Char value do not count; anything but exactly "No" prints on white.
  auto colorOf = [this](const char* field) {
    std::string value = tblEMCClaimsRep.FieldByName(field).AsString();
    value.erase(value.find_last_not_of(' ') + 1);
    return value == "No" ? QColor(Qt::yellow) : QColor(Qt::white);
  };
  SignatureColor = colorOf("SignatureOnFile");
  AssignmentColor = colorOf("AcceptAssignment");
}

void TfrmReports::ShowEMCReport(const std::string& folder, bool printerPrompt,
                                const emc::FileClaims* fileClaims) {
  connVelkarRep.Disconnect();
  connVelkarRep.SetConnectPath(folder);
  // The data is open only while the report is shown, whatever happens meanwhile.
  struct Closer {
    TfrmReports& form;
    ~Closer() {
      form.CloseData();
      form.connVelkarRep.Disconnect();
    }
  } closer{*this};

  ReportProgress progress;

  std::optional<report::Report> report;
  {
    // Another workstation's build replaces the tables' rows at any moment: the report is made of
    // one state of them.
    db::Connection::ReadTransaction view(connVelkarRep);
    OpenData();
    if (fileClaims && emc::ReadClaims(connVelkarRep) != *fileClaims) {
      progress.Close();
      ui::ShowMessage(
          "The verification report of this claim file cannot be shown: another workstation has built claims "
          "since, and the work tables now hold its claims. The claim file itself is unchanged.");
      return;
    }
    report = QuickRep1(progress.Step());
  }
  Preview().Load(std::move(*report), PrinterSetup, false, progress.Step());
  progress.Close();
  if (printerPrompt) PrinterSetup.Execute();
  Preview().ShowLoaded();
}

report::PreviewWindow& TfrmReports::Preview() {
  if (!preview_) preview_ = std::make_unique<report::PreviewWindow>();
  return *preview_;
}

#include "claims/VerificationReport.h"

#include <optional>

#include "platform/report/PreviewWindow.h"
#include "platform/ui/Messages.h"

TfrmReports* frmReports = nullptr;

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
  if (!tblEMCClaimsRep.Active()) return;
  if (tblEMCProvidersRep.Active() && !tblEMCProvidersRep.Eof()) {
    const db::Value id(tblEMCProvidersRep.FieldByName("ID").AsInteger());
    tblEMCClaimsRep.SetRange({id}, {id});
  } else {
    tblEMCClaimsRep.CancelRange();
  }
  tblEMCClaimsRep.First();
}

void TfrmReports::LinkTransactionsToClaim() {
  if (!tblEMCTransactionsRep.Active()) return;
  if (tblEMCClaimsRep.Active() && !tblEMCClaimsRep.Eof()) {
    const db::Value claim(tblEMCClaimsRep.FieldByName("ClaimNumber").AsInteger());
    tblEMCTransactionsRep.SetRange({claim}, {claim});
  } else {
    tblEMCTransactionsRep.CancelRange();
  }
  tblEMCTransactionsRep.First();
}

void TfrmReports::OpenData() {
  qryReceivers.Open();
  tblEMCProvidersRep.Open();
  tblEMCClaimsRep.Open();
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

  std::optional<report::Report> report;
  {
    // Another workstation's build replaces the tables' rows at any moment: the report is made of
    // one state of them.
    db::Connection::ReadTransaction view(connVelkarRep);
    OpenData();
    if (fileClaims && emc::ReadClaims(connVelkarRep) != *fileClaims) {
      ui::ShowMessage(
          "The verification report of this claim file cannot be shown: another workstation has built claims "
          "since, and the work tables now hold its claims. The claim file itself is unchanged.");
      return;
    }
    report = QuickRep1();
  }
  if (printerPrompt) PrinterSetup.Execute();
  Preview().Preview(*report, PrinterSetup);
}

report::PreviewWindow& TfrmReports::Preview() {
  if (!preview_) preview_ = std::make_unique<report::PreviewWindow>();
  return *preview_;
}

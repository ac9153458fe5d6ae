// Write837: the interchange envelope, one transaction set per EDI receiver, and the failure
// handling of the writing.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "claims/ClaimOptionsWindow.h"
#include "claims/ControlNumber.h"
#include "claims/InterchangeState.h"
#include "claims/VerificationReport.h"
#include "platform/db/Date.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/ui/Pump.h"
#include "shell/Helpers.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "x12/ANSI5010Segments.h"

namespace {

// The class name of a failure, as the error list shows it ("db::DbError").
std::string ClassName(const std::exception& e) {
  const char* mangled = typeid(e).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

void SelectItem(QComboBox* combo, const char* item) {
  if (combo->currentText() == item) return;
  const int index = combo->findText(item);
  if (index >= 0) combo->setCurrentIndex(index);
}

// BHT03: day of the year * 1000000 + seconds since midnight, then the milliseconds as three
// digits.
std::string ReferenceIdentification() {
  const os::LocalTime now = os::Now();
  const long long day = db::Date(now.year, now.month, now.day).DayOfYear();
  const long long seconds = now.hour * 3600 + now.minute * 60 + now.second;
  char ms[8];
  std::snprintf(ms, sizeof ms, "%03d", now.millisecond % 1000);
  return std::to_string(day * 1000000 + seconds) + ms;
}

}  // namespace

std::string ClaimBuilder::ClaimFilePath(Writer& w) {
  ClaimFileNaming naming;
  naming.partner = gPartner;
  naming.institutional = !Professional();
  naming.receiverFileName = Text(qryEDIReceiver, "FileName");
  naming.receiverExtra2 = Text(qryEDIReceiver, "Extra 2");
  naming.now = os::Now();
  const std::vector<std::string> folders = {
      gWorkDir, gReportDir, gReportDir.empty() ? std::string() : gReportDir + "Archive" + PathDelim};
  w.controlNumber = FreeControlNumber(ClaimControlNumber(naming.now, kind_.controlNumberBase), folders,
                                      [&naming](int n) { return ClaimFileName(naming, n); });
  return gWorkDir + ClaimFileName(naming, w.controlNumber);
}

std::string ClaimBuilder::Write837(bool Diagnostic, const std::string& ClmSeq) {
  if (!Professional()) {
    qryUBDefaults.Close();
    qryUBDefaults.Open();
    if (frmOutput) frmOutput->mmoOutput->Clear();
  }
  Writer w;
  w.Diagnostic = Diagnostic;
  w.ClmSeq = ClmSeq;
  writingClmSeq_ = ClmSeq;
  // The file takes its claim-file name only when it is complete and free of errors; a build
  // that fails shows the part written (diagnostic builds) and deletes it.
  try {
    WriteInterchange(w);
    if (!tErrFound) {
      txtOutput.Complete();
      return w.path;
    }
  } catch (const std::exception& e) {
    errString += "\n\r" + ClassName(e) + " " + e.what() + "\n";
    tErrFound = true;
  }
  txtOutput.Close();
  if (Diagnostic && frmOutput && os::FileExists(txtOutput.WritingPath()))
    frmOutput->mmoOutput->LoadFromFile(txtOutput.WritingPath());
  txtOutput.Discard();
  return "";
}

void ClaimBuilder::WriteInterchange(Writer& w) {
  w.path = ClaimFilePath(w);
  const std::string isa11(1, gPartner == "TMHP" ? kTMHPRepetitionSeparator : kRepetitionSeparator);
  tErrFound = false;
  tblEMCProviders.Open();
  tblEMCClaims.Open();
  tblEMCTransactions.Open();
  qryPractice.Open();
  qryEDIReceiver.Close();
  qryEDIReceiver.ParamByName("cod").SetString(gReceiverCode);
  qryEDIReceiver.Open();
  txtOutput.Open(w.path);
  qryReceivers.Open();
  if (frmProgress) {
    frmProgress->gTotal->SetMaxValue(qryReceivers.RecordCount());
    frmProgress->gTotal->SetProgress(0);
    frmProgress->gCurrent->SetProgress(0);
  }
  X12Writer().DiagnosticMode = lDiagnostic;

  // AVAILITY takes fixed qualifiers; the controls keep them until the program ends.
  Tfrm837& options = Options();
  if (gPartner == "AVAILITY") {
    SelectItem(options.cmbIRQualifier, "01");
    SelectItem(options.cmbISQualifier, "ZZ");
  }

  // The selection statements, for support.
  if (Professional() && Diagnostic2) {
    auto statement = [this](const db::SqlLines& lines) {
      for (int i = 0; i < lines.Count(); ++i) txtOutput.WriteLine(lines[i]);
    };
    statement(qryReceivers.SQL);
    txtOutput.WriteLine(qryReceivers.ParamByName("prog").GetValue().ToText());
    txtOutput.WriteLine(qryReceivers.ParamByName("prog2").GetValue().ToText());
    statement(qryBillingProvider.SQL);
    statement(qryClaim.SQL);
    // The clerk's values are parameters of the statements: list them too.
    const std::pair<const char*, const std::string*> values[] = {{"batch", &filters_.batch},
                                                                 {"chartfrom", &filters_.chartFrom},
                                                                 {"chartto", &filters_.chartTo},
                                                                 {"claimfrom", &filters_.claimFrom},
                                                                 {"claimto", &filters_.claimTo},
                                                                 {"providerfrom", &filters_.providerFrom},
                                                                 {"providerto", &filters_.providerTo},
                                                                 {"billingfrom", &filters_.billingCodeFrom},
                                                                 {"billingto", &filters_.billingCodeTo},
                                                                 {"createdfrom", &filters_.createdFrom},
                                                                 {"createdto", &filters_.createdTo}};
    for (const auto& [name, value] : values)
      if (!value->empty()) txtOutput.WriteLine(std::string(name) + ": " + *value);
  }

  const bool capario = Professional() && gPartner == "CAPARIO";
  const std::string senderID = Text(qryEDIReceiver, "Interchange_SenderID");
  const std::string receiverID = Text(qryEDIReceiver, "Interchange_ReceiverID");
  const std::string isa15 =
      InCodeList(";Active;Production;", Text(qryEDIReceiver, "Transmission Mode")) ? "P" : "T";
  txtOutput.Write(SegISA(capario ? gSubmitterPassword : "", capario ? gSubmitterID : "", senderID, receiverID,
                         "1", isa15, w.controlNumber, isa11,
                         options.cmbIRQualifier->currentText().toStdString(),
                         options.cmbISQualifier->currentText().toStdString()));
  const std::string gs02 =
      gPartner == "AVAILITY" ? gAvailitySenderCode : Text(qryEDIReceiver, "Application_Sender_Code");
  txtOutput.Write(SegGS("HC", gs02, Text(qryEDIReceiver, "Application_Receiver_Code"),
                        kind_.implementationGuide, w.controlNumber));
  if (senderID.empty())
    AddError("EDI Receiver is not setup properly. Review the Interchange Sender ID field.");
  if (receiverID.empty())
    AddError("EDI Receiver is not setup properly. Review the Interchange Receiver ID field.");

  for (qryReceivers.First(); !qryReceivers.Eof(); qryReceivers.Next()) {
    qryBillingProvider.Close();
    qryBillingProvider.ParamByName("rec").SetString(Text(qryReceivers, "Code"));
    qryBillingProvider.Open();
    if (!qryBillingProvider.IsEmpty()) WriteTransactionSet(w);
    if (!Professional()) {
      txtOutput.Pause();
      ui::ProcessMessages();
    }
    if (frmProgress) frmProgress->gTotal->AddProgress(1);
  }

  txtOutput.Write(SegGE(w.transactionSets, w.controlNumber));
  txtOutput.Write(SegIEA(1, w.controlNumber));
  txtOutput.Close();
  if (frmReports && frmReports->QRLabel1) {
    const std::string name = w.path.substr(w.path.find_last_of(PathDelim) + 1);
    frmReports->QRLabel1->setText(QString::fromStdString("File Name:  " + name));
  }

  if (w.fileClaims == 0) AddError("There are no claims to be sent. ");
  updtClaimNullFacility.ExecSQL();
}

void ClaimBuilder::WriteTransactionSet(Writer& w) {
  ++w.transactionSets;
  X12Writer().SegmentCount = 0;
  X12Writer().LoopLabel = kLabelTransactionSetHeader;
  txtOutput.Write(SegST(w.transactionSets, "837", kind_.implementationGuide));
  txtOutput.Write(SegBHT("00", ReferenceIdentification(), "CH", "0019"));

  // 1000A submitter.
  X12Writer().LoopLabel = kLabel1000A;
  std::string submitter = Text(qryPractice, "Practice Name");
  if (Professional() && Options().cbCustom1000A->isChecked() && !Text(qryReceivers, "Comment").empty())
    submitter = Text(qryReceivers, "Comment");
  std::string submitterID = Text(qryReceivers, "Submitter ID 2");
  if (submitterID.empty()) submitterID = Text(qryEDIReceiver, "Submitter ID 1");
  txtOutput.Write(SegNM1("41", "2", submitter, "", "", "46", submitterID, ""));
  std::string contact = Text(qryEDIReceiver, "Contact");
  if (contact.empty()) contact = "ANY BODY";
  const std::string phone = Text(qryPractice, "Phone");
  txtOutput.Write(SegPER(contact, "TE", phone, "EX", AlphaNumOnly(GetFileVersion(), true), "", ""));
  if (phone.size() != 13)
    AddError("This practice does not have a phone number in Practice Information. It is a required element.");

  // 1000B receiver.
  X12Writer().LoopLabel = kLabel1000B;
  std::string receiverID;
  if (Professional()) {
    receiverID = Text(qryEDIReceiver, "Extra 2");
    if (receiverID.size() < 2) receiverID = Text(qryEDIReceiver, "Interchange_ReceiverID");
  } else if (gPartner == "EMDEON") {
    receiverID = Text(qryEDIReceiver, "Interchange_ReceiverID");
  } else if (gPartner == "TMHP") {
    const bool production = InCodeList(";Active;Production;", Text(qryEDIReceiver, "Transmission Mode"));
    receiverID = production ? "617591011C21P" : "617591011C21T";
  } else {
    receiverID = Text(qryEDIReceiver, "Extra 1");
    if (receiverID.empty()) receiverID = "ZMIXED";
  }
  txtOutput.Write(SegNM1("40", "2", Text(qryReceivers, "Name"), "", "", "46", receiverID, ""));

  w.level = 0;
  X12Writer().LoopLabel = kLabel2000A;
  for (qryBillingProvider.First(); !qryBillingProvider.Eof(); qryBillingProvider.Next()) {
    WriteGroup(w);
    X12Writer().LoopLabel = kLabel2010AA;
  }
  X12Writer().LoopLabel = kLabelTransactionSetTrailer;
  txtOutput.Write(SegSE(w.transactionSets));
}

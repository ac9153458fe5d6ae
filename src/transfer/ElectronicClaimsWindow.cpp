#include "transfer/ElectronicClaimsWindow.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <chrono>
#include <initializer_list>
#include <utility>

#include "claims/BatchIndex.h"
#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/VerificationReport.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "shell/OutputWindow.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/SetupWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/IcdVersionChoiceWindow.h"
#include "transfer/TransferWindow.h"

Tfrm837Claims* frm837Claims = nullptr;

namespace {

using ui::Named;

// The in-house test submitter IDs, for which "Assume Production" is offered.
constexpr const char* kTestSubmitters = "bimloch358;tornwick";

const QDate kFirstCreated(1980, 1, 1);
const QDate kLastCreated(2050, 12, 31);

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLineEdit* Edit(QWidget* owner, const char* name, int maxLength, bool upperCase) {
  auto* edit = Named(new QLineEdit(owner), name);
  if (maxLength > 0) edit->setMaxLength(maxLength);
  if (upperCase) ui::KeepUpperCase(edit);
  return edit;
}

QToolButton* SearchButton(QWidget* owner, const char* name) {
  auto* button = Named(new QToolButton(owner), name);
  button->setText("...");
  button->setToolTip("Search");
  return button;
}

// A captioned group of a From and a To box, each with its search button when it has one.
QGroupBox* Range(QWidget* owner, const QString& caption, QWidget* from, QWidget* to,
                 QToolButton* searchFrom = nullptr, QToolButton* searchTo = nullptr) {
  auto* group = new QGroupBox(caption, owner);
  auto* rows = new QFormLayout(group);
  auto row = [](QWidget* box, QToolButton* search) -> QLayout* {
    auto* line = new QHBoxLayout;
    line->addWidget(box, 1);
    if (search) line->addWidget(search);
    return line;
  };
  rows->addRow("From", row(from, searchFrom));
  rows->addRow("To", row(to, searchTo));
  return group;
}

// The From and To edits of a range: their names, length (0: any) and letter case.
struct EditPair {
  const char* fromName;
  const char* toName;
  int maxLength;
  bool upperCase;
};

// A range group of two edits, created into from and to.
QGroupBox* EditRange(QWidget* owner, const QString& caption, const EditPair& pair, QLineEdit*& from,
                     QLineEdit*& to, QToolButton* searchFrom = nullptr, QToolButton* searchTo = nullptr) {
  from = Edit(owner, pair.fromName, pair.maxLength, pair.upperCase);
  to = Edit(owner, pair.toName, pair.maxLength, pair.upperCase);
  return Range(owner, caption, from, to, searchFrom, searchTo);
}

QDateEdit* DateEdit(QWidget* owner, const char* name) {
  auto* date = Named(new QDateEdit(owner), name);
  date->setCalendarPopup(true);
  date->setDisplayFormat("M/d/yyyy");
  return date;
}

}  // namespace

Tfrm837Claims::Tfrm837Claims(QWidget* parent) : ui::Form(parent) {
  setObjectName("frm837Claims");
  setWindowTitle("Electronic Claims");

  PageControl1 = Named(new QTabWidget(this), "PageControl1");

  auto* sendTab = new QWidget(PageControl1);
  auto* send = new QVBoxLayout(sendTab);
  rgClaimSeq = Named(new ui::RadioGroup("Claim Sequence", sendTab), "rgClaimSeq");
  rgClaimSeq->SetItems({"Primary", "Secondary"});
  rgClaimSeq->SetItemIndex(0);
  rgClaimType = Named(new ui::RadioGroup("Claim Type", sendTab), "rgClaimType");
  rgClaimType->SetItems({"Professional (1500)", "Institutional (UB)"});
  rgTHCICQuarter = Named(new ui::RadioGroup("THCIC Quarterly Submission", sendTab), "rgTHCICQuarter");
  rgTHCICQuarter->SetItems({"Last Quarter of Previous Year", "1st Quarter This Year", "2nd Quarter This Year",
                            "3rd Quarter This Year"});
  auto* groups = new QHBoxLayout;
  groups->addWidget(rgClaimSeq);
  groups->addWidget(rgClaimType);
  send->addLayout(groups);
  send->addWidget(rgTHCICQuarter);
  cbDiagnostic =
      Named(new QCheckBox("Do not send file. (For diagnostic purposes only)", sendTab), "cbDiagnostic");
  cbDiagnostic2 = Named(new QCheckBox("Include Queries", sendTab), "cbDiagnostic2");
  cbProduction = Named(new QCheckBox("Assume Production", sendTab), "cbProduction");
  cbProduction->setVisible(false);
  for (QCheckBox* box : {cbDiagnostic, cbDiagnostic2, cbProduction}) send->addWidget(box);
  send->addStretch(1);
  PageControl1->addTab(sendTab, "Send Claims");

  auto* filterTab = new QWidget(PageControl1);
  auto* filters = new QVBoxLayout(filterTab);
  SpeedButton1 = SearchButton(filterTab, "SpeedButton1");
  SpeedButton2 = SearchButton(filterTab, "SpeedButton2");
  SpeedButton3 = SearchButton(filterTab, "SpeedButton3");
  SpeedButton4 = SearchButton(filterTab, "SpeedButton4");
  edtDCFrom = DateEdit(filterTab, "edtDCFrom");
  edtDCTo = DateEdit(filterTab, "edtDCTo");
  auto* ranges = new QGridLayout;
  ranges->addWidget(EditRange(filterTab, "Chart Number", {"edtChartFrm", "edtChartTo", 8, true}, edtChartFrm,
                              edtChartTo, SpeedButton1, SpeedButton2),
                    0, 0);
  ranges->addWidget(
      EditRange(filterTab, "Claim Number", {"edtClaimFrm", "edtClaimTo", 0, false}, edtClaimFrm, edtClaimTo),
      0, 1);
  ranges->addWidget(EditRange(filterTab, "Claim Provider", {"edtProviderFrm", "edtProviderTo", 5, true},
                              edtProviderFrm, edtProviderTo, SpeedButton3, SpeedButton4),
                    1, 0);
  ranges->addWidget(
      EditRange(filterTab, "Claim Billing Code", {"edtCodeFrm", "edtCodeTo", 2, true}, edtCodeFrm, edtCodeTo),
      1, 1);
  ranges->addWidget(Range(filterTab, "Claim Date Created", edtDCFrom, edtDCTo), 2, 0);
  edtBatch = Edit(filterTab, "edtBatch", 9, false);
  filters->addLayout(ranges);
  auto* batch =
      Named(new QGroupBox("Batch Number (Caution, this will bill regardless of Claim Status)", filterTab),
            "gbBatch");
  batch->setStyleSheet("QGroupBox { color: red; }");
  (new QVBoxLayout(batch))->addWidget(edtBatch);
  filters->addWidget(batch);
  filters->addStretch(1);
  PageControl1->addTab(filterTab, "Claim Filters");

  Button1 = Named(new QPushButton("&Send Claims", this), "Button1");
  btnDownload = Named(new QPushButton("Download", this), "btnDownload");
  btnViewReports = Named(new QPushButton("View Reports", this), "btnViewReports");
  Button4 = Named(new QPushButton("Open Verifcation", this), "Button4");
  Button2 = Named(new QPushButton("&Close", this), "Button2");
  auto* panel = new QVBoxLayout;
  for (QPushButton* button : {Button1, btnDownload, btnViewReports, Button4, Button2}) {
    button->setAutoDefault(false);
    panel->addWidget(button);
  }
  panel->addStretch(1);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(panel);

  // A handler's error reaches the clerk as a message: the dialog stays usable.
  auto guarded = [this](QAbstractButton* button, void (Tfrm837Claims::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { ui::ShowingErrors([this, handler] { (this->*handler)(); }); });
  };
  guarded(Button1, &Tfrm837Claims::Button1Click);
  guarded(btnDownload, &Tfrm837Claims::btnDownloadClick);
  guarded(btnViewReports, &Tfrm837Claims::btnViewReportsClick);
  guarded(Button4, &Tfrm837Claims::Button4Click);
  guarded(SpeedButton1, &Tfrm837Claims::SpeedButton1Click);
  guarded(SpeedButton2, &Tfrm837Claims::SpeedButton2Click);
  guarded(SpeedButton3, &Tfrm837Claims::SpeedButton3Click);
  guarded(SpeedButton4, &Tfrm837Claims::SpeedButton4Click);
  connect(Button2, &QPushButton::clicked, this, &Tfrm837Claims::Button2Click);
  connect(rgTHCICQuarter, &ui::RadioGroup::itemIndexChanged, this, &Tfrm837Claims::rgTHCICQuarterClick);
  edtClaimTo->installEventFilter(this);

  ClearEdits();
}

void Tfrm837Claims::EnableButtons(bool cEnabled) {
  // The dialog's own buttons: a window shown over the dialog (the transfer window) keeps its own.
  for (QPushButton* button : findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    button->setEnabled(cEnabled);
}

void Tfrm837Claims::ClearEdits() {
  for (QLineEdit* edit : {edtChartFrm, edtChartTo, edtClaimFrm, edtClaimTo, edtProviderFrm, edtProviderTo,
                          edtCodeFrm, edtCodeTo, edtBatch})
    edit->clear();
  for (QCheckBox* box : {cbDiagnostic, cbDiagnostic2, cbProduction}) box->setChecked(false);
  edtDCFrom->setDate(kFirstCreated);
  edtDCTo->setDate(kLastCreated);
}

std::vector<std::string> Tfrm837Claims::FiltersArray() const {
  auto date = [](const QDateEdit* edit) { return edit->date().toString("MM/dd/yyyy").toStdString(); };
  auto text = [](const QLineEdit* edit) { return edit->text().toStdString(); };
  return {text(edtChartFrm),    text(edtChartTo), text(edtClaimFrm), text(edtClaimTo),
          text(edtProviderFrm), text(edtProviderTo), text(edtCodeFrm), text(edtCodeTo),
          date(edtDCFrom),      date(edtDCTo),      text(edtBatch)};
}

bool Tfrm837Claims::Rebuild() const {
  return !edtBatch->text().isEmpty() || (!edtClaimFrm->text().isEmpty() && edtClaimFrm->text() == edtClaimTo->text());
}

std::string Tfrm837Claims::ClaimSeq() const { return rgClaimSeq->ItemIndex() == 1 ? "S" : "P"; }

namespace {

// Enables the dialog's buttons again however a send or download run ends.
class ButtonsDisabled {
 public:
  explicit ButtonsDisabled(Tfrm837Claims& dialog) : dialog_(dialog) { dialog_.EnableButtons(false); }
  ~ButtonsDisabled() { dialog_.EnableButtons(true); }
  ButtonsDisabled(const ButtonsDisabled&) = delete;
  ButtonsDisabled& operator=(const ButtonsDisabled&) = delete;

 private:
  Tfrm837Claims& dialog_;
};

// Deletes the claim file of a run unless the run kept it: a file that was not sent (nor built
// for the clerk to send) never stays in the work folder, also when a step throws.
class UnsentFile {
 public:
  explicit UnsentFile(std::string path) : path_(std::move(path)) {}
  ~UnsentFile() {
    if (!kept_ && !path_.empty()) os::DeleteFile(path_);
  }
  UnsentFile(const UnsentFile&) = delete;
  UnsentFile& operator=(const UnsentFile&) = delete;
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of(PathDelim) + 1); }

// Copies the claim file claimName, held in from, to the export folder under name; a copy that
// fails is told.
void CopyToExport(const std::string& claimName, const std::string& from, const std::string& folder,
                  const std::string& name) {
  if (!os::CopyFile(from, folder + name))
    ui::ShowMessage("The claim file " + claimName + " could not be copied to the claims export folder " +
                    folder + ": " + os::LastFileError());
}

// The claim file as it goes up, copied beside it under a temporary name that no listing shows:
// the export copy is made from it once the file has left, because the transfer may rename the
// file (".dat") and the report inbox rewrites the file it takes in and stores it under an
// upper-case name. Removed when the send run ends.
class SentFileCopy {
 public:
  explicit SentFileCopy(const std::string& path) {
    if (path.empty()) return;
    path_ = ExtractPathOf(path) + os::kTempPrefix + "sent-" + FileNameOf(path);
    os::CopyFile(path, path_);  // a copy that fails is told when the export copy is made from it
  }
  ~SentFileCopy() {
    if (!path_.empty()) os::DeleteFile(path_);
  }
  SentFileCopy(const SentFileCopy&) = delete;
  SentFileCopy& operator=(const SentFileCopy&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

void Tfrm837Claims::SendClaims() {
  if (frmFTPSetup && frmFTPSetup->rgEncryptionType->ItemIndex() < 0) frmFTPSetup->rgEncryptionType->SetItemIndex(0);
  if (frmFtp && frmFTPSetup) frmFtp->ftpConn.Passive = !frmFTPSetup->chkPassiveFTP->isChecked();
  if (PointERAExport) PointERAExport(IncludeSlashUpper(frmSetup ? frmSetup->edtERAExport->text().toStdString() : ""));
  // The build recreates the EMC work tables: nothing may hold them open.
  for (ClaimBuilder* builder : {static_cast<ClaimBuilder*>(frm837i), static_cast<ClaimBuilder*>(frm837p)})
    if (builder) builder->connVelkar.Disconnect();
  if (frmReports) frmReports->connVelkarRep.Disconnect();

  ButtonsDisabled disabled(*this);
  const int claimType = rgClaimType->ItemIndex();
  ClaimBuilder* builder = claimType == 0   ? static_cast<ClaimBuilder*>(frm837p)
                          : claimType == 1 ? static_cast<ClaimBuilder*>(frm837i)
                                           : nullptr;
  if (!builder) return;
  builder->Diagnostic2 = cbDiagnostic2->isChecked();
  const std::string path = builder->BuildAnsiFile(FiltersArray(), gPartner, ClaimSeq(), Rebuild(), cbDiagnostic->isChecked());
  UnsentFile file(path);

  if (builder->gErrFound &&
      ui::AskYesNo("An error was encountered during file creation. It should be corrected before transmitting the "
                   "file. Do you wish to print a report?") &&
      frmOutput)
    frmOutput->ShowModal();
  if (builder->dErrFound) ChooseICDVersion();
  if (path.empty()) return;

  if (cbDiagnostic->isChecked()) {
    if (frmOutput) {
      frmOutput->mmoOutput->LoadFromFile(path);
      frmOutput->ShowModal();
    }
    return;
  }

  // The report of this file's rows: another workstation may have built since.
  if (claimType == 0)
    frm837p->PrintEMCProf(&builder->FileClaims);
  else
    frm837i->PrintEMCInst(&builder->FileClaims);
  if (!ui::AskYesNo("Do you wish to send claims now?")) return;

  const bool buildOnly = frm837 && frm837->cbBuildOnly->isChecked();
  const bool thcic = frm837 && frm837->cbTHCIC->isChecked();
  const bool transmit = !buildOnly && !thcic;
  const SentFileCopy sent(transmit && frmSetup && !frmSetup->edt837Export->text().isEmpty() ? path : "");
  const bool transmitted = transmit && TransmitClaims(path);
  if (transmit && !transmitted) return;
  file.Keep();

  // The file has left (or stands for the clerk to send): a failure to record or copy it is
  // told, and the claims are still marked, so that they are never sent a second time.
  ui::ShowingErrors([&] { batchindex::AddBatchIndex(*builder, path); });
  ui::ShowingErrors([&] { CopyToExportFolder(path, transmitted ? sent.Path() : path, buildOnly); });

  if (thcic) return;
  // The claims of this file, as its build recorded them: the work tables may hold another
  // workstation's build by now.
  if (rgClaimSeq->ItemIndex() == 1)
    SetBillStatus2(builder->FileClaims);
  else
    SetBillStatus1(builder->FileClaims);
  if (transmitted) ReceiveOnly();
}

void Tfrm837Claims::CopyToExportFolder(const std::string& path, const std::string& source, bool buildOnly) {
  std::string folder = frmSetup ? frmSetup->edt837Export->text().toStdString() : "";
  if (folder.empty()) {
    // The clerk sends the built file by hand: the work folder is opened on it.
    if (buildOnly && frmSetup) {
      frmSetup->OpenWorkDir->setData(Q(gWorkDir));
      frmSetup->OpenWorkDir->trigger();
    }
    return;
  }
  if (!os::DirectoryExists(folder)) return;
  folder = IncludeSlashUpper(folder);
  frmSetup->edt837Export->setText(Q(folder));
  const std::string name = FileNameOf(path);
  if (gPartner != "INFINEDI") {
    CopyToExport(name, source, folder, name);
    return;
  }
  if (!buildOnly) return;
  const std::string fixedName =
      frmPracticeManagement && frmPracticeManagement->qryEDIRec.Active() ? frmPracticeManagement->EDIRecText("FileName") : "";
  if (fixedName.empty())
    ui::ShowMessage("Error, Filename is not setup in the EDI receiver.");
  else
    CopyToExport(name, source, folder, fixedName);
}

void Tfrm837Claims::ChooseICDVersion() {
  ui::ShowMessage(
      "One or more of your Payers does not have an ICD version specified. Please select one from the "
      "following prompt.");
  if (!frmICDVerChoice || !frmPracticeManagement) return;
  if (frmICDVerChoice->ShowModal() != ui::ModalResult::OK) return;
  switch (frmICDVerChoice->RadioGroup1->ItemIndex()) {
    case 0:
      frmPracticeManagement->UpdateDiagVer9.ExecSQL();
      break;
    case 1:
      frmPracticeManagement->UpdateDiagVer10b.ExecSQL();
      break;
    default:
      break;
  }
}

void Tfrm837Claims::showEvent(QShowEvent* event) {
  FormShow();
  ui::Form::showEvent(event);
}

void Tfrm837Claims::FormShow() {
  ClearEdits();
  if (frm837) {
    rgClaimType->SetItemIndex(frm837->rgClaimTypeDefault->ItemIndex());
    rgTHCICQuarter->setVisible(frm837->cbTHCIC->isChecked());
  }
  cbProduction->setVisible(std::string(kTestSubmitters).find(os::LowerAscii(gSubmitterID)) !=
                           std::string::npos);
}

void Tfrm837Claims::Button1Click() {
  // A receiver without a submitter ID has kBlankSubmitterID in the practice context.
  const std::string submitter =
      frmFTPSetup ? frmFTPSetup->edtSubmitterID->text().toStdString() : gSubmitterID;
  if (!IsSubmitterID(submitter)) {
    ui::ShowMessage("You do not have a submitter ID 1 for this EMC/EDI Receiver.");
    return;
  }
  SendClaims();
}

void Tfrm837Claims::btnDownloadClick() {
  // Nothing else of the dialog can run while the download runs.
  ButtonsDisabled disabled(*this);
  ReceiveOnly();
}

void Tfrm837Claims::btnViewReportsClick() {
  if (ViewCurrentReports)
    ViewCurrentReports(gReportDir, frmSetup ? frmSetup->edtERAExport->text().toStdString() : "");
  // The inbox may have learnt the Availity customer ID from a report: the receiver keeps it.
  if (gPartner == "AVAILITY" && !gAvailityCustID.empty() && frmPracticeManagement)
    frmPracticeManagement->UpdtAVCID(gReceiverCode, gAvailityCustID);
}

void Tfrm837Claims::Button4Click() {
  ui::ShowMessage(
      "This function is used to open previously saved EMC verification reports. The program will show you "
      "the last "
      "report you viewed. You have to click on the Open icon (folder at the top) and select the report that "
      "you "
      "saved.");
  if (frm837p) frm837p->PrintEMCProf();
}

void Tfrm837Claims::Button2Click() { Close(); }

void Tfrm837Claims::SpeedButton1Click() {
  if (frmPracticeManagement) edtChartFrm->setText(Q(frmPracticeManagement->SearchPatient()));
}

void Tfrm837Claims::SpeedButton2Click() {
  if (frmPracticeManagement) edtChartTo->setText(Q(frmPracticeManagement->SearchPatient()));
}

void Tfrm837Claims::SpeedButton3Click() {
  if (frmPracticeManagement) edtProviderFrm->setText(Q(frmPracticeManagement->SearchProvider()));
}

void Tfrm837Claims::SpeedButton4Click() {
  if (frmPracticeManagement) edtProviderTo->setText(Q(frmPracticeManagement->SearchProvider()));
}

void Tfrm837Claims::edtClaimToEnter() {
  if (edtClaimTo->text().isEmpty()) edtClaimTo->setText(edtClaimFrm->text());
}

void Tfrm837Claims::rgTHCICQuarterClick() {
  const int item = rgTHCICQuarter->ItemIndex();
  if (item < 0) return;
  using namespace std::chrono;
  const year_month_day today = os::Today();
  // The last quarter of the previous year lies in the year of today minus twelve months.
  const int year = static_cast<int>(item == 0 ? (today - months{12}).year() : today.year());
  const int firstMonth = item == 0 ? 10 : 1 + 3 * (item - 1);
  const QDate from(year, firstMonth, 1);
  edtDCFrom->setDate(from);
  edtDCTo->setDate(from.addMonths(3).addDays(-1));
}

bool Tfrm837Claims::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtClaimTo && event->type() == QEvent::FocusIn) edtClaimToEnter();
  return ui::Form::eventFilter(watched, event);
}

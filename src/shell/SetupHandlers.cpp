// Program Setup: loading and saving the settings files, the window's events and the handlers
// of its controls.
#include <QDate>
#include <exception>
#include <filesystem>

#include "platform/db/Date.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"
#include "shell/OutputWindow.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/PracticeUtilities.h"
#include "shell/SelfUpdate.h"
#include "shell/SettingsFiles.h"
#include "shell/SetupWindow.h"
#include "shell/TextHelpers.h"
#include "shell/UpdateSettings.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

QDate ToQDate(const db::Date& d) { return QDate(d.year, d.month, d.day); }
db::Date FromQDate(const QDate& d) { return db::Date(d.year(), d.month(), d.day()); }

// Enables a button again when the handler that disabled it ends, however it ends.
class Reenable {
 public:
  explicit Reenable(QWidget* w) : w_(w) { w_->setEnabled(false); }
  ~Reenable() { w_->setEnabled(true); }
  Reenable(const Reenable&) = delete;
  Reenable& operator=(const Reenable&) = delete;

 private:
  QWidget* w_;
};



}  // namespace

void TfrmSetup::SaveINI(const std::string& infile, int cTag) { settings_.Save(infile, cTag); }

void TfrmSetup::LoadINI(const std::string& infile, int cTag, int cTagBase) {
  settings_.Load(infile, cTag, cTagBase);
}

void TfrmSetup::btnSaveClick() {
  if (!PracticeContextComplete()) return;
  SaveINI(SharedSettingsFile(), kSharedSettingsTag);
  SaveINI(GlobalSettingsFile(), kGlobalSettingsTag);
  SaveINI(WorkstationSettingsFile(), kWorkstationSettingsTag);
}

void TfrmSetup::SaveAndClose() {
  // A file that cannot be written keeps the window open with the clerk's changes.
  if (ui::ShowingErrors([this] { btnSaveClick(); })) SetModalResult(ui::ModalResult::OK);
}

void TfrmSetup::btnCancelClick() {
  if (!ui::WaitProcessingMessages(PracticeContextComplete)) return;
  LoadINI(SharedSettingsFile(), kSharedSettingsTag, kSharedSettingsTag);
  LoadINI(GlobalSettingsFile(), kGlobalSettingsTag, kGlobalSettingsBase);
  LoadINI(WorkstationSettingsFile(), kWorkstationSettingsTag, kWorkstationSettingsTag);
}

void TfrmSetup::reject() {
  ui::ShowingErrors([this] { btnCancelClick(); });
  ui::Form::reject();
}

void TfrmSetup::FormCreate() {
  const db::Date today = db::Date::Today();
  dtRebillFrom->setDate(ToQDate(today.AddDays(-45)));
  dtRebillTo->setDate(ToQDate(today.AddDays(-21)));
}

void TfrmSetup::FormShow() {
  cbForceUpdate->setChecked(false);
  Label3->setText(Q("Available version..." + EDIVersion));
  edtLogmein123->clear();
  lblDataVersion->setText(Q("Data Version: " + std::to_string(gDataVersion)));
  lblReceiver->setText(Q(gReceiverCode));
  lblWorkDir->setText(Q("Working Directory: " + gWorkDir));
  lblDataDir->setText(Q("Data Directory: " + gDataDir));
  lblDataPath->setText(Q("Data Path: " + gDataPath));
  lblgReportDir->setText(Q("EDI Reports Directory: " + gReportDir));
  OpenWorkDir->setData(Q(gWorkDir));
  openDataDir->setData(Q(gDataDir));
  openReportDir->setData(Q(gReportDir));
  securityorigstat = cbUseSecurity->isChecked();
}

void TfrmSetup::OpenFolder(QAction* action) {
  const std::string folder = action->data().toString().toStdString();
  if (folder.empty()) return;
  if (!ShellOpen || !ShellOpen(folder)) ui::ShowMessage("Unable to open " + folder);
}

void TfrmSetup::lblWorkDirClick() { OpenWorkDir->trigger(); }
void TfrmSetup::lblgReportDirClick() { openReportDir->trigger(); }
void TfrmSetup::lblDataDirClick() { openDataDir->trigger(); }

void TfrmSetup::cbUse80Click() {
  gUpdatePort = cbUse80->isChecked() ? kUpdatePortAlternate : kUpdatePortDefault;
}

void TfrmSetup::cbUseVersion5Click() {
  if (!cbUseVersion5->isChecked()) return;
  // Names in the program folder compare without regard to case, as the updater's are written
  // in either.
  const std::string target = GetExeDir() + "updateme.exe";
  if (os::FileExists(os::MatchFileCase(target))) return;
  if (ui::MessageDlg("Update program version 5 is not present. Do you want to download it now?",
                     ui::DlgType::Information, ui::kYesNo) != ui::Button::Yes)
    return;
  try {
    ui::WaitCursor wait;
    DownloadUpdate(httpConn, "updateme.exe", cbUseProxy->isChecked());
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
  }
}

void TfrmSetup::cbUseSecurityClick() {
  if (!isVisible()) return;
  if (cbUseSecurity->isChecked() == securityorigstat) {
    restartprog = false;
  } else {
    ui::ShowMessage("This program must be restarted so changes can take affect.");
    restartprog = true;
  }
}

void TfrmSetup::SelectFolder(QLineEdit* edit, const std::string& proposedName) {
  const std::string current = edit->text().toStdString();
  if (!current.empty()) {
    OpenDialog1.InitialDir = current;
  } else if (OpenDialog1.InitialDir.empty()) {
    OpenDialog1.InitialDir = GetExeDir();
  }
  OpenDialog1.FilterIndex = 3;
  OpenDialog1.FileName = proposedName;
  if (!OpenDialog1.Execute()) return;
  std::string folder = ExtractPathOf(OpenDialog1.FileName);
  if (folder.size() > 1) folder.pop_back();  // without its final separator (the root keeps it)
  edit->setText(Q(folder));
}

void TfrmSetup::Button5Click() { SelectFolder(edt837Export, "ALL837.TXT"); }
void TfrmSetup::Button2Click() { SelectFolder(edtERAExport, "ALLEOB.TXT"); }
void TfrmSetup::Button1Click() { SelectFolder(edt270Export, "ALL270.TXT"); }
void TfrmSetup::Button3Click() { SelectFolder(edtAttachments, "ALL270.TXT"); }

void TfrmSetup::Button6Click() {
  // Stays disabled until the program is started again.
  Button6->setEnabled(false);
  try {
    if (UpdateERASupport) UpdateERASupport();
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
  }
}

void TfrmSetup::Button7Click() {
  if (!frmPracticeManagement) return;
  Reenable again(Button7);
  try {
    frmPracticeManagement->UpdateDiagVer.ExecSQL();
    ui::ShowMessage("Complete.");
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
  }
}

void TfrmSetup::Button4Click() {
  if (!frmPracticeManagement) return;
  Reenable again(Button4);
  ui::WaitCursor wait;
  if (ui::MessageDlg("Are you sure you want to mark claims?", ui::DlgType::Information, ui::kYesNo) !=
      ui::Button::Yes)
    return;
  try {
    db::Query& q = frmPracticeManagement->qryClaimPrimaryBillingDate;
    const std::string prog = RunningProgramFile();
    const bool include4010 = !Include4010Claims || Include4010Claims();
    q.ClearParams();
    q.ParamByName("bdat").SetDate(FromQDate(dtRebillFrom->date()));
    q.ParamByName("edat").SetDate(FromQDate(dtRebillTo->date()));
    q.ParamByName("prog").SetString(prog);
    q.ParamByName("prog2").SetString(include4010 ? kV3ProgramFile4010 : prog);
    const int64_t changed = q.ExecSQL();
    ui::ShowMessage(std::to_string(changed) + " claims changed");
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
  }
}

void TfrmSetup::Logmeinsupport() {
  const std::string pin = edtLogmein123->text().toStdString();
  if (DigitsOnly(pin).size() != 6) {
    ui::ShowMessage("Pin Code was not 6 digits.");
    return;
  }
  if (!frmOutput) return;
  // The PIN is posted as typed; the page decides what it accepts.
  const std::string body = "Code=" + net::UrlEncode(pin);
  frmOutput->BringBrowserToFront();
  try {
    net::HttpResponse page;
    {
      ui::WaitCursor wait;
      httpConn.UseProxy = cbUseProxy->isChecked();
      page = httpConn.Post(SupportPageUrl(), body, {"Content-Type: application/x-www-form-urlencoded"});
      httpConn.Disconnect();
    }
    frmOutput->LoadHtml(page.body);
    frmOutput->ShowModal();
  } catch (const std::exception& e) {
    httpConn.Disconnect();
    ui::ShowMessage(e.what());
  }
  frmOutput->BringOutputToFront();
}

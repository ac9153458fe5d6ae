#include "inbox/ReportInboxWindow.h"

#include <QVBoxLayout>
#include <exception>

#include "inbox/ReportCatalogue.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TaggedSettings.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/VersionHelpers.h"

TfrmPostTransmit* frmPostTransmit = nullptr;

namespace {

using ui::Named;

// The settings of the inbox settings file: the report view's font and "Process Report after
// Printing".
ui::TaggedSettings InboxSettings(QObject* window) {
  return ui::TaggedSettings(window, ui::TaggedSettingsOptions().Kinds(ui::kRichEditFont | ui::kCheckItem));
}

QAction* Action(QObject* owner, const char* name, const char* caption) {
  return Named(new QAction(caption, owner), name);
}

}  // namespace

TfrmPostTransmit::TfrmPostTransmit(QWidget* parent)
    : ui::Form(parent), tblReports(&connPostTransmit, "ediFiles") {
  setObjectName("frmPostTransmit");
  setWindowTitle("Post Transmit");
  tblReports.IndexName = "FILENAME";

  ArchiveReports1 = Action(this, "ArchiveReports1", "Archive Reports older than 180 days");
  Refresh1 = Action(this, "Refresh1", "Refresh");
  AllReports1 = Action(this, "AllReports1", "Reponse Reports");
  EDIVersion1 = Action(this, "EDIVersion1", "EDI Version: ");
  cbAutoPrint = Action(this, "cbAutoPrint", "Process Report after Printing");
  cbAutoPrint->setCheckable(true);
  ui::SetTag(cbAutoPrint, 100);
  for (QAction* action : {ArchiveReports1, Refresh1, AllReports1, EDIVersion1, cbAutoPrint})
    addAction(action);
  connect(Refresh1, &QAction::triggered, this, [this] { Refresh1Click(); });

  auto* layout = new QVBoxLayout(this);
  reFile = Named(new ui::RichEdit(this), "reFile", 100);
  reFile->setReadOnly(true);
  reFile->setLineWrapMode(QTextEdit::NoWrap);
  reFile->setFont(QFont("Courier New", 9));
  layout->addWidget(reFile);

  // An internal switch on a panel that is never shown.
  auto* panel = new QWidget(this);
  panel->setObjectName("pnlHidden");
  panel->hide();
  chkDisplayReport = Named(new QCheckBox("Display Reports", panel), "chkDisplayReport");
  connect(chkDisplayReport, &QCheckBox::toggled, this, [this] {
    if (tblReports.Active()) doloadf();
  });
}

void TfrmPostTransmit::FormCreate() {
  // Without a partner code the folder values never come; a program that is ending stops
  // waiting through WaitProcessingMessages itself.
  ui::WaitProcessingMessages(
      [] { return gNoPartner || (!gWorkRoot.empty() && !gSubmitterID.empty() && !gPartner.empty()); });
  if (gNoPartner || ui::Terminated()) return;

  connPostTransmit.SetConnectPath(gReportDir);
  connPostTransmitArchive.SetConnectPath(gReportDir.empty() ? "" : gReportDir + "Archive" + PathDelim);
  PointCodeTables();
  connIntake.SetConnectPath(gReportDir);
  SetupDB();
  LoadINI(InboxSettingsFile(), 100, 100);
  FontDialog1Font = reFile->font();
  EDIVersion1->setText(QString::fromStdString("EDI Version: " + ReadFileVersion(os::ExecutablePath())));
}

void TfrmPostTransmit::SetupDB() {
  if (gReportDir.empty()) return;
  // Both catalogues are made at once: an archive view or an archive command on a new folder
  // must find its table.
  const std::string archive = gReportDir + "Archive" + PathDelim;
  try {
    for (const std::string& folder : {gReportDir, archive})
      if (!os::ForceDirectories(folder)) throw std::runtime_error(os::LastFileError());
    catalogue::Create(connPostTransmit);
    catalogue::Create(connPostTransmitArchive);
  } catch (const std::exception& e) {
    ui::ShowMessage("The report catalogue could not be created in " + gReportDir + ": " + e.what());
  }
  connPostTransmit.Disconnect();
  connPostTransmitArchive.Disconnect();
}

std::string TfrmPostTransmit::InboxSettingsFile() {
  return gWorkRoot + gPartner + "_" + gSubmitterID + "_" + GetFileVersion().substr(0, 1) + ".ini";
}

void TfrmPostTransmit::LoadINI(const std::string& infile, int cTag, int cTagBase) {
  InboxSettings(this).Load(infile, cTag, cTagBase);
}

void TfrmPostTransmit::ViewReports(const std::string& Datapath, const std::string& ERAPath) {
  chkDisplayReport->setChecked(true);
  if (Showing()) Close();

  tblReports.Close();
  connPostTransmit.Disconnect();
  connPostTransmit.SetConnectPath(Datapath);
  connPostTransmitArchive.Disconnect();
  connPostTransmitArchive.SetConnectPath(gReportDir + "Archive" + PathDelim);

  const std::string dataPath = IncludeSlashUpper(Datapath);
  ERAExportDir = IncludeSlashUpper(ERAPath);

  if (gSubmitterID.empty()) {
    ui::ShowMessage("Submitter ID was not properly identified.");
    Close();
    return;
  }

  try {
    catalogue::Create(connPostTransmit);
    catalogue::Upgrade(connPostTransmit);
  } catch (const std::exception& e) {
    ui::ShowMessage("The report catalogue in " + dataPath + " could not be opened: " + e.what());
    connPostTransmit.Disconnect();
    return;
  }

  // Files are taken in only into the receiver data folder: the archive view imports nothing.
  if (ArchiveReports1->isEnabled()) ImportNew(gWorkDir, dataPath);

  AllReports1->trigger();
  chkDisplayReport->setChecked(false);
  try {
    tblReports.Open();
  } catch (const std::exception& e) {
    ui::ShowMessage("The report catalogue in " + dataPath + " could not be opened: " + e.what());
    connPostTransmit.Disconnect();
    return;
  }
  tblReports.Last();
  chkDisplayReport->setChecked(true);

  ShowModal();

  tblReports.Close();
  connPostTransmit.Disconnect();
  connPostTransmit.SetConnectPath(dataPath);
}

void TfrmPostTransmit::Refresh1Click() {
  reFile->Clear();
  if (!tblReports.Active()) return;
  const std::string focused = tblReports.IsEmpty() ? "" : tblReports.FieldByName("FileName").AsString();
  tblReports.Close();
  chkDisplayReport->setChecked(false);
  tblReports.Open();
  chkDisplayReport->setChecked(true);
  if (!focused.empty() && tblReports.FindKey({focused}))
    setWindowTitle(
        QString::fromStdString("Post Transmit... " + tblReports.FieldByName("FileName").AsString()));
}

void TfrmPostTransmit::FileMaintenance() {}

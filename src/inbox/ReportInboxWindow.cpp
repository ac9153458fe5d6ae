#include "inbox/ReportInboxWindow.h"

#include <QSplitter>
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


}  // namespace

TfrmPostTransmit::TfrmPostTransmit(QWidget* parent)
    : ui::Form(parent), tblReports(&connPostTransmit, "ediFiles") {
  setObjectName("frmPostTransmit");
  setWindowTitle("Post Transmit");
  setWindowState(windowState() | Qt::WindowMaximized);
  tblReports.IndexName = "FILENAME";

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
  layout->setMenuBar(MainMenu1);
  // The tool bar in two rows: in one its commands are wider than a screen of 1,280 pixels.
  ToolBar1 = Named(new QToolBar(this), "ToolBar1");
  layout->addWidget(ToolBar1);
  ToolBar2 = Named(new QToolBar(this), "ToolBar2");
  layout->addWidget(ToolBar2);

  auto* splitter = new QSplitter(Qt::Vertical, this);
  cxGrid1DBTableView1 = Named(new ui::LayoutGrid(splitter), "cxGrid1DBTableView1");
  cxGrid1DBTableView1->SetDesign(
      {
          {"Date", "Date", 110, true, false, false},
          {"Printed", "Printed", 60, true, true, true},
          {"Processed", "Processed", 70, true, false, true},
          {"FileName", "FileName", 260, true, false, false},
          {"Type", "Type", 50, true, false, false},
          {"EXT", "EXT", 60, true, false, false},
          {"FileGroup", "FileGroup", 160, true, true, false},
      },
      "Date", false, "Date");
  cxGrid1DBTableView1->SetTable(&tblReports);
  splitter->addWidget(cxGrid1DBTableView1);

  reFile = Named(new ui::RichEdit(splitter), "reFile", 100);
  reportText = reFile;
  reFile->setReadOnly(true);
  reFile->setLineWrapMode(QTextEdit::NoWrap);
  reFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reFile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  reFile->setFont(QFont("Courier New", 9));
  splitter->addWidget(reFile);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 3);
  layout->addWidget(splitter, 1);
  // The size it has where no window manager maximises it; the grid takes about a quarter.
  resize(1200, 800);
  splitter->setSizes({190, 570});

  // An internal switch on a panel that is never shown.
  auto* panel = new QWidget(this);
  panel->setObjectName("pnlHidden");
  panel->hide();
  chkDisplayReport = Named(new QCheckBox("Display Reports", panel), "chkDisplayReport");
  connect(chkDisplayReport, &QCheckBox::toggled, this, [this] {
    if (tblReports.Active()) doloadf();
  });
  connect(cxGrid1DBTableView1, &ui::LayoutGrid::FocusedRowChanged, this, [this] {
    if (chkDisplayReport->isChecked() && tblReports.Active()) doloadf();
  });
  // The grid's own filter dialog opened while the window shows: the table's last row first.
  connect(cxGrid1DBTableView1, &ui::LayoutGrid::FilterDialogOpening, this, [this] {
    if (Showing()) FocusTableLast();
  });

  BuildMenus();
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
  // Every opening starts with the filter box hidden.
  ShowFiltering1->setChecked(false);
  ShowFiltering2->setText("Show Filtering");
  cxGrid1DBTableView1->SetFilterBoxShown(false);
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

  OfferFileCommands();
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
  cxGrid1DBTableView1->Reload();
  FocusGridLast();
  // The focused report is shown once, not every report the focus passed on its way.
  chkDisplayReport->setChecked(true);

  ShowModal();

  tblReports.Close();
  cxGrid1DBTableView1->Reload();
  connPostTransmit.Disconnect();
  connPostTransmit.SetConnectPath(dataPath);
}

void TfrmPostTransmit::Refresh1Click() {
  reFile->Clear();
  reFile->raise();
  if (!tblReports.Active()) return;
  const std::string focused = tblReports.IsEmpty() ? "" : tblReports.FieldByName("FileName").AsString();
  tblReports.Close();
  chkDisplayReport->setChecked(false);
  if (!ui::ShowingErrors([this] { tblReports.Open(); })) {
    cxGrid1DBTableView1->Reload();
    return;
  }
  cxGrid1DBTableView1->Reload();
  chkDisplayReport->setChecked(true);
  if (!focused.empty() && tblReports.FindKey({focused})) {
    cxGrid1DBTableView1->SyncToTable();
    setWindowTitle(QString::fromStdString(RowCaption(tblReports.FieldByName("FileName").AsString())));
  }
}

void TfrmPostTransmit::SaveINI(const std::string& infile, int cTag) { InboxSettings(this).Save(infile, cTag); }

void TfrmPostTransmit::DisableButts(bool stat) {
  for (QAction* item : MainMenu1->actions()) item->setEnabled(stat);
}

void TfrmPostTransmit::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  FormShow();
}

void TfrmPostTransmit::done(int result) {
  FormClose();
  ui::Form::done(result);
}

void TfrmPostTransmit::FormShow() { cxGrid1DBTableView1->RestoreLayout(kGridKey, kGridView); }

void TfrmPostTransmit::FormClose() {
  cxGrid1DBTableView1->StoreLayout(kGridKey, kGridView);
  connPostTransmit.Disconnect();
}


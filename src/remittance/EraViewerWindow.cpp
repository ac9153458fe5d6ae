/*
 * Builds the 835 viewer's window and looks after its grid from construction to closing. The
 * constructor first binds the queries and tables to three connections, one for the catalogue, one
 * for an EOB's working folder and one for the practice tables, then creates the commands and the
 * grid, and runs FormCreate last. The grid edits the catalogue table directly, while its carrier
 * column goes through the carrier lists and InsuranceCodePicked. Showing the window restores the
 * saved grid layout; closing it settles a pending edit, stores the layout and disconnects the
 * catalogue.
 */
#include "remittance/EraViewerWindow.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/EobCatalogue.h"
#include "remittance/EobReaderParts.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"

using ui::Named;

Tfrm835View* frm835View = nullptr;

// No separator is put between the two parts, so gReportDir must already end with one: "/data/"
// gives "/data/835/". The result ends with a separator too, so callers can append a file name or
// an EOB's ID directly.
std::string Tfrm835View::EraFolder() { return gReportDir + "835" + PathDelim; }

namespace {

// The grid's columns, in the order the clerk sees them.
const char* const kGridFields[] = {
    "Applied",       "Recorded",      "Printed",          "Archived",        "PaymentDate",
    "PaymentAmount", "MedisoftInsuranceCode", "PayerName", "PayeeName",      "PaymentMethod",
    "Check_EFT_Number", "PayerID",    "PayerSecondID",    "PayeeID",         "PayeeSecondID",
    "Credit_Debit",  "InterchangeControl", "TransactionSetControl", "FileName", "DepositID",
    "ID",            "BPR10",         "BPR11",            "TRN03",           "TRN04",
};

}  // namespace

// The order matters: statements and connections come before FormCreate, which works on the
// databases, and the tool bar and menus come before the Build functions, which add to them.
Tfrm835View::Tfrm835View(QWidget* parent)
    : ui::Form(parent),
      qryAddFile(&conn835),
      qryIndexEOBs(&conn835),
      updtConv(&conn835),
      delChecks(&conn835),
      updtAllPrinted(&conn835),
      updtArchive(&conn835),
      qryFixArchivedStatus(&conn835),
      qryAddArchiveIDXID(&conn835),
      tblReports(&conn835, "EOBS"),
      tblPayerIDs(&connVelkar, "PAYERIDS"),
      tblInsuranceCodes(&connVelkar, "InsuranceCodes") {
  setObjectName("frm835View");
  setWindowTitle("835 Viewer");

  qryAddFile.SQL.Assign(eobs::InsertStatement());
  qryIndexEOBs.SQL.Assign(eobs::IndexScript());
  updtConv.SQL.Assign(eobs::ConvStatement());
  delChecks.SQL.Assign(eobs::DeleteChecksStatement());
  updtAllPrinted.SQL.Assign(eobs::AllPrintedStatement());
  updtArchive.SQL.Assign(eobs::ArchiveMarksStatement());
  qryFixArchivedStatus.SQL.Assign(eobs::FixArchivedStatement());
  qryAddArchiveIDXID.SQL.Assign(eobs::ArchiveIdIndexStatement());
  tblReports.IndexName = "IDXDATE";
  tblPayerIDs.IndexName = "IDS";
  tblInsuranceCodes.IndexName = "PRIMARY";
  tblMWINS.TableName = "MWINS";
  tblMWINS.IndexName = "Code";
  // These queries share conn835Post, which is pointed at one EOB's working folder after another,
  // so the same set serves each EOB in turn.
  for (db::Query* q : {&mkAutopostTables, &addERA1000, &addERA2100, &add2110, &addREF, &addPER, &addQTY, &addAMT,
                       &addDTM, &addMOA, &addLQ, &addPLB, &add2100CAS, &add2110CAS, &qryADJCodes, &addADJCode,
                       &updtADJCode, &qryRemarkCodes, &addREMCode, &updtWorkingInsCode}) {
    q->SetConnection(&conn835Post);
  }
  // The code mappings belong to the practice and outlast a single EOB, so these four run on the
  // practice tables folder instead of the working folder.
  for (db::Query* q : {&qryAPADJS, &addAPADJS, &qryAPREMS, &addAPREMS}) q->SetConnection(&connVelkar);
  eobreader::SetStatements(*this);

  // The clerk's desk for remittances fills the screen; Apply shows it at normal size while the
  // auto-post window is open.
  setWindowState(windowState() | Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
  layout->setMenuBar(MainMenu1);
  ToolBar1 = Named(new QToolBar(this), "ToolBar1");
  layout->addWidget(ToolBar1);

  auto tool = [this](const char* name, const char* hint) { return ui::AddToolButton(ToolBar1, name, hint); };
  tbApply = tool("tbApply", "Apply 835/EOB");
  tbRecord = tool("tbRecord", "Record 835/EOB");
  tbSetup = tool("tbSetup", "Setup 835/EOB options");
  tbSearch = tool("tbSearch", "Searches for 835 file containing given text.");
  tbClose = Named(ToolBar1->addAction("Close"), "tbClose");
  tbClose->setToolTip("");
  ui::OnCommand(this, tbApply, [this] { tbApplyClick(); });
  ui::OnCommand(this, tbRecord, [this] { tbRecordClick(); });
  ui::OnCommand(this, tbSetup, [this] { tbSetupClick(); });
  ui::OnCommand(this, tbSearch, [this] { tbSearchClick(); });
  // Connected directly instead of through ui::OnCommand; a row edit still pending at this point is
  // dealt with in done().
  connect(tbClose, &QAction::triggered, this, [this] { Close(); });

  auto item = [this](QMenu* menu, const char* name, const char* caption) {
    QAction* action = Named(menu->addAction(caption), name);
    addAction(action);
    return action;
  };
  View1 = Named(MainMenu1->addMenu("View"), "View1");
  Refresh1 = item(View1, "Refresh1", "Refresh");
  ui::OnCommand(this, Refresh1, [this] { Refresh1Click(); });
  Tools1 = Named(MainMenu1->addMenu("Tools"), "Tools1");
  UpdateERASupportData1 = item(Tools1, "UpdateERASupportData1", "Update ERA Support Data");
  connect(UpdateERASupportData1, &QAction::triggered, this, [this] { DownloadERAAdjReasonCodes1Click(); });
  ArchiveEOBs1 = item(Tools1, "ArchiveEOBs1", "Archive EOBs Older than 180 days");

  pmGrid = Named(new QMenu(this), "pmGrid");
  CopyFileto1 = item(pmGrid, "CopyFileto1", "Copy File to...");
  Open835File1 = item(pmGrid, "Open835File1", "Open 835 File");
  Export835file1 = item(pmGrid, "Export835file1", "Export 835 file");
  ShowOnlyChecksFromSameFile1 =
      item(pmGrid, "ShowOnlyChecksFromSameFile1", "Show Only Checks From Same File As Selected EOB");
  OpenWorkingDirectory1 = item(pmGrid, "OpenWorkingDirectory1", "Open Working Directory");
  CopyFileAndDeleteAssociatedChecks1 =
      item(pmGrid, "CopyFileAndDeleteAssociatedChecks1", "Copy File and Delete Associated Checks");
  ui::OnCommand(this, CopyFileto1, [this] { CopyFileto1Click(); });
  ui::OnCommand(this, Open835File1, [this] { Open835File1Click(); });
  ui::OnCommand(this, Export835file1, [this] { Export835file1Click(); });
  ui::OnCommand(this, ShowOnlyChecksFromSameFile1, [this] { ShowOnlyChecksFromSameFile1Click(); });
  ui::OnCommand(this, OpenWorkingDirectory1, [this] { OpenWorkingDirectory1Click(); });
  ui::OnCommand(this, CopyFileAndDeleteAssociatedChecks1, [this] { CopyFileAndDeleteAssociatedChecks1Click(); });
  BuildMaintenanceCommands();

  grdReports = Named(new ui::LayoutGrid(this), "grdReports");
  // A changed row stays pending until it is posted or cancelled, which is why done() has to check
  // EditPending.
  grdReports->SetHoldRowEdits(true);
  grdReports->SetFilterBoxShown(true);
  // The catalogue is not open yet, so this first design takes in all of kGridFields.
  DesignGrid();
  grdReports->SetTable(&tblReports);
  layout->addWidget(grdReports);
  QTableView* view = grdReports->View();
  // Qt emits customContextMenuRequested only under this policy. For a scrolling view the position
  // is relative to the viewport, so the viewport and not the view must map it to the screen.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view, &QWidget::customContextMenuRequested, this,
          [this, view](const QPoint& at) { pmGrid->popup(view->viewport()->mapToGlobal(at)); });
  BuildPrintCommands();

  // Comes last because it opens the catalogue, and by now the statements, the grid and the
  // commands it may touch are all in place.
  FormCreate();
}

// Can be called again once a catalogue is open: the columns are rebuilt from kGridFields, and a
// field the open table lacks is left out instead of giving a column without data.
void Tfrm835View::DesignGrid() {
  // The grid: only Printed, Archived and the carrier can be changed in place; a row's changes are
  // saved when the focus leaves it or a command starts.
  std::vector<ui::GridColumn> columns;
  for (const char* field : kGridFields) {
    // A catalogue of an older version lacks some of the columns.
    if (tblReports.Active() && !tblReports.HasField(field)) continue;
    ui::GridColumn c;
    c.field = field;
    c.wholeCaption = true;
    const std::string f = field;
    // Applied and Recorded are drawn as check boxes but are absent from the editable fields below,
    // so the clerk sees them without being able to tick them.
    c.checkBox = f == "Applied" || f == "Recorded" || f == "Printed" || f == "Archived";
    c.editable = f == "Printed" || f == "Archived" || f == "MedisoftInsuranceCode";
    if (f == "MedisoftInsuranceCode") {
      // A function instead of a copy, so the drop-down follows carrierChoices when the carrier
      // list is read again.
      c.choices = [this] { return carrierChoices; };
      c.choiceColumns.assign(std::begin(kCarrierListColumns), std::end(kCarrierListColumns));
      // Trailing blanks are cut before the lookup, so a stored "ABC  " finds the carrier "ABC". A
      // code without a known carrier is shown as it is stored, which keeps it visible to the
      // clerk.
      c.shows = [this](const std::string& code) {
        const auto it = carrierNames.find(db::RTrim(code));
        return it == carrierNames.end() ? code : it->second;
      };
      c.accept = [this](const std::string& code) {
        // Stays false when InsuranceCodePicked throws: the error is shown and the grid is told not
        // to store the code.
        bool ok = false;
        ui::ShowingErrors([&] { ok = InsuranceCodePicked(code); });
        return ok;
      };
    }
    columns.push_back(std::move(c));
  }
  grdReports->SetDesign(std::move(columns), "", false, "");
}

void Tfrm835View::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimized window is
  // brought back. Restoring the layout then would undo column changes the clerk has made since
  // opening.
  if (!event->spontaneous()) grdReports->RestoreLayout(kLayoutKey, kLayoutValue);
}

// The clean-up runs only while the window is visible and the catalogue connected, so a call on a
// hidden or never opened viewer goes straight to the base class.
void Tfrm835View::done(int result) {
  if (isVisible() && conn835.IsConnected()) {
    // Settled first, while the table is still open: saving needs the row and its connection, both
    // gone after the lines below. Answering no discards the changes, and the window closes either
    // way.
    if (grdReports->EditPending()) {
      if (ui::AskYesNo("Changes have not been saved. Do you want to save now?")) {
        grdReports->PostEdit();
      } else {
        grdReports->CancelEdit();
      }
    }
    // A registry that cannot be written keeps the last layout; the window closes all the same.
    grdReports->StoreLayout(kLayoutKey, kLayoutValue);
    tblReports.Close();
    conn835.Disconnect();
  }
  ui::Form::done(result);
}

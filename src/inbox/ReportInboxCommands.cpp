// The commands of the report inbox window: its menus, tool bar and popups, the views and
// filters of the catalogue, the marks, the file commands and the two searches.
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>

#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Query.h"
#include "platform/db/SharedWrites.h"
#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "platform/os/Strings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridSearch.h"
#include "platform/ui/Messages.h"
#include "shell/OutputWindow.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/RegistryHelpers.h"

namespace {

using ui::Named;

// The menu is the action's parent and destroys it, so the pointer kept by the window is good only
// as long as the menu lives.
QAction* Item(QMenu* menu, const char* name, const char* caption) {
  QAction* action = Named(new QAction(caption, menu), name);
  menu->addAction(action);
  return action;
}

ui::FilterCondition Is(const char* field, const char* value) { return {field, ui::FilterOp::Equal, value}; }

// The views of the catalogue.
ui::GridFilter ResponseView() { return {{Is("Type", "10"), Is("Type", "8"), Is("EXT", "TA1")}, "All Reports"}; }
ui::GridFilter ClaimFiles() { return {{Is("EXT", "837")}, "All 837"}; }
ui::GridFilter ClearinghouseReports() {
  return {{Is("EXT", "IBR"), Is("EXT", "EBR"), Is("EXT", "DPR")}, "All IBR EBR DPR"};
}
// No row can have two values of EXT, so the conditions of a filter work as alternatives: a 997 row
// is shown by its fourth condition alone. The list is not the same as that of
// UnprocessedStatement, which takes RSP reports but neither 277CA nor 999.
ui::GridFilter ProcessableFiles() {
  return {{Is("EXT", "IBR"), Is("EXT", "EBR"), Is("EXT", "DPR"), Is("EXT", "997"), Is("EXT", "277CA"),
           Is("EXT", "999")},
          "All Processable"};
}

// Qt gives a point size of -1 for a font that was set in pixels. FontOf accepts that value, so a
// font can pass through the dialog's form and back.
ui::FontSpec SpecOf(const QFont& font) {
  return {font.family().toStdString(), font.pointSize(), font.bold(), font.italic()};
}

QFont FontOf(const ui::FontSpec& spec) {
  // Zero and negative sizes are handed on as -1, which makes Qt take its default size.
  QFont font(QString::fromStdString(spec.name), spec.size > 0 ? spec.size : -1);
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  return font;
}

}  // namespace

// Builds the menus, tool bars and popups first and connects the handlers after that, since
// connecting needs the action pointers set. The main menu, both tool bars, the grid view and
// reFile must exist beforehand. It is meant to run once: a second run would add every item again
// and leave the members pointing at the newer set.
void TfrmPostTransmit::BuildMenus() {
  // The items that intake and the viewers also use.
  auto action = [this](const char* name, const char* caption) { return Named(new QAction(caption, this), name); };
  // Beyond being a command, this action's enabled state tells which catalogue is shown.
  // ViewFolder, RowCaption and OfferFileCommands read it: enabled means the main catalogue,
  // disabled the one in "Archive/". Disabling it for some other reason would turn the file
  // commands to the archive folder.
  ArchiveReports1 = action("ArchiveReports1", "Archive Reports older than 180 days");
  Refresh1 = action("Refresh1", "Refresh");
  AllReports1 = action("AllReports1", "Reponse Reports");
  EDIVersion1 = action("EDIVersion1", "EDI Version: ");
  cbAutoPrint = action("cbAutoPrint", "Process Report after Printing");
  cbAutoPrint->setCheckable(true);
  ui::SetTag(cbAutoPrint, 100);

  QToolBar* row = ToolBar1;
  // Captures row by reference, so that pointing row at ToolBar2 further down sends the later
  // buttons there. Captured by value, they would all land on ToolBar1.
  auto tool = [&row](const char* name, const char* hint) { return ui::AddToolButton(row, name, hint); };
  tbPrint = tool("tbPrint", "Print Selected Report");
  tbPrintall = tool("tbPrintall", "Print All Unprinted Reports");
  ToolButton1 = tool("ToolButton1", "Process this report");
  ToolButton2 = tool("ToolButton2", "Process all unprocessed reports");
  tbAddReports = tool("tbAddReports", "Add report(s)");
  row = ToolBar2;
  tbDeleteReport = tool("tbDeleteReport", "Delete report");
  tbFindFile = tool("tbFindFile", "Find file containing text");
  tbSearchReport = tool("tbSearchReport", "Search report for text");
  tbCopyFileTo = tool("tbCopyFileTo", "Copy File To");
  tbClose = tool("tbClose", "Close");

  View1 = Named(MainMenu1->addMenu("View"), "View1");
  AllFiles1 = Item(View1, "AllFiles1", "All Files");
  View1->addAction(AllReports1);
  ShowFiltering1 = Item(View1, "ShowFiltering1", "Show Filtering");
  ShowFiltering1->setCheckable(true);
  QMenu* settings = Named(View1->addMenu("Settings"), "Settings1");
  Font1 = Item(settings, "Font1", "Font");
  OpenFileWithDefaultProgram1 = Item(View1, "OpenFileWithDefaultProgram1", "Open File with Default Program");
  OpenFileWithDefaultProgram1->setShortcut(QKeySequence("Ctrl+O"));
  OpenFileWith1 = Item(View1, "OpenFileWith1", "Open File With ....");
  // Ctrl+P belongs to this command and not to printing, whose buttons get no shortcut here.
  OpenFileWith1->setShortcut(QKeySequence("Ctrl+P"));
  OpenFirst10UnprintedPDFFiles1 = Item(View1, "OpenFirst10UnprintedPDFFiles1", "Open First 10 Unprinted PDF Files");
  View1->addAction(Refresh1);
  ResetGrid1 = Item(View1, "ResetGrid1", "Reset Grid");

  Tools1 = Named(MainMenu1->addMenu("Tools"), "Tools1");
  QMenu* copy = Named(Tools1->addMenu("Copy"), "Copy1");
  CopytoClipboardandOpenWordpad1 = Item(copy, "CopytoClipboardandOpenWordpad1", "Copy to Clipboard and Open Wordpad");
  CopyFiletoClipboardandOpenWordpad1 =
      Item(copy, "CopyFiletoClipboardandOpenWordpad1", "Copy File to Clipboard and Open Wordpad");
  QMenu* mark = Named(Tools1->addMenu("Mark"), "Mark1");
  MarkAllProcessed1 = Item(mark, "MarkAllProcessed1", "Mark All Processed");
  MarkAllPrinted1 = Item(mark, "MarkAllPrinted1", "Mark All Printed");
  MarklistasnotProcessed1 = Item(mark, "MarklistasnotProcessed1", "Mark list as not Processed");
  MarklistasProcessed1 = Item(mark, "MarklistasProcessed1", "Mark list as Processed");
  QMenu* ansi = Named(Tools1->addMenu("ANSI"), "ANSI1");
  List837Claims1 = Item(ansi, "List837Claims1", "List 837 Claims");
  NormalizeANSIFile1 = Item(ansi, "NormalizeANSIFile1", "Normalize ANSI File");
  AddSegmentPositions1 = Item(ansi, "AddSegmentPositions1", "Add Segment Positions");
  Maintenance1 = Named(Tools1->addMenu("Maintenance"), "Maintenance1");
  PackandIndex2 = Item(Maintenance1, "PackandIndex2", "Pack and Index");
  Purge837filesolderthan180days1 =
      Item(Maintenance1, "Purge837filesolderthan180days1", "Purge 837 files older than 180 days");
  Purge997filesolderthan180days1 =
      Item(Maintenance1, "Purge997filesolderthan180days1", "Purge 997 files older than 180 days");
  RecoverFilesRemovedfromIndex1 =
      Item(Maintenance1, "RecoverFilesRemovedfromIndex1", "Recover Files Removed from Index");
  Maintenance1->addAction(ArchiveReports1);
  Fixes1 = Named(Tools1->addMenu("Fixes"), "Fixes1");
  FixBrokenlinks1 = Item(Fixes1, "FixBrokenlinks1", "Fix Broken links");
  FixFileExtensions1 = Item(Fixes1, "FixFileExtensions1", "Fix File Extensions");
  StripCRLF1 = Item(Fixes1, "StripCRLF1", "Strip CRLF");
  Conversion1 = Named(Tools1->addMenu("Conversion"), "Conversion1");
  QMenu* legacy = Named(Conversion1->addMenu("Convert Legacy 835s"), "ConvertLegacy835s1");
  Last30days1 = Item(legacy, "Last30days1", "Last 30 Days");
  Last60Days1 = Item(legacy, "Last60Days1", "Last 60 Days");
  Last90Days1 = Item(legacy, "Last90Days1", "Last 90 Days");
  Last180Days1 = Item(legacy, "Last180Days1", "Last 180 Days");
  All835s1 = Item(legacy, "All835s1", "All 835s");
  DeleteXML9971 = Item(Conversion1, "DeleteXML9971", "Delete XML 997");
  ConvertDateToTimeStamp1 = Item(Conversion1, "ConvertDateToTimeStamp1", "Convert Date To TimeStamp");
  ConvertTimeStamptoDate1 = Item(Conversion1, "ConvertTimeStamptoDate1", "Convert TimeStamp to Date");
  ProcessSelected9991 = Item(Tools1, "ProcessSelected9991", "Process Selected 999");
  N9972 = Item(Tools1, "N9972", "Process Selected 997");
  Processunprocessedinthislist1 = Item(Tools1, "Processunprocessedinthislist1", "Process unprocessed in this list");
  Tools1->addAction(cbAutoPrint);
  SummaryReportbyPayer1 = Item(Tools1, "SummaryReportbyPayer1", "Summary Report by Payer");
  MainMenu1->addAction(EDIVersion1);

  // The popup's items are actions of their own, connected further down to the handlers of the
  // matching menu items. Enabling, renaming or checking one of a pair therefore does not change
  // the other by itself.
  PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
  OpeninSeparateWindow1 = Item(PopupMenu1, "OpeninSeparateWindow1", "Open in Separate Window");
  ShowAllReports1 = Item(PopupMenu1, "ShowAllReports1", "Show All Reports");
  ShowAllFiles1 = Item(PopupMenu1, "ShowAllFiles1", "Show All Files");
  ShowOnly837ClaimFiles1 = Item(PopupMenu1, "ShowOnly837ClaimFiles1", "Show Only 837 Claim Files");
  ShowOnlyIBREBRDPRReports1 = Item(PopupMenu1, "ShowOnlyIBREBRDPRReports1", "Show Only IBR EBR DPR Reports");
  ShowOnlyProcessableFiles1 = Item(PopupMenu1, "ShowOnlyProcessableFiles1", "Show Only Processable Files");
  ShowFiltering2 = Item(PopupMenu1, "ShowFiltering2", "Show Filtering");
  AddFiletoClaimTracker1 = Item(PopupMenu1, "AddFiletoClaimTracker1", "Add File to Claim Tracker");
  AddFiletoClaimTracker1->setEnabled(false);
  ChangeProcessedStatus1 = Item(PopupMenu1, "ChangeProcessedStatus1", "Change Processed Status");
  QTableView* grid = cxGrid1DBTableView1->View();
  // The signal connected next is emitted only under this policy. For a scroll area it gives the
  // position in viewport coordinates, which is why the viewport and not the grid maps it to the
  // screen.
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& at) { PopupMenu1->popup(grid->viewport()->mapToGlobal(at)); });

  PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
  CopytoClipboardandopenWordpad2 = Item(PopupMenu2, "CopytoClipboardandopenWordpad2", "Copy to Clipboard and open Wordpad");
  CopyFiletoClipboardandOpenWordpad2 =
      Item(PopupMenu2, "CopyFiletoClipboardandOpenWordpad2", "Copy File to Clipboard and Open Wordpad");
  CopySelectedTextandOpenWordpad1 =
      Item(PopupMenu2, "CopySelectedTextandOpenWordpad1", "Copy Selected Text and Open Wordpad");
  Searchotherfilesforselectedtext1 =
      Item(PopupMenu2, "Searchotherfilesforselectedtext1", "Search other files for selected text.");
  ChangeFont1 = Item(PopupMenu2, "ChangeFont1", "Change Font");
  Decrypt1 = Item(PopupMenu2, "Decrypt1", "Decrypt");
  // Under this policy the editor's standard context menu no longer opens; PopupMenu2 takes its
  // place.
  reFile->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(reFile, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2->popup(reFile->viewport()->mapToGlobal(at)); });

  // Connects an action to a handler without arguments and drops the checked state that triggered
  // sends. A pointer to a member function carries no default arguments, so a handler with a
  // parameter, such as tbFindFileClick or MarkList, is connected through a lambda of its own.
  auto on = [this](QAction* action, auto handler) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  connect(Refresh1, &QAction::triggered, this, [this] { Refresh1Click(); });
  on(tbAddReports, &TfrmPostTransmit::tbAddReportsClick);
  on(ToolButton1, &TfrmPostTransmit::ToolButton1Click);
  on(ToolButton2, &TfrmPostTransmit::ToolButton2Click);
  on(Processunprocessedinthislist1, &TfrmPostTransmit::Processunprocessedinthislist1Click);
  on(N9972, &TfrmPostTransmit::N9972Click);
  on(ProcessSelected9991, &TfrmPostTransmit::ProcessSelected9991Click);
  on(List837Claims1, &TfrmPostTransmit::List837Claims1Click);
  on(tbDeleteReport, &TfrmPostTransmit::tbDeleteReportClick);
  connect(tbFindFile, &QAction::triggered, this, [this] { tbFindFileClick(); });
  on(tbSearchReport, &TfrmPostTransmit::tbSearchReportClick);
  on(tbCopyFileTo, &TfrmPostTransmit::tbCopyFileToClick);
  on(tbClose, &TfrmPostTransmit::tbCloseClick);
  on(AllFiles1, &TfrmPostTransmit::AllFiles1Click);
  on(AllReports1, &TfrmPostTransmit::AllReports1Click);
  on(ShowFiltering1, &TfrmPostTransmit::ShowFiltering1Click);
  on(Font1, &TfrmPostTransmit::Font1Click);
  on(OpenFileWithDefaultProgram1, &TfrmPostTransmit::OpenFileWithDefaultProgram1Click);
  on(OpenFileWith1, &TfrmPostTransmit::OpenFileWith1Click);
  on(OpenFirst10UnprintedPDFFiles1, &TfrmPostTransmit::OpenFirst10UnprintedPDFFiles1Click);
  connect(ResetGrid1, &QAction::triggered, this, [this] { cxGrid1DBTableView1->ResetLayout(); });
  on(CopytoClipboardandOpenWordpad1, &TfrmPostTransmit::CopytoClipboardandOpenWordpad1Click);
  on(CopyFiletoClipboardandOpenWordpad1, &TfrmPostTransmit::CopyFiletoClipboardandOpenWordpad1Click);
  on(MarkAllProcessed1, &TfrmPostTransmit::MarkAllProcessed1Click);
  on(MarkAllPrinted1, &TfrmPostTransmit::MarkAllPrinted1Click);
  connect(MarklistasnotProcessed1, &QAction::triggered, this, [this] { MarkList(false); });
  connect(MarklistasProcessed1, &QAction::triggered, this, [this] { MarkList(true); });
  on(OpeninSeparateWindow1, &TfrmPostTransmit::OpeninSeparateWindow1Click);
  on(ShowAllReports1, &TfrmPostTransmit::AllReports1Click);
  on(ShowAllFiles1, &TfrmPostTransmit::ShowAllFiles1Click);
  on(ShowOnly837ClaimFiles1, &TfrmPostTransmit::ShowOnly837ClaimFiles1Click);
  on(ShowOnlyIBREBRDPRReports1, &TfrmPostTransmit::ShowOnlyIBREBRDPRReports1Click);
  on(ShowOnlyProcessableFiles1, &TfrmPostTransmit::ShowOnlyProcessableFiles1Click);
  // Goes through the check item instead of calling the handler: triggering flips the checked state
  // first, and ShowFiltering1Click then reads it. A direct call would find the state unchanged and
  // show or hide nothing new.
  connect(ShowFiltering2, &QAction::triggered, this, [this] { ShowFiltering1->trigger(); });
  on(ChangeProcessedStatus1, &TfrmPostTransmit::ChangeProcessedStatus1Click);
  on(CopytoClipboardandopenWordpad2, &TfrmPostTransmit::CopytoClipboardandOpenWordpad1Click);
  on(CopyFiletoClipboardandOpenWordpad2, &TfrmPostTransmit::CopyFiletoClipboardandOpenWordpad1Click);
  on(CopySelectedTextandOpenWordpad1, &TfrmPostTransmit::CopySelectedTextandOpenWordpad1Click);
  // Opens the same dialog as tbFindFile with the selection filled in. With nothing selected the
  // text is empty, and FindDialog1Find does nothing until some is typed.
  connect(Searchotherfilesforselectedtext1, &QAction::triggered, this,
          [this] { tbFindFileClick(reFile->textCursor().selectedText().toStdString()); });
  on(ChangeFont1, &TfrmPostTransmit::Font1Click);
  on(Decrypt1, &TfrmPostTransmit::Decrypt1Click);

  // Printing.
  on(tbPrint, &TfrmPostTransmit::tbPrintClick);
  on(tbPrintall, &TfrmPostTransmit::tbPrintallClick);
  on(SummaryReportbyPayer1, &TfrmPostTransmit::SummaryReportbyPayer1Click);
  // Maintenance of the catalogue and its folder.
  on(PackandIndex2, &TfrmPostTransmit::PackandIndex2Click);
  on(Purge837filesolderthan180days1, &TfrmPostTransmit::Purge837filesolderthan180days1Click);
  on(Purge997filesolderthan180days1, &TfrmPostTransmit::Purge997filesolderthan180days1Click);
  on(RecoverFilesRemovedfromIndex1, &TfrmPostTransmit::RecoverFilesRemovedfromIndex1Click);
  on(ArchiveReports1, &TfrmPostTransmit::ArchiveReports1Click);
  on(FixBrokenlinks1, &TfrmPostTransmit::FixBrokenlinks1Click);
  on(DeleteXML9971, &TfrmPostTransmit::DeleteXML9971Click);
  on(ConvertDateToTimeStamp1, &TfrmPostTransmit::ConvertDateToTimeStamp1Click);
  on(ConvertTimeStamptoDate1, &TfrmPostTransmit::ConvertTimeStamptoDate1Click);
  // Repairs of X12 files and the conversion of legacy 835s.
  on(FixFileExtensions1, &TfrmPostTransmit::FixFileExtensions1Click);
  on(StripCRLF1, &TfrmPostTransmit::StripCRLF1Click);
  on(NormalizeANSIFile1, &TfrmPostTransmit::NormalizeANSIFile1Click);
  on(AddSegmentPositions1, &TfrmPostTransmit::AddSegmentPositions1Click);
  // The argument is the period in days. The item for all 835s passes 0, so ConvertLegacy835s must
  // keep treating 0 as no limit.
  connect(Last30days1, &QAction::triggered, this, [this] { ConvertLegacy835s(30); });
  connect(Last60Days1, &QAction::triggered, this, [this] { ConvertLegacy835s(60); });
  connect(Last90Days1, &QAction::triggered, this, [this] { ConvertLegacy835s(90); });
  connect(Last180Days1, &QAction::triggered, this, [this] { ConvertLegacy835s(180); });
  connect(All835s1, &QAction::triggered, this, [this] { ConvertLegacy835s(0); });
}

void TfrmPostTransmit::OfferFileCommands() {
  // The archive view's rows name files of "Archive/", while these commands resolve names in the
  // receiver data folder: offered there, Fix Broken links would remove every archive row.
  const bool mainView = ArchiveReports1->isEnabled();
  // A submenu is taken out of its parent through its menuAction; hiding the QMenu itself would
  // only close its popup. NormalizeANSIFile1 is handled separately because it sits in the ANSI
  // menu, whose other items stay offered. The state is read once per call, so this has to run
  // again after ArchiveReports1 is enabled or disabled.
  for (QMenu* menu : {Maintenance1, Fixes1, Conversion1}) menu->menuAction()->setVisible(mainView);
  NormalizeANSIFile1->setVisible(mainView);
}

// --- Views and filters ------------------------------------------------------------------------

std::string TfrmPostTransmit::ViewFolder() const {
  // gReportDir has to end with a separator, because "Archive" is appended directly here and the
  // file name directly in FileIn.
  return ArchiveReports1->isEnabled() ? gReportDir : gReportDir + "Archive" + PathDelim;
}

// False for a closed table as well as an empty one, so a row command can ask it at any moment
// before reading a field.
bool TfrmPostTransmit::HasRow() const { return tblReports.Active() && !tblReports.IsEmpty(); }

std::string TfrmPostTransmit::FileOf(const std::string& name) const {
  // A row names a file of its catalogue's own folder: a name with a folder step in it would
  // lead out of it.
  return catalogue::FileIn(ViewFolder(), name);
}

std::string TfrmPostTransmit::RowFile() const {
  // An empty result means that there is no row or that FileIn refused its name. Callers test for
  // that before they touch a file; a path that is not empty still does not prove that the file
  // exists.
  return HasRow() ? FileOf(tblReports.FieldByName("FileName").AsString()) : std::string();
}

std::string TfrmPostTransmit::RowCaption(const std::string& fileName) const {
  return std::string(ArchiveReports1->isEnabled() ? "Post Transmit" : "Post Transmit (Archived Reports)") +
         "... " + fileName;
}

void TfrmPostTransmit::ApplyFilter(const ui::GridFilter& filter) {
  // The calls of DisableButts come in pairs, false before the work and true after it. A return
  // added between them would leave out the second half.
  DisableButts(false);
  cxGrid1DBTableView1->SetFilter(filter);
  DisableButts(true);
}

void TfrmPostTransmit::FocusGridLast() { cxGrid1DBTableView1->FocusLast(); }

// Moves the table to its last record and lets the grid follow, whereas FocusGridLast moves among
// the rows the grid shows. The two can end on different rows when the grid is filtered or sorted
// its own way.
void TfrmPostTransmit::FocusTableLast() {
  if (!tblReports.Active() || tblReports.IsEmpty()) return;
  tblReports.Last();
  cxGrid1DBTableView1->SyncToTable();
}

// A filter without conditions holds nothing back, so every row is shown.
void TfrmPostTransmit::AllFiles1Click() { ApplyFilter({}); }

void TfrmPostTransmit::AllReports1Click() { ApplyFilter(ResponseView()); }

// Sets the same filter as AllFiles1Click but also moves the focus to the last row, as the popup's
// other file views do.
void TfrmPostTransmit::ShowAllFiles1Click() {
  ApplyFilter({});
  FocusGridLast();
}

void TfrmPostTransmit::ShowOnly837ClaimFiles1Click() {
  ApplyFilter(ClaimFiles());
  FocusGridLast();
}

void TfrmPostTransmit::ShowOnlyIBREBRDPRReports1Click() {
  ApplyFilter(ClearinghouseReports());
  FocusGridLast();
}

void TfrmPostTransmit::ShowOnlyProcessableFiles1Click() {
  ApplyFilter(ProcessableFiles());
  FocusGridLast();
}

void TfrmPostTransmit::ShowFiltering1Click() {
  // The View item is a check item: its state has changed when this runs from it; the popup
  // item triggers it too.
  const bool shown = ShowFiltering1->isChecked();
  cxGrid1DBTableView1->SetFilterBoxShown(shown);
  ShowFiltering2->setText(shown ? "Hide Filtering" : "Show Filtering");
}

// --- Marks ------------------------------------------------------------------------------------

void TfrmPostTransmit::MarkAll(const char* mark, const char* question) {
  if (ui::MessageDlg(question, ui::DlgType::Confirmation, ui::kYesNo) != ui::Button::Yes) return;
  // The update covers the whole catalogue behind connPostTransmit, whatever the grid is filtered
  // to; MarkList is the command that keeps to the rows shown. The mark must be one that MarkColumn
  // accepts, Printed or Processed.
  ui::ShowingErrors([&] {
    db::UnderWriteLock(connPostTransmit, [&] {
      db::Query updtAll(&connPostTransmit);
      updtAll.SQL.Assign(catalogue::MarkAllStatement(mark));
      updtAll.ExecSQL();
    });
  });
  // Runs after a failed update too, so that the grid shows what the catalogue really holds.
  Refresh1Click();
}

void TfrmPostTransmit::MarkAllProcessed1Click() { MarkAll("Processed", "Do you want to mark all reports processed?"); }

void TfrmPostTransmit::MarkAllPrinted1Click() { MarkAll("Printed", "Do you want to mark all reports printed?"); }

// One query serves all names and gets new parameters for each. An error ends the loop and undoes
// the rows marked before it, because the whole loop is one transaction. The names must be spelled
// as they are stored, since SetMarkStatement does not fold letter case. An empty list updates
// nothing.
void TfrmPostTransmit::SetMarks(const char* mark, bool value, const std::vector<std::string>& names) {
  ui::ShowingErrors([&] {
    db::UnderWriteLock(connPostTransmit, [&] {
      db::Query updtMark(&connPostTransmit);
      updtMark.SQL.Assign(catalogue::SetMarkStatement(mark));
      for (const std::string& name : names) {
        updtMark.ParamByName("mark").SetBoolean(value);
        updtMark.ParamByName("fil").SetString(name);
        updtMark.ExecSQL();
      }
    });
  });
}

void TfrmPostTransmit::MarkList(bool processed) {
  const char* question = processed ? "Do you want to mark report list as processed?"
                                   : "Do you want to mark report list as NOT processed?";
  if (ui::MessageDlg(question, ui::DlgType::Confirmation, ui::kYesNo) != ui::Button::Yes) return;
  // The rows the grid shows, first to last, in one transaction: a list is marked whole or not
  // at all, and no report is loaded on the way.
  std::vector<std::string> names;
  // The names come from the grid and not from tblReports, so the filter decides which reports are
  // marked. They are collected completely before SetMarks takes the write lock.
  const ui::LayoutGrid& grid = *cxGrid1DBTableView1;
  names.reserve(grid.RowCount());
  for (int row = 0; row < grid.RowCount(); ++row) names.push_back(grid.Text(row, "FileName"));
  SetMarks("Processed", processed, names);
  Refresh1Click();
}

// Writes the mark through its own query and then reloads, so tblReports is not edited directly.
// Because the reload can move the current row, the row is found again by its name.
void TfrmPostTransmit::SetRowMark(const char* field, bool value) {
  if (!HasRow()) return;
  // Copied before the refresh, after which the field may belong to another row.
  const std::string name = tblReports.FieldByName("FileName").AsString();
  SetMarks(field, value, {name});
  // The grid shows the row as the catalogue now has it; the focus stays on it.
  const bool display = chkDisplayReport->isChecked();
  // The box is unchecked while the rows are reloaded, so code that runs on a change of focus and
  // asks it finds the display switched off. Its signals are blocked so that this passing change
  // does not run the box's own handlers.
  chkDisplayReport->blockSignals(true);
  chkDisplayReport->setChecked(false);
  tblReports.Refresh();
  cxGrid1DBTableView1->Reload();
  // When the row is gone by now, for instance removed at another workstation, the grid stays where
  // Reload left it.
  if (tblReports.FindKey({name})) cxGrid1DBTableView1->SyncToTable();
  // Restored before the signals are let through again; in the other order the box would announce a
  // change that the user did not make.
  chkDisplayReport->setChecked(display);
  chkDisplayReport->blockSignals(false);
}

void TfrmPostTransmit::ChangeProcessedStatus1Click() {
  if (!HasRow()) return;
  // Turns the mark over: a processed report becomes unprocessed and the reverse. SetRowMark tests
  // for a row itself, but the field is read before that call, so the test above is needed as well.
  SetRowMark("Processed", !tblReports.FieldByName("Processed").AsBoolean());
}

// --- Files ------------------------------------------------------------------------------------

void TfrmPostTransmit::tbAddReportsClick() {
  setWindowTitle("Adding files, please wait.");
  DisableButts(false);
  // The filter text is made of pairs of caption and pattern. Counted from 1, the 4 picks the last
  // of the four pairs, "All Files".
  std::vector<std::string> chosen = ui::OpenFiles(
      "", gWorkDir,
      "Response Reports|*.rsp|Transmit Reports|*.xmt|THIN Reports|*.rsp;*.pcc;*.sfc|All Files|*.*", 4);
  if (!chosen.empty()) {
    // Lets pending repaints run after the file dialog has closed, before the question and the
    // intake keep the event loop busy. It also delivers waiting input, which is why it comes after
    // DisableButts(false).
    QCoreApplication::processEvents();
    const bool printed = ui::MessageDlg("Would you like to mark the new files as if they have been printed?",
                                        ui::DlgType::Confirmation, ui::kYesNo) == ui::Button::Yes;
    AddFiles(chosen, printed, true);
  }
  // Reached after a cancelled dialog too, so the title and the buttons come back either way.
  setWindowTitle("Post Transmit.");
  DisableButts(true);
  Refresh1Click();
  FocusTableLast();
}

void TfrmPostTransmit::tbDeleteReportClick() {
  DisableButts(false);
  std::string neighbour;
  // The path is taken while the table still stands on the chosen row. After the Prior or Next
  // below, RowFile would name the neighbour's file.
  const std::string file = RowFile();
  if (HasRow() &&
      ui::MessageDlg("Delete report(s)?", ui::DlgType::Confirmation, ui::kYesNo) == ui::Button::Yes) {
    // Answering No here removes only the catalogue row and leaves the file in the folder. A file
    // that is already gone passes without a message. One that cannot be deleted is reported, and
    // the row is removed all the same.
    if (ui::MessageDlg("Delete report from report directory?", ui::DlgType::Confirmation, ui::kYesNo) ==
            ui::Button::Yes &&
        !file.empty() && os::FileExists(file) && !os::DeleteFile(file))
      ui::ShowMessage("The file " + file + " could not be deleted: " + os::LastFileError());
    const std::string name = os::UpperAscii(tblReports.FieldByName("FileName").AsString());
    // The row to focus afterwards: the one before it in FileName order, or the one after it
    // when it is the first; none when it is the only row.
    if (tblReports.RecNo() > 1) {
      // With rows A, B and C, deleting B (RecNo 2) puts the focus on A. Deleting A (RecNo 1,
      // RecordCount 3) takes the other branch and puts it on B.
      tblReports.Prior();
      neighbour = tblReports.FieldByName("FileName").AsString();
    } else if (tblReports.RecordCount() > 1) {
      tblReports.Next();
      neighbour = tblReports.FieldByName("FileName").AsString();
    }
    ui::ShowingErrors([&] { catalogue::Remove(connPostTransmit, name); });
  }
  Refresh1Click();
  // Without a neighbour, which is also the case after an answer of No, or when the neighbour has
  // disappeared meanwhile, the focus goes to the last record.
  if (!neighbour.empty() && tblReports.Active() && tblReports.FindKey({neighbour}))
    cxGrid1DBTableView1->SyncToTable();
  else
    FocusTableLast();
  DisableButts(true);
}

void TfrmPostTransmit::tbCopyFileToClick() {
  const std::string file = RowFile();
  // This also covers the missing row, so the FileName field can be read below.
  if (file.empty()) return;
  const std::string target = ui::SaveFile("Copy File To", GetMyDocumentsDir(), "All Files|*.*", 1,
                                          tblReports.FieldByName("FileName").AsString());
  if (target.empty()) return;
  if (!os::CopyFile(file, target, false)) ui::ShowMessage("An Error occured while copying the file.");
}

void TfrmPostTransmit::OpenFileWithDefaultProgram1Click() {
  const std::string file = RowFile();
  if (file.empty()) return;
  if (!os::ShellOpen(file)) ui::ShowMessage("The file " + file + " could not be opened.");
}

void TfrmPostTransmit::OpenFileWith1Click() {
  const std::string file = RowFile();
  if (file.empty()) return;
  if (tblReports.FieldByName("EXT").AsString() != "PDF") {
    ui::ShowMessage("The file is not a PDF file.");
    return;
  }
  const std::string program = ui::ChooseProgram(file, true);
  if (program.empty()) return;
  if (!os::StartProgram(program, {file})) {
    ui::ShowMessage("The program " + program + " could not be started.");
    return;
  }
  // Reached only when the program was started, so a cancelled choice or a failed start leaves the
  // row unprocessed. Opening the same file with the default program sets no mark.
  SetRowMark("Processed", true);
}

void TfrmPostTransmit::OpenFirst10UnprintedPDFFiles1Click() {
  if (!tblReports.Active()) return;
  std::vector<std::string> names;
  // The query lives only inside this block: it is finished before files are opened and before
  // SetMarks asks for the write lock.
  ui::ShowingErrors([&] {
    db::Query qryUnprintedPDFs(&connPostTransmit);
    qryUnprintedPDFs.SQL.Assign(catalogue::UnprintedPdfStatement());
    qryUnprintedPDFs.Open();
    // The limit counts the names taken, not the files opened. If two of ten cannot be opened,
    // eight are marked printed and the other two are offered again next time.
    for (qryUnprintedPDFs.First(); !qryUnprintedPDFs.Eof() && names.size() < 10; qryUnprintedPDFs.Next())
      names.push_back(qryUnprintedPDFs.FieldByName("FileName").AsString());
  });
  // A file is marked printed only when it was opened.
  std::vector<std::string> opened;
  for (const std::string& name : names) {
    const std::string file = FileOf(name);
    if (!file.empty() && os::ShellOpen(file))
      opened.push_back(name);
    else
      ui::ShowMessage("The file " + ViewFolder() + name + " could not be opened.");
  }
  SetMarks("Printed", true, opened);
  Refresh1Click();
}

void TfrmPostTransmit::Decrypt1Click() {
  // The test looks at the text now in the editor, not at the focused row's file on disk.
  if (reFile->Text().find("BEGIN PGP MESSAGE") == std::string::npos) {
    ui::ShowMessage("This file does not appear to be a PGP Encrypted File");
    return;
  }
  // Nothing here can decrypt a PGP file: the clerk is told so, and the file and its row stay.
  ui::ShowMessage("This file is PGP encrypted and cannot be decrypted here. Decrypt it with your PGP program; "
                  "the file and its report row are left as they are.");
}

void TfrmPostTransmit::tbCloseClick() {
  connPostTransmit.Disconnect();
  // An error in saving the settings is shown and ends there, so that the window still closes.
  ui::ShowingErrors([this] { SaveINI(InboxSettingsFile(), 100); });
  Close();
}

// --- Searches ---------------------------------------------------------------------------------

bool TfrmPostTransmit::FindInReport(const std::string& text, int position) {
  // A match becomes the editor's selection, and FindDialog2Find relies on that to continue behind
  // it. A null cursor means no match, and the present cursor then stays where it is. The position
  // counts characters from the start of the document.
  const QTextCursor found = reFile->Find(text, position);
  if (found.isNull()) return false;
  reFile->setTextCursor(found);
  reFile->ensureCursorVisible();
  reFile->viewport()->update();
  return true;
}

void TfrmPostTransmit::tbFindFileClick(const std::string& text) {
  ui::FindRequest request;
  request.title = "Find file containing text";
  request.text = text;
  // The search starts out upward. That suits the popup's views, which leave the focus on the last
  // row, from where a downward search has no row to move to and ends with "No file found."
  request.down = false;
  ui::FindText(request, [this](const ui::FindStep& step) { FindDialog1Find(step); });
}

void TfrmPostTransmit::FindDialog1Find(const ui::FindStep& step) {
  ui::LayoutGrid& grid = *cxGrid1DBTableView1;
  // A focused row below 0 means that no row has the focus, so there is no place to start from.
  if (step.text.empty() || grid.FocusedRow() < 0) return;
  // FindInReport searches the text in reFile, not a file on disk. The search across files
  // therefore depends on a change of focus bringing the new row's report into the editor.
  auto move = [&] { return step.down ? grid.FocusNext() : grid.FocusPrior(); };
  auto searchable = [&] { return grid.Text(grid.FocusedRow(), "EXT") != "XML"; };
  // The row that was focused is not searched: with nowhere to move there is nothing to search.
  if (!move()) {
    ui::ShowMessage("No file found.");
    return;
  }
  // The order of the two tests matters: an XML row is passed over without a search of the editor's
  // text. Each report is searched from position 0, because a cursor position from the previous
  // report means nothing in the next one.
  ui::SearchRows(grid, step.down, [&] { return searchable() && FindInReport(step.text, 0); });
}

void TfrmPostTransmit::tbSearchReportClick() {
  QTextCursor cursor = reFile->textCursor();
  // Clearing the selection makes the first search start at the top, since FindDialog2Find begins
  // at 0 when nothing is selected.
  cursor.clearSelection();
  reFile->setTextCursor(cursor);
  ui::FindRequest request;
  request.title = "Search report for text";
  request.offerDirection = false;
  ui::FindText(request, [this](const ui::FindStep& step) { FindDialog2Find(step); });
}

void TfrmPostTransmit::FindDialog2Find(const ui::FindStep& step) {
  const QTextCursor cursor = reFile->textCursor();
  // A match selected from 120 to 125 makes the next search start at 125, so the same match is not
  // found again. Behind the last match the search does not wrap around: the selection stays, and
  // each further step reports that the text was not found.
  const int from = cursor.hasSelection() ? cursor.selectionEnd() : 0;
  if (!FindInReport(step.text, from)) ui::ShowMessage("Text was not found.");
}

// --- Font, separate window, text editor ----------------------------------------------------------

void TfrmPostTransmit::Font1Click() {
  const std::optional<ui::FontSpec> chosen = ui::ChooseFont(SpecOf(reFile->font()));
  if (!chosen) return;
  // Kept in the member because OpeninSeparateWindow1Click applies it again to both editors. The
  // output window gets the font at once only if it already exists.
  FontDialog1Font = FontOf(*chosen);
  reFile->setFont(FontDialog1Font);
  if (frmOutput) frmOutput->mmoOutput->setFont(FontDialog1Font);
}

void TfrmPostTransmit::OpeninSeparateWindow1Click() {
  if (!frmOutput) return;
  reFile->setFont(FontDialog1Font);
  frmOutput->mmoOutput->setFont(FontDialog1Font);
  // The window gets a copy of the text before it is shown, and nothing is read back from it here
  // after it closes.
  frmOutput->mmoOutput->SetText(reFile->Text());
  frmOutput->ShowModal();
}

void TfrmPostTransmit::ToClipboard(const std::string& text) {
  // fromStdString reads the bytes as UTF-8, so text in another encoding would lose its characters
  // above ASCII.
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

// Callers put the text on the clipboard first, which is why both messages can say that it is
// there. A new caller has to keep that order.
void TfrmPostTransmit::StartTextEditor() {
  const std::string editor = os::TextEditorProgram();
  const std::string folder = gWorkDir + "temp" + PathDelim;
  if (editor.empty()) {
    ui::ShowMessage("No text editor was found on this computer. The text is on the clipboard.");
    return;
  }
  // The folder is created before it is passed to the editor's start. If it cannot be made, the
  // editor is not started and the same message appears.
  if (!os::ForceDirectories(folder) || !os::StartProgram(editor, {}, folder))
    ui::ShowMessage("The text editor " + editor + " could not be started. The text is on the clipboard.");
}

void TfrmPostTransmit::CopytoClipboardandOpenWordpad1Click() {
  // The selection only shows the user what was taken; the clipboard text comes from Text() and
  // does not depend on it.
  reFile->selectAll();
  // The lines whole, also those the view shows cut.
  ToClipboard(reFile->Text());
  StartTextEditor();
}

void TfrmPostTransmit::CopyFiletoClipboardandOpenWordpad1Click() {
  const std::string file = RowFile();
  if (file.empty()) return;
  // Puts the file's own text into the editor in place of what is displayed for the row, and copies
  // it from there. When loading fails, the command ends before the clipboard is changed.
  if (!ui::ShowingErrors([&] { reFile->LoadFromFile(file); })) return;
  ToClipboard(reFile->Text());
  StartTextEditor();
  // Comes last because the copy has to be taken from reFile before the row is displayed anew.
  doloadf();
}

void TfrmPostTransmit::CopySelectedTextandOpenWordpad1Click() {
  // QTextCursor separates the selected lines with the paragraph separator U+2029. Without the
  // replacement, other programs would not see ordinary line breaks. With no selection the
  // clipboard receives an empty text, and the editor is started all the same.
  ToClipboard(reFile->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n').toStdString());
  StartTextEditor();
}

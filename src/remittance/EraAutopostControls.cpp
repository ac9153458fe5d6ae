// The auto-post window's controls: the tool bar, the payment date and deposit, the claim grid with
// its lines, adjustments and remarks, the context menus, and what showing and closing the window
// do with the grid's links, its layouts and the EOB's connections.
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <exception>

#include "platform/os/Registry.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAutopostWindow.h"

namespace {

using ui::Named;

// Read-only columns named after their fields; the logical fields show as ticks.
std::vector<ui::GridColumn> Columns(std::initializer_list<const char*> fields,
                                    std::initializer_list<const char*> ticks = {}) {
  // The field name serves as the column's caption too. A name in ticks has an effect only if it
  // also stands in fields, so a logical column has to be listed in both.
  std::vector<ui::GridColumn> columns;
  for (const char* field : fields) {
    ui::GridColumn c{field, field, 90};
    c.wholeCaption = true;
    for (const char* tick : ticks) c.checkBox = c.checkBox || db::SameName(tick, field);
    columns.push_back(c);
  }
  return columns;
}

// Builds all four grids of the window, the claim grid included. The table is only pointed to, so
// it must outlive the grid.
ui::LayoutGrid* DetailGrid(QWidget* owner, const char* name, db::Table* table, std::vector<ui::GridColumn> columns) {
  auto* grid = Named(new ui::LayoutGrid(owner), name);
  grid->SetDesign(std::move(columns), "", false, "");
  grid->SetTable(table);
  return grid;
}

}  // namespace

// The order of the steps matters: BuildGrid creates cxGrid1 before it joins the layout, and
// BuildCommands comes last because it attaches menus to lblDepositID and to the four grids.
void Tfrm835Autopost::BuildControls() {
  setWindowState(windowState() | Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The tool bar in two rows: in one its commands are wider than a screen of 1,280 pixels.
  ToolBar1 = Named(new QToolBar(this), "ToolBar1");
  layout->addWidget(ToolBar1);
  ToolBar2 = Named(new QToolBar(this), "ToolBar2");
  layout->addWidget(ToolBar2);

  auto* header = Named(new QWidget(this), "pnlHeader");
  auto* row = new QHBoxLayout(header);
  row->addWidget(new QLabel("Payment Date", header));
  cxDateEdit1 = Named(new QDateEdit(header), "cxDateEdit1");
  cxDateEdit1->setCalendarPopup(true);
  cxDateEdit1->setDisplayFormat("M/d/yyyy");
  row->addWidget(cxDateEdit1);
  auto* deposit = new QLabel("Deposit ID", header);
  QFont bold = deposit->font();
  bold.setBold(true);
  deposit->setFont(bold);
  row->addSpacing(20);
  row->addWidget(deposit);
  lblDepositID = Named(new QLabel(header), "lblDepositID");
  lblDepositID->setFont(bold);
  row->addWidget(lblDepositID);
  row->addStretch();
  layout->addWidget(header);

  BuildGrid();
  // Stretch 1 gives the grid the height that the tool bars and the header leave over.
  layout->addWidget(cxGrid1, 1);
  BuildCommands();
}

// Two splitters are nested: the outer one holds the claims above pnlLines, the inner one holds the
// lines above the tabs with their adjustments and remarks. Hiding pnlLines therefore hides
// everything below claim level at once.
void Tfrm835Autopost::BuildGrid() {
  auto* levels = new QSplitter(Qt::Vertical, this);
  cxGrid1 = Named(levels, "cxGrid1");
  grdClaims = DetailGrid(
      levels, "grdClaims", &tblERA2100,
      Columns({"PatientControl",     "Status",           "PostingReason",       "ClaimStatusDescription",
               "TotalChargeAmount",  "TotalPaymentAmount", "PatientResponsibility", "PatientLastName",
               "PatientFirstName",   "PatientMiddleName", "PatientIDQual",       "PatientID",
               "PayerClaimControl",  "ClaimStatus",       "ClmSeq",              "ClaimIndicatorCode",
               "InsuredLastName",    "InsuredFirstName",  "InsuredMiddleName",   "InsuredIDQual",
               "InsuredID",          "InsuredLastNameC",  "InsuredFirstNameC",   "InsuredMiddleNameC",
               "InsuredIDC",         "ProviderLastName",  "ProviderFirstName",   "ProviderIDQual",
               "ProviderID",         "CasePrintStatement", "CaseSecondaryInsurance", "CrossOverCarrierName",
               "CrossOverCarrierIDQual", "CrossOverCarrierID", "PriorityPayerName", "PriorityPayerIDQual",
               "PriorityPayerID",    "ID2100"},
              {"CasePrintStatement"}));
  grdClaims->SetFilterBoxShown(true);

  auto* lines = new QSplitter(Qt::Vertical, levels);
  pnlLines = Named(lines, "pnlLines");
  grdLines = DetailGrid(
      lines, "grdLines", &tblERA2110,
      Columns({"Status",         "PostingReason",  "Apply",          "DateFrom",       "DateTo",
               "ProcedureCode",  "Mod1",           "Mod2",           "ChargeAmount",   "AllowedAmount",
               "PaymentAmount",  "AmountToApply",  "Mod3",           "Mod4",           "Description",
               "ProcedureQual",  "Quantity",       "ProcedureCode1", "ProcedureQual1", "RevenueCode",
               "Mod11",          "Mod21",          "Mod31",          "Mod41",          "Description1",
               "Quantity1",      "Charge_EntryNumber", "Payment_EntryNumber", "ID2100", "ID2110"},
              {"Apply"}));
  pcLineDetails = Named(new QTabWidget(lines), "pcLineDetails");
  // The two pages are created without a parent; addTab below hands them to the tab widget, which
  // then owns them.
  tsAdjustments = Named(new QWidget, "tsAdjustments");
  tsRemarks = Named(new QWidget, "tsRemarks");
  grdAdjustments = DetailGrid(
      tsAdjustments, "grdAdjustments", &tblERA2110CAS,
      Columns({"Status", "PostingReason", "Apply", "AdjustmentAmount", "GroupCode", "ReasonCode", "Description",
               "Quantity", "ID2100", "ID2110", "Adjustment_EntryNumber", "InsuranceCode", "AmountToApply"},
              {"Apply"}));
  grdRemarks = DetailGrid(tsRemarks, "grdRemarks", &tblERALQ,
                          Columns({"RemarkCode", "Description", "InsuranceCode", "ID2100", "ID2110", "Qualifier"}));
  for (auto [page, grid] : {std::pair{tsAdjustments, grdAdjustments}, std::pair{tsRemarks, grdRemarks}}) {
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(grid);
  }
  pcLineDetails->addTab(tsAdjustments, "Adjustment Reasons");
  pcLineDetails->addTab(tsRemarks, "Remark Codes");
  // The claims get about two parts of the height to one for the lines pane, once that pane is
  // shown.
  levels->setStretchFactor(0, 2);
  levels->setStretchFactor(1, 1);
  pnlLines->hide();

  // A table that cannot be read is reported; the grid shows what it read before.
  connect(grdClaims, &ui::LayoutGrid::FocusedRowChanged, this, [this] {
    // While the lines are hidden, moving through the claims reads no lines; SetLinesShown reads
    // them when the pane opens.
    if (linesShown_) ui::ShowingErrors([this] { ShowLines(); });
  });
  // Opening a claim (double click, Enter) shows its lines.
  connect(grdClaims->View(), &QAbstractItemView::activated, this,
          [this] { ui::ShowingErrors([this] { SetLinesShown(true); }); });
  // Moving to another line reads its adjustments and remarks again and decides which tabs are
  // shown.
  connect(grdLines, &ui::LayoutGrid::FocusedRowChanged, this,
          [this] { ui::ShowingErrors([this] { ShowLineDetails(); }); });
}

void Tfrm835Autopost::BuildCommands() {
  // The lambda holds row by reference, so assigning ToolBar2 to it further down sends the later
  // buttons to the second bar.
  QToolBar* row = ToolBar1;
  auto tool = [&row](const char* name, const char* hint) { return ui::AddToolButton(row, name, hint); };
  tbPost = tool("tbPost", "Post Payments and Adjustments");
  // Stays disabled until ShowDetails or tbReviewAdjustmentsClick enables it after a review.
  tbPost->setEnabled(false);
  tbReviewAdjustments = tool("tbReviewAdjustments", "Review Adjustments");
  tbPrintPostingReport = tool("tbPrintPostingReport", "Print Posting Report");
  tbPrintPosted = tool("tbPrintPosted", "Print Posting Report with only posted items");
  row = ToolBar2;
  tbPrintNotPosted = tool("tbPrintNotPosted", "Print Posting Report with only non-posted items");
  tbRemovePosted = tool("tbRemovePosted", "Remove Posted Payments and Adjustments");
  tbExit = tool("tbExit", "Exit");
  ui::OnCommand(this, tbPost, [this] { tbPostClick(); });
  ui::OnCommand(this, tbReviewAdjustments, [this] { tbReviewAdjustmentsClick(); });
  ui::OnCommand(this, tbRemovePosted, [this] { tbRemovePostedClick(); });
  ui::OnCommand(this, tbExit, [this] { tbExitClick(); });
  // Each button has its own claim filter. The empty one takes all claims, the second those whose
  // Status is "Can be posted", the third those whose PostingReason differs from the empty text.
  const std::pair<QAction*, ClaimFilter> postingReports[] = {
      {tbPrintPostingReport, {}},
      {tbPrintPosted, {"Status", false, db::Value("Can be posted")}},
      {tbPrintNotPosted, {"PostingReason", true, db::Value("")}},
  };
  for (const auto& report : postingReports) {
    // Copied for each button, because the array is gone when BuildCommands returns and the click
    // comes later.
    const ClaimFilter filter = report.second;
    ui::OnCommand(this, report.first, [this, filter] { WhileReportShows([this, filter] { ShowPostingReport(filter); }); });
  }

  DeleteDepositReference1 = Named(new QAction("Delete Deposit Reference", this), "DeleteDepositReference1");
  // With this policy Qt builds the label's context menu from the label's own actions, so the
  // command appears on the deposit number and not in pmGrid.
  lblDepositID->setContextMenuPolicy(Qt::ActionsContextMenu);
  lblDepositID->addAction(DeleteDepositReference1);
  ui::OnCommand(this, DeleteDepositReference1, [this] { DeleteDepositReference1Click(); });

  pmGrid = Named(new QMenu(this), "pmGrid");
  // Takes the menu as an argument so that the entries of the status submenu are made the same way
  // as those of pmGrid.
  auto item = [this](QMenu* menu, const char* name, const char* caption) {
    QAction* action = Named(menu->addAction(caption), name);
    // Shortcuts work wherever the focus is in the window.
    addAction(action);
    return action;
  };
  CollapseAllLevels1 = item(pmGrid, "CollapseAllLevels1", "Collapse All Levels");
  PrintEOBforthisClaim1 = item(pmGrid, "PrintEOBforthisClaim1", "Print EOB for this Claim");
  PrintEntireEOB1 = item(pmGrid, "PrintEntireEOB1", "Print Entire EOB");
  PrintSecondaryClaimPostingReport1 =
      item(pmGrid, "PrintSecondaryClaimPostingReport1", "Print Secondary Claim Posting Report");
  RemoveChargeEntryNumberAboveLast1 =
      item(pmGrid, "RemoveChargeEntryNumberAboveLast1",
           "Remove Charge Entry Number where the Charge Entry Number is greater than the last Entry Number in My "
           "Data.");
  RemovePayorChargeIdentifiers1 = item(pmGrid, "RemovePayorChargeIdentifiers1",
                                       "Remove the Payor provided charge identifiers for all transactions in this EOB.");
  QMenu* status = Named(pmGrid->addMenu("Override Claim Status"), "OverrideClaimStatus1");
  OverridePrimary1 = item(status, "OverridePrimary1", "Primary");
  OverrideSecondary1 = item(status, "OverrideSecondary1", "Secondary");
  OverridePatientSearch1 = item(pmGrid, "OverridePatientSearch1", "Override Patient Control Using Patient Search");
  OverrideClaimNumber1 = item(pmGrid, "OverrideClaimNumber1", "Override Patient Control Using Claim Number");
  OverrideClaimNumber1->setShortcut(QKeySequence("Ctrl+Alt+C"));
  CopyPayerClaimNumber1 = item(pmGrid, "CopyPayerClaimNumber1", "Copy Payer Claim Number to Case Primary Payer");

  ui::OnCommand(this, CollapseAllLevels1, [this] { CollapseGrid(); });
  ui::OnCommand(this, PrintEOBforthisClaim1, [this] { PrintEOBforthisClaim1Click(); });
  ui::OnCommand(this, PrintEntireEOB1, [this] { PrintEntireEOB1Click(); });
  // ClmSeq 2 is also what OverrideClaimStatus(2) stores, so a claim the clerk changed to secondary
  // is part of this report.
  ui::OnCommand(this, PrintSecondaryClaimPostingReport1,
          [this] { WhileReportShows([this] { ShowPostingReport({"ClmSeq", false, db::Value(2)}); }); });
  ui::OnCommand(this, RemoveChargeEntryNumberAboveLast1, [this] { RemoveChargeEntryNumberAboveLast1Click(); });
  ui::OnCommand(this, RemovePayorChargeIdentifiers1, [this] { RemovePayorChargeIdentifiers1Click(); });
  ui::OnCommand(this, OverridePrimary1, [this] { OverrideClaimStatus(1); });
  ui::OnCommand(this, OverrideSecondary1, [this] { OverrideClaimStatus(2); });
  ui::OnCommand(this, OverridePatientSearch1, [this] { OverridePatientSearch1Click(); });
  ui::OnCommand(this, OverrideClaimNumber1, [this] { OverrideClaimNumber1Click(); });
  ui::OnCommand(this, CopyPayerClaimNumber1, [this] { CopyPayerClaimNumber1Click(); });

  // The four grids share one menu, and its commands work on the tables' current rows, whichever
  // grid was clicked. For a scrolling view Qt gives the position relative to the viewport, so it
  // is the viewport that maps it to the screen.
  for (ui::LayoutGrid* grid : {grdClaims, grdLines, grdAdjustments, grdRemarks}) {
    QTableView* view = grid->View();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { pmGrid->popup(view->viewport()->mapToGlobal(at)); });
  }
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored. Running FormShow for them would collapse the lines the clerk has open and put the
// stored layouts back. Qt already reports the window as visible here, which CollapseGrid depends
// on.
void Tfrm835Autopost::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// FormClose has to come before the base call, which hides the window: afterwards isVisible would
// be false and the layouts, links and connections would be left as they were.
void Tfrm835Autopost::done(int result) {
  // A posting run that ends before the window shows sets the result only.
  if (isVisible()) FormClose();
  ui::Form::done(result);
}

// The layouts are restored before CollapseGrid reads the claims. Each showing starts at claim
// level with the lines hidden.
void Tfrm835Autopost::FormShow() {
  grdClaims->RestoreLayout(kLevel1Key, kLayoutValue);
  grdLines->RestoreLayout(kLevel2Key, kLayoutValue);
  ShowDepositID();
  CollapseGrid();
}

void Tfrm835Autopost::FormClose() {
  // Level 2 is stored only after level 1; a registry that cannot be written keeps the last
  // layouts and the window closes all the same.
  try {
    // A failure in any of these calls ends the block, so the steps below it, which release the
    // EOB, run either way.
    os::Registry registry;
    registry.WriteString(kLevel1Key, kLayoutValue, grdClaims->LayoutText());
    registry.WriteString(kLevel2Key, kLayoutValue, grdLines->LayoutText());
  } catch (const std::exception&) {
  }
  // The order counts: the links go first, then the EOB's tables close, then the grids reload so
  // that they keep no rows of the closed EOB, and only then are the two connections dropped.
  UnlinkGrid();
  CloseEob();
  for (ui::LayoutGrid* grid : {grdClaims, grdLines, grdAdjustments, grdRemarks}) grid->Reload();
  connAutopostDir.Disconnect();
  conn835APMedisoft.Disconnect();
}

void Tfrm835Autopost::LinkGrid() {
  tblERA2110.SetMaster(&tblERA2100, {"ID2100"});
  tblERA2110CAS.SetMaster(&tblERA2110, {"ID2100", "ID2110"});
  tblERALQ.SetMaster(&tblERA2110, {"ID2100", "ID2110"});
}

// Without a master the three tables are no longer limited to the current claim or line.
// CollapseGrid sets the links again for the next use of the grid.
void Tfrm835Autopost::UnlinkGrid() {
  for (db::Table* t : {&tblERA2110, &tblERA2110CAS, &tblERALQ}) t->ClearMaster();
}

void Tfrm835Autopost::CollapseGrid() {
  // The review runs before the window shows too; the grid is read when it shows.
  if (!isVisible()) return;
  // The review links and unlinks the same tables for its run: the grid's links come back.
  LinkGrid();
  // Clears linesShown_ before the claims reload, so that a change of the focused claim during the
  // reload does not read lines for a hidden pane.
  SetLinesShown(false);
  grdClaims->Reload();
  // The focus may have been in the pane just hidden, so it is put back on the claims.
  grdClaims->setFocus();
}

// The flag is what the claim grid's focus handler and ResetChargeEntryNumbers check before they
// read lines. Hiding reads nothing; showing reads the lines at once, since they may belong to a
// claim focused earlier.
void Tfrm835Autopost::SetLinesShown(bool shown) {
  linesShown_ = shown;
  pnlLines->setVisible(shown);
  if (shown) ShowLines();
}

// Takes no claim as an argument: the master link set by LinkGrid limits the table to the current
// claim, so the links must be in place.
void Tfrm835Autopost::ShowLines() { grdLines->Reload(); }

void Tfrm835Autopost::ShowLineDetails() {
  grdAdjustments->Reload();
  grdRemarks->Reload();
  // Counted after both reloads, since the row counts decide which tabs appear. A line with two
  // adjustments and no remarks shows "Adjustment Reasons" alone.
  const bool adjustments = grdAdjustments->RowCount() > 0, remarks = grdRemarks->RowCount() > 0;
  pcLineDetails->setTabVisible(pcLineDetails->indexOf(tsAdjustments), adjustments);
  pcLineDetails->setTabVisible(pcLineDetails->indexOf(tsRemarks), remarks);
  // The whole tab area disappears when no line is focused or when the focused line has neither
  // adjustments nor remarks.
  pcLineDetails->setVisible(grdLines->FocusedRow() >= 0 && (adjustments || remarks));
}

// Moves the header table to its first row. When the table is closed or empty the label is blanked,
// so no deposit of an earlier EOB stays on show.
void Tfrm835Autopost::ShowDepositID() {
  std::string deposit;
  if (tblERA1000.Active() && !tblERA1000.IsEmpty()) {
    tblERA1000.First();
    deposit = tblERA1000.FieldByName("DepositID").AsString();
  }
  lblDepositID->setText(QString::fromStdString(deposit));
}

// Runs print directly and returns when it does, so callers may pass functions that refer to their
// own local variables.
void Tfrm835Autopost::WhileReportShows(const std::function<void()>& print) {
  // Maximized again however the report ends.
  struct Maximize {
    QWidget* window;
    // Being a destructor, this also runs when print throws; the exception then goes on to the
    // caller.
    ~Maximize() { window->setWindowState(window->windowState() | Qt::WindowMaximized); }
  } maximize{this};
  // Clears the maximized bit alone and keeps the other window states.
  setWindowState(windowState() & ~Qt::WindowMaximized);
  print();
}

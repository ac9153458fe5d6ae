// "835 Remittance Application Setup": its controls, pages and the connections of its handlers.
#include "remittance/EraOptionsWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/ProcedureCodeLists.h"

// Null until the window has been created and assigned. ViewReports therefore tests it before
// reading cbHideArchive.
Tfrm835Setup* frm835Setup = nullptr;

namespace {

using ui::Named;

// The tag decides which load and save pass handles the box, since SaveINI and LoadINI work on one
// tag at a time. It also sets the default for a missing key, cTag != cTagBase: tag 100 against
// base 100 gives unchecked, tag 101 gives checked.
QCheckBox* Check(QWidget* owner, QBoxLayout* layout, const char* name, const char* caption,
                 int tag = kEraOptionsTag) {
  return ui::AddCheckBox(owner, layout, name, caption, tag);
}

// The deposit codes in their item order: the letters, then the digits 1 to 9 and 0.
QStringList DepositCodes() {
  // The choice is kept as the item number, so this order is part of the file format: "A" is 0, "Z"
  // 25, "1" 26, "9" 34 and "0" 35. Inserting or moving an item would make saved numbers select
  // another code; a new one belongs at the end.
  QStringList codes;
  for (char c = 'A'; c <= 'Z'; ++c) codes << QString(QChar(c));
  for (char c = '1'; c <= '9'; ++c) codes << QString(QChar(c));
  codes << "0";
  return codes;
}

// What posting does when an adjustment would leave a credit on the charge.
std::vector<ui::GridChoice> CreditRules() {
  return {{"Do Not Apply", ""}, {"Partially Apply", ""}, {"Over Apply", ""}};
}

// A logical column ticked in place.
ui::GridColumn Tick(const char* field, const char* caption) { return {field, caption, 150, true, true, true}; }

}  // namespace

// The settings cover check boxes, edits and combo boxes of this window; labels, buttons and grids
// stay outside them. Nothing is loaded here: FormCreate does that later, when the controls and
// their connections exist.
Tfrm835Setup::Tfrm835Setup(QWidget* parent)
    : ui::Form(parent),
      settings_(this, ui::TaggedSettingsOptions().Kinds(ui::kCheckBox | ui::kEdit | ui::kComboBox)) {
  // btnCancelClick passes this object name to LoadINI as the section to read. Under another name
  // the options saved in section "frm835Setup" would no longer be found, and the defaults would
  // load instead.
  setObjectName("frm835Setup");
  setWindowTitle("835 Remittance Application Setup");
  resize(900, 600);
  auto* layout = new QVBoxLayout(this);

  PageControl1 = Named(new QTabWidget(this), "PageControl1");
  layout->addWidget(PageControl1);
  // Both pages come before the connections below, which use the control pointers these two calls
  // set.
  BuildOptions();
  BuildAdjustments();

  ui::AddSaveCancelRow(this, layout, btnSave, btnCancel);

  connect(btnSave, &QPushButton::clicked, this, &Tfrm835Setup::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &Tfrm835Setup::btnCancelClick);
  // Loading sets the boxes through their setters: the rules below run then as on a click.
  connect(cbRecordAdj, &QCheckBox::toggled, this, &Tfrm835Setup::cbRecordAdjClick);
  connect(cbRecordAdjIUO, &QCheckBox::toggled, this, &Tfrm835Setup::cbRecordAdjIUOClick);
  connect(cbUsePrefix, &QCheckBox::toggled, this, &Tfrm835Setup::cbUsePrefixClick);
  connect(ShowPaxFixButton1, &QAction::triggered, this, &Tfrm835Setup::ShowPaxFixButton1Click);
  connect(btnPaxFix, &QPushButton::clicked, this, &Tfrm835Setup::btnPaxFixClick);
  // Each move of the focus in the carrier grid narrows the lower grid to that carrier's mappings,
  // after a pending mapping edit has been written or dropped.
  connect(grdInsuranceCodes, &ui::LayoutGrid::FocusedRowChanged, this, &Tfrm835Setup::ShowCarrierMappings);
  // Qt emits toggled only when a state changes, and both boxes start unchecked, so no signal has
  // set their dependents yet. These direct calls disable cbRecordAdjIUO and edtPrefix from the
  // start.
  cbRecordAdjClick();
  cbUsePrefixClick();
}

void Tfrm835Setup::BuildOptions() {
  tsOptions = Named(new QWidget, "tsOptions");
  auto* page = new QVBoxLayout(tsOptions);
  // Created in the order they are kept: cbRecordAdj is loaded before cbRecordAdjIUO.
  cbDefDate = Check(tsOptions, page, "cbDefDate", "Use Adjudication date as the default date.");
  cbPrinterPrompt = Check(tsOptions, page, "cbPrinterPrompt", "Prompt for Printer Setup before printing EOB.");
  cbRecordAdj =
      Check(tsOptions, page, "cbRecordAdj", "Record Adjustment Reasons for Charges as Statement Note. ");
  cbRecordAdjIUO = Check(tsOptions, page, "cbRecordAdjIUO", "Internal Use Only.");
  cbUpdateClaimStatusDenied = Check(tsOptions, page, "cbUpdateClaimStatusDenied",
                                    "Change Claim Status for Denied Claims (Set it to Alert Status)");

  auto* deniedNote = new QHBoxLayout;
  cbAddDeniedNote = Check(tsOptions, deniedNote, "cbAddDeniedNote", "Create Billing Note for Denied Claims.");
  edtDeniedNote = Named(new QLineEdit(tsOptions), "edtDeniedNote", kEraOptionsTag);
  edtDeniedNote->setMaxLength(10);  // a procedure code ("Code 1")
  ui::KeepUpperCase(edtDeniedNote);
  deniedNote->addWidget(edtDeniedNote);
  page->addLayout(deniedNote);

  auto* prefix = new QHBoxLayout;
  cbUsePrefix = Check(tsOptions, prefix, "cbUsePrefix", "Use Chart Prefix");
  // Carries the options tag itself, so the prefix is kept under its own key beside the check box.
  // FormShow empties it when the current submitter is not offered a prefix.
  edtPrefix = Named(new QLineEdit(tsOptions), "edtPrefix", kEraOptionsTag);
  prefix->addWidget(edtPrefix);
  page->addLayout(prefix);

  cbShowAdjustments = Check(tsOptions, page, "cbShowAdjustments", "Show Adjustment Codes before posting.");
  cbMarkAllComplete = Check(tsOptions, page, "cbMarkAllComplete", "Mark all payers complete when zero remainder.");
  cbApplyMMAdjPay = Check(tsOptions, page, "cbApplyMMAdjPay",
                          "Apply adjustments and payments when Claim Sequence is mismatched.");
  cbApplyPaymentWithLevelAdjs = Check(tsOptions, page, "cbApplyPaymentWithLevelAdjs",
                                      "Apply Payments when claim level adjustments exist.");
  cbHideArchive = Check(tsOptions, page, "cbHideArchive", "Hide archived EOBs.");
  cbProcCode1 = Check(tsOptions, page, "cbProcCode1", "Use ProcedureCode1 if present.");
  cbCreateTasks =
      Check(tsOptions, page, "cbCreateTasks", "Create Task List Items for Challenged or Denied claims.");

  auto* deposit = new QHBoxLayout;
  lblDefDepositCode = Named(new QLabel("Default Deposit Code", tsOptions), "lblDefDepositCode");
  cbDefDepositCode = Named(new QComboBox(tsOptions), "cbDefDepositCode", kEraOptionsTag);
  cbDefDepositCode->setEditable(false);
  cbDefDepositCode->addItems(DepositCodes());
  // Item 0 is also what loading falls back on when no code is saved: cTag - cTagBase, here 100 -
  // 100.
  cbDefDepositCode->setCurrentIndex(0);
  deposit->addWidget(lblDefDepositCode);
  deposit->addWidget(cbDefDepositCode);
  deposit->addStretch();
  page->addLayout(deposit);

  // Its own tag makes a missing key load as checked, because 101 differs from the base 100.
  // btnSaveClick and btnCancelClick need a separate pass for this tag.
  cbSaveReasonNotes = Check(tsOptions, page, "cbSaveReasonNotes", "Save Reason Codes in Transaction Note.",
                            kEraOptionsCheckedTag);
  // Matches the load default, so the box is right even when FormCreate returns before loading
  // because the program is ending.
  cbSaveReasonNotes->setChecked(true);

  btnPaxFix = Named(new QPushButton("Pax Fix", tsOptions), "btnPaxFix");
  // Push buttons in a Qt dialog are auto-default, so Enter could otherwise press this one and
  // start the companion program.
  btnPaxFix->setAutoDefault(false);
  btnPaxFix->setVisible(false);
  auto* paxFix = new QHBoxLayout;
  paxFix->addWidget(btnPaxFix);
  paxFix->addStretch();
  page->addLayout(paxFix);
  page->addStretch();

  ShowPaxFixButton1 = Named(new QAction("Show Pax Fix Button", tsOptions), "ShowPaxFixButton1");
  tsOptions->addAction(ShowPaxFixButton1);
  // With this policy Qt shows the page's own actions as its right-click menu. Adding the action
  // alone would not bring up a menu.
  tsOptions->setContextMenuPolicy(Qt::ActionsContextMenu);
  PageControl1->addTab(tsOptions, "Options");
}

void Tfrm835Setup::BuildAdjustments() {
  tsAdjustments = Named(new QWidget, "tsAdjustments");
  auto* page = new QVBoxLayout(tsAdjustments);

  grdInsuranceCodes = Named(new ui::LayoutGrid(tsAdjustments), "grdInsuranceCodes");
  ui::GridColumn credit{"WhenAdjustmentCausesCredit", "When Adjustment Causes Credit", 200, true, true};
  credit.choices = CreditRules;
  // ShowCarrierMappings reads InsuranceCode from the focused row by this field name and uses it as
  // both ends of the range on the mappings table, so the column has to stay under that name.
  grdInsuranceCodes->SetDesign({{"InsuranceCode", "Insurance Code", 110},
                                {"PaymentTakebackCode", "Takeback Code", 110},
                                Tick("Apply1CentCharges", "Apply 1 Cent Charges"),
                                Tick("UseAlternativeLookup", "Use Alternative Lookup"),
                                credit,
                                Tick("ModifyCrossOverStatus", "Modify Crossover Status"),
                                Tick("ApplyReversals", "Apply Reversals")},
                               "", false, "");
  // A held edit is not yet in the table. SaveGridEdits therefore posts both grids before the
  // window saves, cancels or closes.
  grdInsuranceCodes->SetHoldRowEdits(true);

  grdAPADJS = Named(new ui::LayoutGrid(tsAdjustments), "grdAPADJS");
  ui::GridColumn code{"AdjustmentCode", "Adjustment Code", 200, true, true};
  // The practice's active adjustment codes as the code list read them at the last showing; an
  // empty code leaves the adjustment unposted.
  code.choices = [] {
    // The auto-post window is looked up when the choices are asked for, not while this window is
    // being built, so its state at that moment counts.
    return codelists::Choices(frm835Autopost ? &frm835Autopost->qryAllTypesSetup : nullptr, false);
  };
  // Only the design is set here. ShowCarrierMappings attaches the table once its range is set, and
  // detaches it when no carrier is focused or the table is closed.
  grdAPADJS->SetDesign({{"GroupCode", "Group Code", 60, false},
                        {"ReasonCode", "Reason Code", 100},
                        code,
                        Tick("Apply", "Apply"),
                        Tick("ApplySecondary", "Apply Secondary"),
                        Tick("ApplyZeroPayment", "Apply Zero Payment"),
                        Tick("ApplyReversal", "Apply Reversal"),
                        Tick("ChallengeClaim", "Challenge Claim"),
                        {"StatementNote", "Statement Note", 250, true, true}},
                       "ReasonCode", false, "GroupCode");
  grdAPADJS->SetHoldRowEdits(true);

  // Stretch factors 1 and 2 give the mappings twice the carriers' share of the height.
  page->addWidget(grdInsuranceCodes, 1);
  page->addWidget(grdAPADJS, 2);
  PageControl1->addTab(tsAdjustments, "Adjustments");
}

// FormShow runs at every showing, not just the first, so the set-up tables are reopened and the
// Options page comes up each time.
void Tfrm835Setup::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  FormShow();
}

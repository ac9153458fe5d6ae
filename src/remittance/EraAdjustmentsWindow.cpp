// "ERA Autopost Adjustment List": its controls, the carrier's codes and policy, the mapping
// grids, and what its buttons write or throw away.
#include "remittance/EraAdjustmentsWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/ProcedureCodeLists.h"
#include "remittance/WorkingTables.h"

// Lets the user settle how the EOB's carrier is to be posted before a review or a posting goes
// ahead. The constructor only builds controls and statements; each showing runs FormShow, which
// opens the tables, rereads the carrier's rows and loads the bound controls. Focusing a row of a
// working grid narrows the standing table beneath it to the same code. Closing passes through
// done(), which either saves through FinishReview or drops pending edits. The carrier and policy
// rows are edited in tables owned by the auto-post window, so a range or position set on them here
// holds there too.
Tfrm835Adjs* frm835Adjs = nullptr;

namespace {

using ui::Named;

// The three connections are taken once, in the constructor's initializer list, so the auto-post
// and viewer windows must exist before this form is created. Without them the tables and queries
// get a null connection.
db::Connection* WorkingFolder() { return frm835Autopost ? &frm835Autopost->connAutopostDir : nullptr; }
db::Connection* Medisoft() { return frm835Autopost ? &frm835Autopost->conn835APMedisoft : nullptr; }
db::Connection* PracticeTables() { return frm835View ? &frm835View->connVelkar : nullptr; }


// A logical column ticked in place.
ui::GridColumn Tick(const char* field, const char* caption) {
  return {field, caption, 110, true, true, true};
}
// A text column typed in place.
ui::GridColumn Typed(const char* field, const char* caption, int width) {
  return {field, caption, width, true, true};
}
// The adjustment code column, picked from the list's codes.
ui::GridColumn AdjustmentCode(db::Query* codes) {
  ui::GridColumn column = Typed("AdjustmentCode", "Adjustment Code", 200);
  // The lambda keeps the query's pointer, not its codes: the choices are built when it is called,
  // from the query as it then stands. The query must therefore outlive the column.
  column.choices = [codes] { return codelists::Choices(codes, true); };
  return column;
}

// The columns of an adjustment mapping, EOB and standing alike.
std::vector<ui::GridColumn> AdjustmentColumns(db::Query* codes) {
  // Group and reason code do without Tick and Typed, the helpers for columns edited in place,
  // because they identify the code that the row maps.
  return {{"GroupCode", "Group Code", 70},
          {"ReasonCode", "Reason Code", 80},
          AdjustmentCode(codes),
          Tick("Apply", "Apply"),
          Tick("ApplySecondary", "Apply Secondary"),
          Tick("ApplyZeroPayment", "Apply Zero Payment"),
          Tick("ChallengeClaim", "Challenge Claim"),
          Tick("ApplyReversal", "Apply Reversal"),
          Typed("StatementNote", "Statement Note", 250)};
}

// The columns of a remark mapping, EOB and standing alike.
std::vector<ui::GridColumn> RemarkColumns() {
  return {{"RemarkCode", "Remark Code", 90},
          Tick("ApplyZeroPayment", "Apply Zero Payment"),
          Typed("StatementNote", "Statement Note", 250)};
}

// A mapping grid whose row edits wait on their row.
ui::LayoutGrid* MappingGrid(QWidget* owner, const char* name, std::vector<ui::GridColumn> columns) {
  auto* grid = Named(new ui::LayoutGrid(owner), name);
  grid->SetDesign(std::move(columns), "", false, "");
  // A held edit has to be settled explicitly: FinishReview posts it, DiscardEdits cancels it, and
  // ShowStanding posts or cancels it before the standing grid moves to another code.
  grid->SetHoldRowEdits(true);
  return grid;
}

// A control of the header, its name and caption, and the column of the carrier's row it shows.
template <class Control>
struct BoundField {
  // A reference to the form's own pointer, so assigning f.control in BuildHeader sets the member
  // itself, even through a const BoundField. The tables of fields can thus be written before their
  // controls exist.
  Control*& control;
  const char* name;
  const char* caption;
  const char* column;
};

QComboBox* CodeList(QWidget* owner, const char* name) {
  auto* list = Named(new QComboBox(owner), name);
  list->setEditable(false);
  list->setMinimumWidth(220);
  return list;
}

}  // namespace

// The four mapping tables are the form's own, which lets FinishReview close them freely.
// carrierCodes_ and policy_ instead work on the auto-post window's tblMWINS and tblInsuranceCodes,
// and get null when that window does not exist.
Tfrm835Adjs::Tfrm835Adjs(QWidget* parent)
    : ui::Form(parent),
      tblAdjustments(WorkingFolder(), "ADJCODES"),
      tblAPADJS(PracticeTables(), "APADJS"),
      tblRemarks(WorkingFolder(), "REMCODES"),
      tblAPREMS(PracticeTables(), "APREMS"),
      qryMWPRO_adjs(Medisoft()),
      qryAllTypes(Medisoft()),
      qryPaycodes(Medisoft()),
      qryInsAdjs(Medisoft()),
      qryDeductibles(Medisoft()),
      qryInswithholds(Medisoft()),
      qryInsTakeBacks(Medisoft()),
      qryPaymentTakebacks(Medisoft()),
      updt2110CAS_ApplySpecial(WorkingFolder()),
      carrierCodes_(frm835Autopost ? &frm835Autopost->tblMWINS : nullptr),
      policy_(frm835Autopost ? &frm835Autopost->tblInsuranceCodes : nullptr) {
  setObjectName("frm835Adjs");
  setWindowTitle("ERA Autopost Adjustment List");
  resize(1000, 700);

  // The working folder belongs to the EOB under review: its rows need no record locks.
  tblAdjustments.RecordLocks = false;
  tblRemarks.RecordLocks = false;
  for (db::Table* t : {&tblAdjustments, &tblAPADJS, &tblRemarks, &tblAPREMS}) t->IndexName = "PRIMARY";

  // The letters select the kinds of code. Both grid queries take P, T, U and V, which the default
  // lists below use one at a time, and S as well. I, used for the payment list, is left out, so a
  // payment code is not offered as an adjustment code.
  qryMWPRO_adjs.SQL.Assign(codelists::ActiveCodesStatement("PSTUV"));
  qryAllTypes.SQL.Assign(codelists::ActiveCodesStatement("PSTUV"));
  qryPaycodes.SQL.Assign(codelists::ActiveCodesStatement("I"));
  qryInsAdjs.SQL.Assign(codelists::ActiveCodesStatement("T"));
  qryDeductibles.SQL.Assign(codelists::ActiveCodesStatement("P"));
  qryInswithholds.SQL.Assign(codelists::ActiveCodesStatement("U"));
  qryInsTakeBacks.SQL.Assign(codelists::ActiveCodesStatement("V"));
  qryPaymentTakebacks.SQL.Assign(codelists::ActiveCodesStatement("V"));
  updt2110CAS_ApplySpecial.SQL.Assign(working::ApplySpecialStatement());

  auto* layout = new QVBoxLayout(this);
  BuildHeader(layout);
  BuildMappings(layout);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnCancel = Named(new QPushButton("Cancel", this), "btnCancel");
  btnReview = Named(new QPushButton("Continue and Review", this), "btnReview");
  btnPost = Named(new QPushButton("Continue and Post", this), "btnPost");
  // None is the default button: Enter in a grid's editor presses none of them.
  for (QPushButton* button : {btnCancel, btnReview, btnPost}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  // The result tells done() what to do with the edits: OK and Yes save them first, Cancel drops
  // them. OK and Yes differ only for the caller, which learns from them whether to review or to
  // post.
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Cancel); });
  connect(btnReview, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::OK); });
  connect(btnPost, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Yes); });
}

void Tfrm835Adjs::BuildHeader(QVBoxLayout* layout) {
  auto* carrier = new QHBoxLayout;
  lblInsurance = Named(new QLabel("Insurance ", this), "lblInsurance");
  QFont bold = lblInsurance->font();
  bold.setBold(true);
  lblInsurance->setFont(bold);
  lblInsCode = Named(new QLabel(this), "lblInsCode");
  lblInsName = Named(new QLabel(this), "lblInsName");
  for (QLabel* label : {lblInsurance, lblInsCode, lblInsName}) carrier->addWidget(label);
  carrier->addStretch();
  layout->addLayout(carrier);

  // Left the carrier's default codes, right its policy: a label and a control on each row.
  auto* fields = new QGridLayout;
  const BoundField<QComboBox> defaults[] = {
      {cbPaymentCode, "cbPaymentCode", "Payment", "Default Payment Code"},
      {cbWriteOffCode, "cbWriteOffCode", "Adjustment", "Default Write Off Code"},
      {cbDeductibleCode, "cbDeductibleCode", "Deductible", "Default Deductible Code"},
      {cbWithholdCode, "cbWithholdCode", "Withhold", "Default Withhold Code"},
      {cbTakeBackCode, "cbTakeBackCode", "Adjustment Takeback", "Default Take Back Code"},
  };
  const BoundField<QComboBox> policyLists[] = {
      {cbPaymentTakebackCode, "cbPaymentTakebackCode", "Payment Takeback", "PaymentTakebackCode"},
      {cbWhenAdjustmentCausesCredit, "cbWhenAdjustmentCausesCredit", "When Adjustment Causes a Credit.",
       "WhenAdjustmentCausesCredit"},
  };
  const BoundField<QCheckBox> flags[] = {
      {chkApply1CentCharges, "chkApply1CentCharges",
       "Apply 1 cent adjustments and zero payments to 1 cent charges.", "Apply1CentCharges"},
      {chkModifyCrossOverStatus, "chkModifyCrossOverStatus", "Modify Crossover Status.",
       "ModifyCrossOverStatus"},
      {chkUseAlternativeLookup, "chkUseAlternativeLookup", "Use Alternative Lookup to find charges.",
       "UseAlternativeLookup"},
      {chkApplyReversals, "chkApplyReversals", "Apply Reversals", "ApplyReversals"},
  };
  // The control is created first because the binding takes the pointer that f.control then holds.
  // The column given is the label's and the list goes one to its right: 0 fills columns 0 and 1, 2
  // fills columns 2 and 3.
  auto addList = [&](const BoundField<QComboBox>& f, ui::RecordControls& binding, int row, int column) {
    f.control = CodeList(this, f.name);
    fields->addWidget(new QLabel(f.caption, this), row, column);
    fields->addWidget(f.control, row, column + 1);
    binding.AddComboBox(f.control, f.column);
  };
  int row = 0;
  for (const BoundField<QComboBox>& f : defaults) addList(f, carrierCodes_, row++, 0);
  // The right side starts again at the top: the takeback list on row 0, the four flags on rows 1
  // to 4 and the credit rules on row 5, one below the last default code.
  row = 0;
  addList(policyLists[0], policy_, row++, 2);
  for (const BoundField<QCheckBox>& f : flags) {
    f.control = Named(new QCheckBox(f.caption, this), f.name);
    // A check box carries its own caption, so it spans both the label's and the control's column.
    fields->addWidget(f.control, row++, 2, 1, 2);
    policy_.AddCheckBox(f.control, f.column);
  }
  addList(policyLists[1], policy_, row, 2);
  // These choices are constants and can be filled once here, while the code lists wait for
  // FormShow's queries. FormShow tests the stored rule against the same kCreditRules, so a rule it
  // accepts can also be shown.
  std::vector<ui::GridChoice> rules;
  for (const char* rule : kCreditRules) rules.push_back({rule, ""});
  ui::FillList(cbWhenAdjustmentCausesCredit, rules);
  layout->addLayout(fields);
}

void Tfrm835Adjs::BuildMappings(QVBoxLayout* layout) {
  pcCodes = Named(new QTabWidget(this), "pcCodes");

  // The page is created without a parent; addTab below hands it to pcCodes, which then owns it.
  tsAdjustmentCodes = Named(new QWidget, "tsAdjustmentCodes");
  auto* adjustments = new QVBoxLayout(tsAdjustmentCodes);
  std::vector<ui::GridColumn> working = AdjustmentColumns(&qryMWPRO_adjs);
  working.push_back({"Description", "Description", 300});
  grdAdjustments = MappingGrid(tsAdjustmentCodes, "grdAdjustments", std::move(working));
  grdAPADJS = MappingGrid(tsAdjustmentCodes, "grdAPADJS", AdjustmentColumns(&qryAllTypes));
  // The stretch factors give the working grid three parts of the spare height for each one the
  // standing grid gets.
  adjustments->addWidget(grdAdjustments, 3);
  adjustments->addWidget(new QLabel("The carrier's standing mapping of this code:", tsAdjustmentCodes));
  adjustments->addWidget(grdAPADJS, 1);
  pcCodes->addTab(tsAdjustmentCodes, "Adjustment Codes");

  tsRemarkCodes = Named(new QWidget, "tsRemarkCodes");
  auto* remarks = new QVBoxLayout(tsRemarkCodes);
  std::vector<ui::GridColumn> workingRemarks = RemarkColumns();
  workingRemarks.push_back({"Description", "Description", 400});
  grdRemarks = MappingGrid(tsRemarkCodes, "grdRemarks", std::move(workingRemarks));
  grdAPREMS = MappingGrid(tsRemarkCodes, "grdAPREMS", RemarkColumns());
  remarks->addWidget(grdRemarks, 3);
  remarks->addWidget(new QLabel("The carrier's standing mapping of this code:", tsRemarkCodes));
  remarks->addWidget(grdAPREMS, 1);
  pcCodes->addTab(tsRemarkCodes, "Remark Codes");

  layout->addWidget(pcCodes, 1);
  // The standing grids get their table only through these connections, so both must be in place
  // before FormShow first loads the working grids.
  connect(grdAdjustments, &ui::LayoutGrid::FocusedRowChanged, this,
          [this] { ShowStanding(grdAdjustments, grdAPADJS, tblAPADJS, kAdjustmentMappingKey); });
  connect(grdRemarks, &ui::LayoutGrid::FocusedRowChanged, this,
          [this] { ShowStanding(grdRemarks, grdAPREMS, tblAPREMS, kRemarkMappingKey); });
}

void Tfrm835Adjs::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  FormShow();
}

// The steps depend on each other: open tables, fresh carrier rows, fresh code lists, a complete
// policy row, filled lists, loaded controls, and the grids last. An error at any step ends the
// loading with a message and leaves the window open with what was loaded so far.
void Tfrm835Adjs::FormShow() {
  if (!frm835Autopost) return;
  Tfrm835Autopost& autopost = *frm835Autopost;
  try {
    for (db::Table* t : {&tblAdjustments, &tblAPADJS, &tblRemarks, &tblAPREMS, &autopost.tblERA1000}) {
      if (!t->Active()) t->Open();
    }
    // The carrier and the set-up rows as they stand now: another workstation may have changed
    // them since they were read. A pending edit of the auto-post window's stays.
    for (db::Table* t : {&autopost.tblMWINS, &autopost.tblPayerIDs, &autopost.tblInsuranceCodes}) {
      if (t->GetState() == db::Table::State::Edit) continue;
      t->Close();
      t->Open();
    }
    // The code lists as the practice has them now.
    for (db::Query* q : {&qryMWPRO_adjs, &qryAllTypes, &qryPaycodes, &qryInsAdjs, &qryDeductibles,
                         &qryInswithholds, &qryInsTakeBacks, &qryPaymentTakebacks}) {
      q->Close();
      q->Open();
    }

    // The carrier comes from the first tblERA1000 row, as in ReviewData, so the policy edited here
    // is the one the review looks up.
    autopost.tblERA1000.First();
    const std::string carrier = db::RTrim(autopost.tblERA1000.FieldByName("InsuranceCode").AsString());
    lblInsCode->setText(QString::fromStdString(carrier));
    lblInsName->setText(autopost.tblMWINS.IsEmpty() ? QString()
                                                    : QString::fromStdString(db::RTrim(
                                                          autopost.tblMWINS.FieldByName("Name").AsString())));

    // The carrier's policy row alone; a carrier without one shows its policy disabled.
    db::Table& policy = autopost.tblInsuranceCodes;
    // Equal lower and upper bounds leave only the rows of this carrier's code. First then puts the
    // table on the row that policy_ loads and saves.
    policy.SetRange({db::Value(carrier)}, {db::Value(carrier)});
    policy.First();
    if (!policy.IsEmpty()) {
      // Every reader of the policy finds one of the credit rules and every flag set.
      const std::string rule = db::RTrim(policy.FieldByName("WhenAdjustmentCausesCredit").AsString());
      bool known = false;
      for (const char* r : kCreditRules) known = known || rule == r;
      std::vector<const char*> unset;
      for (const char* flag :
           {"ApplyReversals", "ModifyCrossOverStatus", "Apply1CentCharges", "UseAlternativeLookup"}) {
        if (policy.FieldByName(flag).IsNull()) unset.push_back(flag);
      }
      // A complete row is not written at all. Otherwise one edit repairs everything: a row with an
      // unknown rule and a null ApplyReversals gets kCreditRules[0] and false, while its other
      // flags keep their values. Only nulls are replaced, so a flag already true stays true.
      if (!known || !unset.empty()) {
        policy.Edit();
        if (!known) policy.FieldByName("WhenAdjustmentCausesCredit").SetString(kCreditRules[0]);
        for (const char* flag : unset) policy.FieldByName(flag).SetBoolean(false);
        policy.Post();
      }
    }

    // The lists are filled before the two Load calls below, because a list that is not editable
    // can show only a value it contains.
    ui::FillList(cbPaymentCode, codelists::Choices(&qryPaycodes, false));
    ui::FillList(cbWriteOffCode, codelists::Choices(&qryInsAdjs, false));
    ui::FillList(cbDeductibleCode, codelists::Choices(&qryDeductibles, false));
    ui::FillList(cbWithholdCode, codelists::Choices(&qryInswithholds, false));
    ui::FillList(cbTakeBackCode, codelists::Choices(&qryInsTakeBacks, false));
    ui::FillList(cbPaymentTakebackCode, codelists::Choices(&qryPaymentTakebacks, false));
    carrierCodes_.Load();
    policy_.Load();

    // Focusing each working grid's first row brings its standing row.
    for (auto [grid, table] :
         {std::pair{grdAdjustments, &tblAdjustments}, std::pair{grdRemarks, &tblRemarks}}) {
      // The table is positioned and attached before Reload, because the focus change that follows
      // makes ShowStanding read the key from this table's current row.
      table->First();
      grid->SetTable(table);
      grid->Reload();
    }
    pcCodes->setCurrentWidget(tsAdjustmentCodes);
  } catch (const std::exception& e) {
    ui::ShowMessage("The adjustment list could not be opened: " + std::string(e.what()));
  }
}

// Shows the carrier's standing row for the code focused in the working grid. The key fields are
// read from the working table's current row, so that table must stand on the focused row when this
// runs. A code without a standing mapping leaves the range, and so the grid, empty.
void Tfrm835Adjs::ShowStanding(ui::LayoutGrid* working, ui::LayoutGrid* standing, db::Table& standingTable,
                               const std::vector<std::string>& key) {
  // An edit belongs to the code left behind: it is not carried over to another one.
  if (!standing->PostEdit()) standing->CancelEdit();
  db::Table* mappings = working->Table();
  try {
    // An empty working grid has no focused row, and FinishReview closes the tables before it
    // reloads the grids. In both cases there is no key to read, so the standing grid is emptied
    // instead.
    if (!mappings || !mappings->Active() || working->FocusedRow() < 0 || !standingTable.Active()) {
      standing->SetTable(nullptr);
      return;
    }
    std::vector<db::Value> values;
    // The values keep the order of key, which has to match the fields of the PRIMARY index that
    // the range works on.
    for (const std::string& field : key) values.push_back(mappings->FieldByName(field).AsValue());
    standingTable.SetRange(values, values);
    // The table is attached only when it is not there yet, but Reload is needed each time, since
    // the range has changed beneath the grid.
    if (standing->Table() != &standingTable) standing->SetTable(&standingTable);
    standing->Reload();
  } catch (const std::exception& e) {
    // Detaching the table keeps the grid from showing, and taking edits for, the mapping of
    // another code.
    standing->SetTable(nullptr);
    ui::ShowMessage("The standing mapping of the code could not be read: " + std::string(e.what()));
  }
}

// Saves everything and closes the mapping tables. False means a grid refused its row: the tables
// stay open for correction, and what was saved before that point stays saved. The next attempt
// runs all the steps again.
bool Tfrm835Adjs::FinishReview() {
  carrierCodes_.Save();
  for (ui::LayoutGrid* grid : {grdAdjustments, grdAPADJS, grdRemarks, grdAPREMS}) {
    if (!grid->PostEdit()) return false;
  }
  policy_.Save();
  // Runs after all four grids have posted, so the statement finds the edited mappings in the
  // working folder.
  updt2110CAS_ApplySpecial.ExecSQL();
  qryMWPRO_adjs.Close();
  for (db::Table* t : {&tblAdjustments, &tblAPADJS, &tblRemarks, &tblAPREMS}) t->Close();
  // With their tables closed, the grids are reloaded so that they do not keep showing the old
  // rows. FormShow opens the tables again at the next showing.
  for (ui::LayoutGrid* grid : {grdAdjustments, grdAPADJS, grdRemarks, grdAPREMS}) grid->Reload();
  return true;
}

// Drops only what is still pending. A standing row that ShowStanding posted when the focus moved
// on stays written, and so do the values FormShow put into an incomplete policy row.
void Tfrm835Adjs::DiscardEdits() {
  carrierCodes_.Discard();
  policy_.Discard();
  for (ui::LayoutGrid* grid : {grdAdjustments, grdAPADJS, grdRemarks, grdAPREMS}) grid->CancelEdit();
}

// The one way out of the window, whichever button set the result. Visibility is tested before the
// base class's done, which hides the window.
void Tfrm835Adjs::done(int result) {
  const auto r = static_cast<ui::ModalResult>(result);
  // A silent review sets its result without the window ever showing: nothing was edited.
  if (isVisible()) {
    if (r == ui::ModalResult::OK || r == ui::ModalResult::Yes) {
      try {
        // Returning before Form::done keeps the window open with its result not yet delivered, so
        // the user can correct the refused row or cancel.
        if (!FinishReview()) return;
      } catch (const std::exception& e) {
        ui::ShowMessage("The changes could not be saved: " + std::string(e.what()));
        return;
      }
    } else {
      // Every result other than OK and Yes ends here, not just the Cancel button's.
      DiscardEdits();
    }
  }
  ui::Form::done(result);
}

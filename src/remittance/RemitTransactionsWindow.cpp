// "Transaction Payment Detail": the charges of a claim with their adjustment groups, balances and
// allowed amounts, the quick adjustments, the best guess and the claim's paid amount and date.
#include "remittance/RemitTransactionsWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <vector>

#include "platform/db/Date.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/NewAdjustmentWindow.h"
#include "remittance/RemitAmounts.h"
#include "remittance/WorkingValues.h"
#include "shell/PracticeManagement.h"

TfrmRemitTRN* frmRemitTRN = nullptr;

namespace {

using ui::Named;
using remit::BalanceText;
using working::Money;
using remit::GroupAmountText;

// Taken from the dialog so that the SQL columns, the slot loops and the dialog's edit boxes share
// one count. Raising it also needs the matching numbered columns in MWERT.
constexpr int kSlots = TfrmNewCAS::kSlots;
// Must stay a text that does not parse as a number: CurrentGroup reads the label back as an id and
// takes a failed parse to mean that no group is current.
constexpr const char* kNoGroup = "___";

// The queries receive this pointer in the constructor and nothing here sets it again, so the main
// window has to exist before this form is built.
db::Connection* Medisoft() { return frmPracticeManagement ? &frmPracticeManagement->connMedisoftPM : nullptr; }

// The column text brings its own trailing blank: "Amount " with 2 gives "Amount 2". Column numbers
// start at 1, while the dialog's boxes and loaded_ are indexed from 0.
std::string Numbered(const char* column, int k) { return column + std::to_string(k); }

// The columns an adjustment group writes: the charge, the group code, six slots, the claim.
std::vector<std::string> GroupColumns() {
  // Insert and update are both built from this one list, so they carry the same parameters and
  // WriteGroup can fill either with the same code.
  std::vector<std::string> columns = {"Entry Number", "Chart Number", "Group Code"};
  for (int k = 1; k <= kSlots; ++k) {
    for (const char* c : {"Reason Code ", "Amount ", "Units "}) columns.push_back(Numbered(c, k));
  }
  columns.push_back("Claim Number");
  return columns;
}

// The parameter of a column: its name without blanks and dashes.
std::string ParamOf(const std::string& column) {
  // "Reason Code 1" becomes "ReasonCode1". WriteGroup spells these names out by hand, so a change
  // to this rule has to be made there too.
  std::string p;
  for (char c : column) {
    if (c != ' ' && c != '-') p += c;
  }
  return p;
}

std::string Quoted(const std::string& column) { return "\"" + column + "\""; }

std::vector<std::string> InsertGroupStatement() {
  // Names and values grow in the same pass, which keeps each parameter opposite its column: "Entry
  // Number" is matched by :EntryNumber, and so on down the list.
  std::string names, values;
  for (const std::string& c : GroupColumns()) {
    names += (names.empty() ? "" : ", ") + Quoted(c);
    values += (values.empty() ? ":" : ", :") + ParamOf(c);
  }
  return {"Insert Into MWERT (" + names + ")", "Values (" + values + ")"};
}

// Rewrites the charge, chart and claim numbers along with the slots. The id parameter is the one
// thing it needs beyond those of the insert.
std::vector<std::string> UpdateGroupStatement() {
  std::string sets;
  for (const std::string& c : GroupColumns()) sets += (sets.empty() ? "" : ", ") + Quoted(c) + " = :" + ParamOf(c);
  return {"Update MWERT Set " + sets, "Where \"Unique ID\" = :id"};
}

ui::DataGrid* ListGrid(QWidget* owner, const char* name, ui::DataSetModel* model) {
  auto* grid = Named(new ui::DataGrid(owner), name);
  grid->SetDataModel(model);
  return grid;
}

// Sets a flag for as long as it lives.
class Raised {
 public:
  // Keeps the earlier value instead of assuming false, so an inner instance would not lower the
  // flag while an outer one is still alive. As the destructor does the resetting, the flag also
  // comes down when a query throws.
  explicit Raised(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~Raised() { flag_ = was_; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& flag_;
  bool was_;
};

}  // namespace

// The statement texts are fixed here once. The other methods merely bind parameters and run or
// reopen the queries, so a renamed column or parameter has to be followed into them.
TfrmRemitTRN::TfrmRemitTRN(QWidget* parent)
    : ui::Form(parent),
      qryERTRN(Medisoft()),
      qryMWERT(Medisoft()),
      qryPayAdj(Medisoft()),
      updtAllowed(Medisoft()),
      addNewMWERT(Medisoft()),
      updtMWERT(Medisoft()),
      delMWERT(Medisoft()),
      qryPrimPayDetail(Medisoft()),
      qryGroupAmounts(Medisoft()),
      qryERCLA(Medisoft()),
      updtERC(Medisoft()),
      qryAddERC(Medisoft()),
      qryPaytotal(Medisoft()),
      qryAdjDate(Medisoft()) {
  setObjectName("frmRemitTRN");
  setWindowTitle("Transaction Payment Detail");
  resize(1000, 720);

  // The aliases M1 to M4, "In1 Paid" and "Ins2 Paid" are the names BuildLists asks the model for.
  // Types A to H are listed, although AddNewGroup accepts just A to D.
  qryERTRN.SQL.Assign(
      {"Select \"Date From\", \"Procedure Code\", \"Modifier 1\" As M1, \"Modifier 2\" As M2,",
       " \"Modifier 3\" As M3, \"Modifier 4\" As M4, \"Amount\", \"Allowed Amount\",",
       " \"Insurance 1 Amount Paid\", \"Adjustment Amount\", \"Insurance 1 Paid\" As \"In1 Paid\",",
       " \"Insurance 2 Paid\" As \"Ins2 Paid\", \"Entry Number\", \"Transaction Type\", \"Chart Number\",",
       " \"Claim Number\"",
       "From MWTRN Where \"Claim Number\" = :clm",
       " and \"Transaction Type\" In ('A', 'B', 'C', 'D', 'E', 'F', 'G', 'H')", "Order By \"Entry Number\""});
  // "Unique ID" has to stay in the selection: LoadGroup, ReadGroups and DeleteGroup identify a
  // group by it.
  std::string groupColumns = "\"Group Code\"";
  for (int k = 1; k <= kSlots; ++k) groupColumns += ", " + Quoted(Numbered("Reason Code ", k)) + ", " + Quoted(Numbered("Amount ", k));
  groupColumns += ", \"Claim Number\", \"Unique ID\", \"Entry Number\", \"Chart Number\"";
  for (int k = 1; k <= kSlots; ++k) groupColumns += ", " + Quoted(Numbered("Units ", k));
  qryMWERT.SQL.Assign({"Select " + groupColumns + " From MWERT", "Where \"Entry Number\" = :entry",
                       "Order By \"Unique ID\""});
  // MWPAX links the two sides: "Charge Reference" is the charge's entry number and "Payment
  // Reference" that of the payment row in MWTRN. Deductible and BestGuess look for type P among
  // these rows.
  qryPayAdj.SQL.Assign({"Select pay.\"Date From\", pay.\"Procedure Code\", pay.\"Description\", pay.\"Amount\",",
                        " pax.\"Payment Amount\", pay.\"Chart Number\", pay.\"Case Number\", pay.\"Entry Number\",",
                        " pay.\"Transaction Type\"",
                        "From MWPAX pax, MWTRN pay",
                        "Where pax.\"Charge Reference\" = :entry",
                        " and pay.\"Entry Number\" = pax.\"Payment Reference\"",
                        " and pay.\"Transaction Type\" In ('P', 'T', 'U', 'V') and pay.\"Who Paid\" = '1'",
                        "Order By pay.\"Entry Number\""});
  updtAllowed.SQL.Assign({"Update MWTRN Set \"Allowed Amount\" = :amt Where \"Entry Number\" = :entry"});
  addNewMWERT.SQL.Assign(InsertGroupStatement());
  updtMWERT.SQL.Assign(UpdateGroupStatement());
  delMWERT.SQL.Assign({"Delete From MWERT Where \"Unique ID\" = :id"});
  // A sum without grouping yields one row even when nothing matches, with Total null. Type 'I'
  // alone is counted here, so the rows shown in the adjustments list (P, T, U, V) do not enter the
  // balance.
  qryPrimPayDetail.SQL.Assign({"Select Round(Sum(pax.\"Payment Amount\"), 4) As Total",
                               "From MWPAX pax, MWTRN pay", "Where pax.\"Charge Reference\" = :entry",
                               " and pax.\"Who Paid\" = '1'", " and pay.\"Entry Number\" = pax.\"Payment Reference\"",
                               " and pay.\"Transaction Type\" = 'I'"});
  std::string amounts;
  for (int k = 1; k <= kSlots; ++k) amounts += (k > 1 ? ", " : "") + Quoted(Numbered("Amount ", k));
  qryGroupAmounts.SQL.Assign({"Select " + amounts + " From MWERT Where \"Entry Number\" = :entry"});
  qryERCLA.SQL.Assign({"Select * From MWERC Where \"Chart Number\" = :chart and \"Claim Number\" = :clm"});
  updtERC.SQL.Assign({"Update MWERC Set \"Payer Amount Paid\" = :PAP, \"Adjudication Date\" = :dat",
                      "Where \"Chart Number\" = :chart and \"Claim Number\" = :clm"});
  qryAddERC.SQL.Assign({"Insert Into MWERC (\"Chart Number\", \"Claim Number\", \"Adjudication Date\",",
                        " \"Payer Amount Paid\") Values (:chart, :clm, :dat, :PAP)"});
  qryPaytotal.SQL.Assign(remit::PrimaryPaymentTotalStatement());
  qryAdjDate.SQL.Assign(remit::PrimaryPaymentDatesStatement());

  auto* layout = new QVBoxLayout(this);
  // The commands in two rows: in one they are wider than a screen of 1,280 pixels.
  tbCommands = Named(new QToolBar(this), "tbCommands");
  actAddGroup = ui::AddToolButton(tbCommands, "actAddGroup", "Add New Adjustment Group");
  actEditGroup = ui::AddToolButton(tbCommands, "actEditGroup", "Edit Adjustment Group");
  actDeleteGroup = ui::AddToolButton(tbCommands, "actDeleteGroup", "Delete Adjustment Group");
  actAllowedAmount = ui::AddToolButton(tbCommands, "actAllowedAmount", "Add Allowed Amount Adjustment");
  layout->addWidget(tbCommands);
  tbAdjustments = Named(new QToolBar(this), "tbAdjustments");
  actCoInsurance = ui::AddToolButton(tbAdjustments, "actCoInsurance", "Add Co-Insurance Adjustment");
  actDeductible = ui::AddToolButton(tbAdjustments, "actDeductible", "Add Deductible Adjustment");
  actBestGuess = ui::AddToolButton(tbAdjustments, "actBestGuess", "Best Guess Adjustments");
  actClose = Named(tbAdjustments->addAction("Close"), "actClose");
  layout->addWidget(tbAdjustments);
  // Each command reaches the clerk's screen with its database errors as messages.
  const std::pair<QAction*, void (TfrmRemitTRN::*)()> commands[] = {
      {actAddGroup, &TfrmRemitTRN::AddNewGroup},
      {actEditGroup, &TfrmRemitTRN::EditGroup},
      {actDeleteGroup, &TfrmRemitTRN::DeleteGroup},
      {actAllowedAmount, &TfrmRemitTRN::AllowedAmountAdjustment},
      {actCoInsurance, &TfrmRemitTRN::CoInsuranceAdjustment},
      {actDeductible, &TfrmRemitTRN::DeductibleAdjustment},
      {actBestGuess, &TfrmRemitTRN::BestGuess}};
  // The member pointer is copied into the lambda because the commands array is gone once the
  // constructor returns.
  for (const auto& entry : commands) {
    const auto command = entry.second;
    ui::OnCommand(this, entry.first, [this, command] { (this->*command)(); });
  }
  connect(actClose, &QAction::triggered, this, [this] { SetModalResult(ui::ModalResult::Cancel); });

  BuildLists(layout);
  BuildClaimBox(layout);
}

void TfrmRemitTRN::BuildLists(QVBoxLayout* layout) {
  mdlCharges = new ui::DataSetModel(qryERTRN, this);
  mdlCharges->SetFieldNames({"Date From", "Procedure Code", "M1", "M2", "M3", "M4", "Amount", "Allowed Amount",
                             "Insurance 1 Amount Paid", "Adjustment Amount", "In1 Paid", "Ins2 Paid", "Entry Number",
                             "Transaction Type"});
  // The zero-based place of "Allowed Amount" in the list above: the date, the procedure code and
  // four modifiers take 0 to 5, "Amount" is 6. Inserting a field before it means changing this
  // number, or the editor opens over the wrong column.
  allowedColumn_ = 7;
  mdlRemittance = new ui::DataSetModel(qryMWERT, this);
  mdlPayAdj = new ui::DataSetModel(qryPayAdj, this);

  layout->addWidget(new QLabel("Charges", this));
  grdCharges = ListGrid(this, "grdCharges", mdlCharges);
  layout->addWidget(grdCharges, 2);
  layout->addWidget(new QLabel("Remittance Information", this));
  grdRemittance = ListGrid(this, "grdRemittance", mdlRemittance);
  layout->addWidget(grdRemittance, 1);
  layout->addWidget(new QLabel("Adjustments and Deductibles in Medisoft", this));
  grdPayAdj = ListGrid(this, "grdPayAdj", mdlPayAdj);
  layout->addWidget(grdPayAdj, 1);

  lblBalance = Named(new QLabel("Unexplained Balance: ", this), "lblBalance");
  lblBalance->setToolTip("Double Click to recalculate balance.");
  // A QLabel has no double-click signal, so the event filter catches the click.
  lblBalance->installEventFilter(this);
  layout->addWidget(lblBalance);
  // Hidden because it is storage, not display: its text holds the id of the group being edited, or
  // kNoGroup.
  lblCurrentGroup = Named(new QLabel(kNoGroup, this), "lblCurrentGroup");
  lblCurrentGroup->hide();

  // A child of the grid's viewport, so the cell rectangle from visualRect, which is in viewport
  // coordinates, can be used directly as its geometry.
  edtAllowedAmount = Named(new QLineEdit(grdCharges->viewport()), "edtAllowedAmount");
  edtAllowedAmount->hide();
  edtAllowedAmount->installEventFilter(this);

  // While reading_ is raised, row changes caused by a reload are ignored here and below. The
  // method that raised it loads the dependent data itself afterwards, when query and model agree
  // again.
  connect(mdlCharges, &ui::DataSetModel::CurrentRowChanged, this, [this](int) {
    if (!reading_) ui::ShowingErrors([this] { ChargeChanged(); });
  });
  connect(mdlRemittance, &ui::DataSetModel::CurrentRowChanged, this, [this](int) {
    if (!reading_) ui::ShowingErrors([this] { LoadGroup(); });
  });
  // Entering a cell of the allowed amount column opens the editor over it; moving to another
  // column stores what was typed.
  connect(grdCharges->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& now, const QModelIndex&) {
            ui::ShowingErrors([&] {
              if (now.column() == allowedColumn_) ShowAllowedEditor();
              else if (edtAllowedAmount->isVisible()) SaveAllowed();
            });
          });
}

void TfrmRemitTRN::BuildClaimBox(QVBoxLayout* layout) {
  auto* box = new QHBoxLayout;
  box->addWidget(new QLabel("Claim Level Information", this));
  box->addWidget(new QLabel("Payer Amount Paid", this));
  edtPayerAmountPaid = Named(new QLineEdit(this), "edtPayerAmountPaid");
  edtPayerAmountPaid->setReadOnly(true);
  box->addWidget(edtPayerAmountPaid);
  btnPayerTotal = Named(new QPushButton("...", this), "btnPayerTotal");
  box->addWidget(btnPayerTotal);
  box->addWidget(new QLabel("Adjudication Date", this));
  deAdjudicationDate = Named(new ui::DateEdit(this), "deAdjudicationDate");
  deAdjudicationDate->setDisplayFormat("M/d/yyyy");
  box->addWidget(deAdjudicationDate);
  btnPaymentDate = Named(new QPushButton("...", this), "btnPaymentDate");
  box->addWidget(btnPaymentDate);
  btnSave = Named(new QPushButton("Save", this), "btnSave");
  box->addWidget(btnSave);
  // In a Qt dialog Enter presses an auto-default button, so without this, finishing an entry with
  // Enter could overwrite the boxes or save the claim.
  for (QPushButton* b : {btnPayerTotal, btnPaymentDate, btnSave}) b->setAutoDefault(false);
  layout->addLayout(box);
  connect(btnPayerTotal, &QPushButton::clicked, this, [this] { ui::ShowingErrors([this] { PayerTotal(); }); });
  connect(btnPaymentDate, &QPushButton::clicked, this, [this] { ui::ShowingErrors([this] { PaymentDate(); }); });
  connect(btnSave, &QPushButton::clicked, this, [this] { ui::ShowingErrors([this] { SaveClaim(); }); });
}

// ---- Opening and closing ----

void TfrmRemitTRN::ShowDetail(int64_t claim, const std::string& chart) {
  // Kept for the later steps: UpdateClaimRow, PayerTotal and PaymentDate work on these two and
  // take no arguments.
  prvClaimNum = claim;
  prvClaimChart = chart;
  frmNewCAS->ClearDetail();
  if (claim <= 0) {
    ui::ShowMessage("The claim selected was invalid.");
    return;
  }
  const bool opened = ui::ShowingErrors([&] {
    Raised reading(reading_);
    qryERTRN.Close();
    qryERTRN.ParamByName("clm").SetInteger(claim);
    qryERTRN.Open();
    mdlCharges->Reload();
  });
  // The early exits go through CloseLists as well, so the lists of a previous or half-opened claim
  // do not linger.
  if (!opened) return CloseLists();
  if (qryERTRN.IsEmpty()) {
    ui::ShowMessage("This claim does not have transactions.");
    return CloseLists();
  }
  const bool loaded = ui::ShowingErrors([&] {
    // Called by hand because reading_ was raised during the reload above, which kept the row
    // change from doing it.
    ChargeChanged();
    qryERCLA.Close();
    qryERCLA.ParamByName("chart").SetString(chart);
    qryERCLA.ParamByName("clm").SetInteger(claim);
    qryERCLA.Open();
    // Two flags with different lives: openedWithClaimRow_ stays as found at opening and decides in
    // done() whether the boxes are kept, while hadClaimRow_ turns true after the first save so
    // that the next one updates instead of inserting a second row.
    hadClaimRow_ = openedWithClaimRow_ = !qryERCLA.IsEmpty();
    if (!hadClaimRow_) {
      // With no claim row yet, the boxes are proposed from the primary payments. Nothing is stored
      // until the claim is saved.
      PaymentDate();
      PayerTotal();
    } else {
      deAdjudicationDate->SetDate(qryERCLA.FieldByName("Adjudication Date").AsDate());
      edtPayerAmountPaid->setText(QString::fromStdString(remit::ShowAmount(Money(qryERCLA, "Payer Amount Paid"))));
    }
    qryERCLA.Close();
  });
  // A database error while loading has already been shown, and the window then stays shut rather
  // than appear half filled.
  if (loaded) ShowModal();
  CloseLists();
}

void TfrmRemitTRN::CloseLists() {
  edtAllowedAmount->hide();
  // The queries close before the models reload. A row change signalled by a reload then finds them
  // inactive: ChargeChanged returns at once and LoadGroup just empties the dialog.
  for (db::Query* q : {&qryPayAdj, &qryMWERT, &qryERTRN}) q->Close();
  for (ui::DataSetModel* m : {mdlPayAdj, mdlRemittance, mdlCharges}) m->Reload();
}

// A claim passes when its groups total zero, which includes a claim without groups, or when the
// charge balances add up to zero. The walk moves the cursor of the query behind the charges list,
// so the record number is remembered and put back.
bool TfrmRemitTRN::ClaimExplained() {
  if (!qryERTRN.Active()) return true;
  const int current = qryERTRN.RecNo();
  db::Currency groups, balances;
  for (qryERTRN.First(); !qryERTRN.Eof(); qryERTRN.Next()) {
    const int64_t entry = qryERTRN.FieldByName("Entry Number").AsInteger();
    const db::Currency grouped = GroupTotal(entry);
    groups += grouped;
    // Rounded per charge, before adding, so the sum is built from the same two-decimal balances
    // the clerk sees on the label.
    balances += (Money(qryERTRN, "Amount") + PrimaryPaid(entry) - grouped).RoundTo(2);
  }
  if (current > 0) qryERTRN.SetRecNo(current);
  return groups.IsZero() || balances.IsZero();
}

void TfrmRemitTRN::done(int result) {
  if (isVisible()) {
    // Stores an amount still being typed in the grid, which would otherwise be lost with the
    // window.
    if (edtAllowedAmount->isVisible()) ui::ShowingErrors([this] { SaveAllowed(); });
    edtAllowedAmount->hide();
    // Starts as true so that a failed check, already shown as a message, does not hold the clerk
    // in the window.
    bool explained = true;
    ui::ShowingErrors([&] { explained = ClaimExplained(); });
    if (!explained &&
        ui::MessageDlg("Your are not done with all transactions. Do you want to quit any way?",
                       ui::DlgType::Information, ui::kYesNo) != ui::Button::Yes) {
      // The clerk stays on the claim; what the two boxes hold is kept meanwhile.
      if (openedWithClaimRow_) ui::ShowingErrors([this] { UpdateClaimRow(); });
      // Returning without the base class's done() is what keeps the dialog open.
      return;
    }
  }
  ui::Form::done(result);
}

// ---- The current charge and its groups ----

std::string TfrmRemitTRN::ChargeText(const char* field) const { return db::RTrim(qryERTRN.FieldByName(field).AsString()); }

int64_t TfrmRemitTRN::ChargeEntry() const { return qryERTRN.FieldByName("Entry Number").AsInteger(); }

bool TfrmRemitTRN::ChargeOfType(const char* types) const {
  const std::string type = ChargeText("Transaction Type");
  // The stored type must be exactly one character after trimming, so an empty or longer one
  // matches no list. With "ABCD", type "B" passes and "E" does not.
  return type.size() == 1 && std::string(types).find(type[0]) != std::string::npos;
}

// Uses a query of its own so that the cursor of qryMWERT, and with it the current group, stays
// put. It sums what is stored; texts still in the dialog do not count until WriteGroup has run.
db::Currency TfrmRemitTRN::GroupTotal(int64_t entry) {
  qryGroupAmounts.Close();
  qryGroupAmounts.ParamByName("entry").SetInteger(entry);
  qryGroupAmounts.Open();
  db::Currency total;
  for (; !qryGroupAmounts.Eof(); qryGroupAmounts.Next()) {
    for (int k = 1; k <= kSlots; ++k) total += Money(qryGroupAmounts, Numbered("Amount ", k).c_str());
  }
  qryGroupAmounts.Close();
  return total;
}

// Payments are stored negative, so the result is normally zero or below and callers add it to the
// charge.
db::Currency TfrmRemitTRN::PrimaryPaid(int64_t entry) {
  qryPrimPayDetail.Close();
  qryPrimPayDetail.ParamByName("entry").SetInteger(entry);
  qryPrimPayDetail.Open();
  const db::Currency total = qryPrimPayDetail.IsEmpty() ? db::Currency() : Money(qryPrimPayDetail, "Total");
  qryPrimPayDetail.Close();
  return total;
}

db::Currency TfrmRemitTRN::ChargeBalance() {
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return {};
  const int64_t entry = ChargeEntry();
  // For a charge of 100.00, a payment stored as -60.00 and groups of 30.00 this gives 100.00 -
  // 60.00 - 30.00 = 10.00 unexplained. A negative result means the groups and payments exceed the
  // charge.
  return (Money(qryERTRN, "Amount") + PrimaryPaid(entry) - GroupTotal(entry)).RoundTo(2);
}

void TfrmRemitTRN::ShowBalance() {
  lblBalance->setText(QString::fromStdString("Unexplained Balance: " + BalanceText(ChargeBalance())));
}

bool TfrmRemitTRN::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lblBalance && event->type() == QEvent::MouseButtonDblClick) {
    ui::ShowingErrors([this] { ShowBalance(); });
    return true;
  }
  // F3 stores the allowed amount without leaving the cell. Returning true stops the key from
  // reaching the edit box.
  if (watched == edtAllowedAmount && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
    ui::ShowingErrors([this] { SaveAllowed(); });
    return true;
  }
  return ui::Form::eventFilter(watched, event);
}

void TfrmRemitTRN::ChargeChanged() {
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return;
  const int64_t entry = ChargeEntry();
  // Stays raised to the end of the method, so reloading the group list does not trigger LoadGroup
  // through the signal as well as through the call below.
  Raised reading(reading_);
  qryPayAdj.Close();
  qryPayAdj.ParamByName("entry").SetInteger(entry);
  qryPayAdj.Open();
  mdlPayAdj->Reload();
  qryMWERT.Close();
  qryMWERT.ParamByName("entry").SetInteger(entry);
  qryMWERT.Open();
  mdlRemittance->Reload();
  LoadGroup();
  ShowBalance();
}

// Reopens with the entry number ChargeChanged bound last, so it rereads the same charge. Without
// an id the current row is left where the reload puts it.
void TfrmRemitTRN::ReadGroups(std::optional<int64_t> current) {
  {
    Raised reading(reading_);
    qryMWERT.Close();
    qryMWERT.Open();
    mdlRemittance->Reload();
    for (int row = 0; current && row < mdlRemittance->rowCount(); ++row) {
      if (mdlRemittance->Text(row, "Unique ID") == std::to_string(*current)) mdlRemittance->SetCurrentRow(row);
    }
  }
  // Outside the block, once the flag is down: the signal was muted during the reload, so the
  // dialog and loaded_ are brought in line with the current row here.
  LoadGroup();
}

// Reopening the query loses the clerk's place, so the row is found again by entry number, compared
// as text because the model hands out text.
void TfrmRemitTRN::ReadCharges(int64_t entry) {
  {
    Raised reading(reading_);
    qryERTRN.Close();
    qryERTRN.Open();
    mdlCharges->Reload();
    for (int row = 0; row < mdlCharges->rowCount(); ++row) {
      if (mdlCharges->Text(row, "Entry Number") == std::to_string(entry)) mdlCharges->SetCurrentRow(row);
    }
  }
  ChargeChanged();
}

void TfrmRemitTRN::NextCharge() {
  const int row = mdlCharges->CurrentRow();
  // Changing the row signals ChargeChanged, which loads the next charge's groups and balance. On
  // the last charge nothing moves.
  if (row + 1 < mdlCharges->rowCount()) mdlCharges->SetCurrentRow(row + 1);
}

std::optional<int64_t> TfrmRemitTRN::CurrentGroup() const {
  bool ok = false;
  const qlonglong id = lblCurrentGroup->text().toLongLong(&ok);
  return ok ? std::optional<int64_t>(id) : std::nullopt;
}

void TfrmRemitTRN::SetCurrentGroup(std::optional<int64_t> id) {
  lblCurrentGroup->setText(id ? QString::number(*id) : QString(kNoGroup));
}

void TfrmRemitTRN::LoadGroup() {
  TfrmNewCAS& dialog = *frmNewCAS;
  // Everything is emptied first, so a charge without groups leaves no id, no dialog text and no
  // slot values of the previous group behind.
  SetCurrentGroup(std::nullopt);
  dialog.ClearDetail();
  loaded_ = {};
  if (!qryMWERT.Active() || qryMWERT.IsEmpty()) return;
  SetCurrentGroup(qryMWERT.FieldByName("Unique ID").AsInteger());
  // An unknown code is reported but loading goes on, so the slots can still be seen and edited.
  if (!dialog.SetGroupCode(db::RTrim(qryMWERT.FieldByName("Group Code").AsString())))
    ui::ShowMessage("Invalid Group Code");
  for (int k = 0; k < kSlots; ++k) {
    dialog.edtReasonCode[k]->setText(
        QString::fromStdString(db::RTrim(qryMWERT.FieldByName(Numbered("Reason Code ", k + 1)).AsString())));
    const db::Field units = qryMWERT.FieldByName(Numbered("Units ", k + 1));
    // A null stays a blank box, which keeps it distinct from a stored 0. The amount below follows
    // the same rule.
    if (!units.IsNull()) dialog.edtUnits[k]->setText(QString::number(units.AsInteger()));
    const db::Field amount = qryMWERT.FieldByName(Numbered("Amount ", k + 1));
    if (!amount.IsNull()) dialog.edtAmount[k]->setText(QString::fromStdString(GroupAmountText(amount.AsCurrency())));
    // The texts are read back from the boxes, not taken from the fields, so WriteGroup later
    // compares like with like. The raw values beside them keep what the display drops: an amount
    // with more than two decimals shows as two but is written back in full.
    loaded_[k] = {dialog.edtReasonCode[k]->text(),
                  dialog.edtAmount[k]->text(),
                  dialog.edtUnits[k]->text(),
                  qryMWERT.FieldByName(Numbered("Reason Code ", k + 1)).AsValue(),
                  amount.AsValue(),
                  units.AsValue()};
  }
}

void TfrmRemitTRN::WriteGroup() {
  TfrmNewCAS& dialog = *frmNewCAS;
  const std::optional<int64_t> stored = CurrentGroup();
  // A slot of a stored group that the clerk left as it was loaded is written back as stored: its
  // nulls, its exact amount and its sign stay what the payer's remittance said.
  std::array<bool, kSlots> untouched{};
  // This has to run before ValidateEntry, which may rewrite the boxes and make an untouched slot
  // look edited. For a new group the loop does not run, so loaded_ values from another group
  // cannot slip in.
  for (int k = 0; stored && k < kSlots; ++k) {
    untouched[k] = dialog.edtReasonCode[k]->text() == loaded_[k].reason &&
                   dialog.edtAmount[k]->text() == loaded_[k].amount && dialog.edtUnits[k]->text() == loaded_[k].units;
  }
  dialog.StatusDetail(false);
  dialog.ValidateEntry();
  const std::string code = dialog.GroupCode();
  const std::string reason1 = dialog.edtReasonCode[0]->text().toStdString();
  // A new group needs a code and a first reason, otherwise nothing is inserted and the lists are
  // merely read again. A stored group is written in either case.
  if (stored || (!code.empty() && !reason1.empty())) {
    db::Query& write = stored ? updtMWERT : addNewMWERT;
    write.ParamByName("EntryNumber").SetInteger(ChargeEntry());
    write.ParamByName("ChartNumber").SetString(ChargeText("Chart Number"));
    write.ParamByName("ClaimNumber").SetInteger(qryERTRN.FieldByName("Claim Number").AsInteger());
    write.ParamByName("GroupCode").SetString(code);
    for (int k = 0; k < kSlots; ++k) {
      const std::string n = std::to_string(k + 1);
      db::Param& reason = write.ParamByName("ReasonCode" + n);
      db::Param& amount = write.ParamByName("Amount" + n);
      db::Param& units = write.ParamByName("Units" + n);
      const std::string text = dialog.edtReasonCode[k]->text().toStdString();
      if (untouched[k]) {
        reason.SetValue(loaded_[k].reasonValue);
        amount.SetValue(loaded_[k].amountValue);
        units.SetValue(loaded_[k].unitsValue);
        continue;
      }
      // Slot 0 is exempt because a new group reaches this point only with its first reason filled.
      if (!stored && k > 0 && text.empty()) {
        // A new group leaves its unused slots empty.
        reason.Clear();
        amount.Clear();
        units.Clear();
        continue;
      }
      // The entry validation left every amount an amount and every unit a whole number.
      reason.SetString(text);
      // Blank boxes count as zero here: ParseOr0 and toLongLong both give 0 for an empty text. A
      // slot the clerk emptied in a stored group is therefore written with an empty reason and
      // zeros, not nulls.
      amount.SetCurrency(db::Currency::ParseOr0(dialog.edtAmount[k]->text().toStdString()));
      units.SetInteger(dialog.edtUnits[k]->text().toLongLong());
    }
    // Only the update has this parameter.
    if (stored) write.ParamByName("id").SetInteger(*stored);
    write.ExecSQL();
  }
  // An edited group is selected again by its id. For a new one the id is not known here, so no row
  // is sought.
  ReadGroups(stored);
  ShowBalance();
  // The balance comes from the database and includes the group just written. At zero the window
  // moves on to the next charge, so callers must not assume that the same charge is current after
  // a write.
  if (ChargeBalance().IsZero()) NextCharge();
}

// ---- Commands ----

void TfrmRemitTRN::Run(bool quiet) {
  // Expects the dialog and the current group to be set already, by PrepareNewGroup or LoadGroup.
  // Quiet mode writes the prepared values without showing the dialog.
  TfrmNewCAS& dialog = *frmNewCAS;
  if (quiet) {
    WriteGroup();
    return;
  }
  dialog.ShowModal();
  if (dialog.SaveCas) WriteGroup();
  else LoadGroup();
}

void TfrmRemitTRN::PrepareNewGroup(const char* groupCode, const char* reason, const std::string& amount) {
  TfrmNewCAS& dialog = *frmNewCAS;
  dialog.ClearDetail();
  dialog.StatusDetail(true);
  // Having no current group is what makes WriteGroup insert; with an id left in the label the
  // prepared values would overwrite that group.
  SetCurrentGroup(std::nullopt);
  dialog.SetGroupCode(groupCode);
  dialog.edtReasonCode[0]->setText(reason);
  dialog.edtAmount[0]->setText(QString::fromStdString(amount));
  dialog.SaveCas = false;
}

void TfrmRemitTRN::AddNewGroup() {
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return;
  if (!ChargeOfType("ABCD")) return ui::ShowMessage("This transaction is not a charge.");
  PrepareNewGroup("CO", "", "");
  Run(false);
}

void TfrmRemitTRN::EditGroup() {
  if (!qryMWERT.Active() || qryMWERT.IsEmpty()) return SetCurrentGroup(std::nullopt);
  // The dialog needs no filling here, as LoadGroup did that when the row became current.
  frmNewCAS->StatusDetail(true);
  Run(false);
}

void TfrmRemitTRN::DeleteGroup() {
  if (!qryMWERT.Active() || qryMWERT.IsEmpty()) return;
  if (ui::MessageDlg("Are you sure you want to delete this entry?", ui::DlgType::Information, ui::kYesNo) !=
      ui::Button::Yes)
    return;
  delMWERT.ParamByName("id").SetInteger(qryMWERT.FieldByName("Unique ID").AsInteger());
  delMWERT.ExecSQL();
  // The deleted id can no longer be selected, so none is passed.
  ReadGroups(std::nullopt);
  ShowBalance();
}

void TfrmRemitTRN::AllowedAmountAdjustment() {
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return;
  // Stored first, because the comparison below reads the allowed amount from the reopened query,
  // not from the edit box.
  if (edtAllowedAmount->isVisible()) SaveAllowed();
  if (Money(qryERTRN, "Allowed Amount") >= Money(qryERTRN, "Amount")) {
    return ui::ShowMessage(
        "Allowed amount adjustments should not be entered when the amount billed is equal to or exceeds the "
        "allowed amount.");
  }
  Contractual(false);
}

bool TfrmRemitTRN::Contractual(bool quiet) {
  if (!ChargeOfType("ABCDEFGH")) {
    ui::ShowMessage("This transaction is not a charge.");
    return false;
  }
  // A charge of 150.00 with 110.00 allowed gives a group of "40.00". Abs keeps the amount positive
  // if the allowed amount is the larger one.
  const db::Currency difference = (Money(qryERTRN, "Amount") - Money(qryERTRN, "Allowed Amount")).Abs();
  PrepareNewGroup("CO", "45", GroupAmountText(difference));
  Run(quiet);
  return true;
}

void TfrmRemitTRN::Deductible(bool quiet) {
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return;
  // The deductible Medisoft holds for the charge, else what is left of the charge.
  db::Currency amount;
  const int recNo = qryPayAdj.RecNo();
  for (qryPayAdj.First(); !qryPayAdj.Eof(); qryPayAdj.Next()) {
    if (db::RTrim(qryPayAdj.FieldByName("Transaction Type").AsString()) == "P") {
      // The first row of type P decides; a stored -25.00 becomes 25.00.
      amount = Money(qryPayAdj, "Payment Amount").Abs();
      break;
    }
  }
  // The search moved the cursor behind the adjustments list, so it goes back to where the clerk
  // had it.
  if (recNo > 0) qryPayAdj.SetRecNo(recNo);
  // Reached with zero when there is no P row or its payment amount is zero.
  if (amount.IsZero()) amount = ChargeBalance();
  if (amount.IsZero()) return ui::ShowMessage("The balance is 0.");
  PrepareNewGroup("PR", "1", BalanceText(amount));
  Run(quiet);
}

void TfrmRemitTRN::CoInsurance(bool quiet) {
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return;
  const db::Currency balance = ChargeBalance();
  if (balance.IsZero()) return ui::ShowMessage("The balance is 0.");
  // Proposes the whole remaining balance: with 20.00 left the group gets "20.00", and writing it
  // unchanged brings the balance to zero and moves on to the next charge.
  PrepareNewGroup("PR", "2", BalanceText(balance));
  Run(quiet);
}

void TfrmRemitTRN::BestGuess() {
  if (!qryERTRN.Active()) return;
  for (int row = 0; row < mdlCharges->rowCount(); ++row) {
    // The row change runs ChargeChanged, so the groups and adjustments read below belong to this
    // row.
    mdlCharges->SetCurrentRow(row);
    // A quiet write that brings the balance to zero moves to the next charge. Without this check
    // the remaining steps would add groups to that charge instead.
    const auto stillCurrent = [&] { return mdlCharges->CurrentRow() == row; };
    // Payments are stored negative, so zero or more means the first insurance has paid nothing.
    // Charges that already have groups are skipped too, so a second run does not double them.
    if (Money(qryERTRN, "Insurance 1 Amount Paid") >= db::Currency() || !qryMWERT.IsEmpty()) continue;
    const db::Currency amount = Money(qryERTRN, "Amount");
    const db::Currency allowed = Money(qryERTRN, "Allowed Amount");
    // Take a charge of 150.00, allowed 100.00, paid -70.00, with a 10.00 deductible. This step
    // writes 50.00 and leaves 30.00, the deductible leaves 20.00, and the co-insurance takes the
    // 20.00 and ends at zero.
    if (allowed > db::Currency() && amount - allowed > db::Currency()) Contractual(true);
    bool hasDeductible = false;
    if (stillCurrent()) {
      for (int r = 0; r < mdlPayAdj->rowCount() && !hasDeductible; ++r)
        hasDeductible = db::RTrim(mdlPayAdj->Text(r, "Transaction Type")) == "P";
    }
    if (stillCurrent() && hasDeductible) Deductible(true);
    if (stillCurrent() && ChargeBalance() > db::Currency()) CoInsurance(true);
  }
  // The claim row is stored as part of the command, with whatever the two boxes hold at that
  // moment.
  SaveClaim();
}

void TfrmRemitTRN::UpdateClaimRow() {
  // Checked before anything is bound. The error is thrown as a DbError so that it reaches the
  // clerk by the same route as a database error.
  const std::optional<db::Currency> paid = remit::ValidAmount(edtPayerAmountPaid->text().toStdString());
  if (!paid)
    throw db::DbError("'" + edtPayerAmountPaid->text().toStdString() + "' is not a valid currency value");
  db::Query& write = hadClaimRow_ ? updtERC : qryAddERC;
  write.ParamByName("chart").SetString(prvClaimChart);
  write.ParamByName("clm").SetInteger(prvClaimNum);
  write.ParamByName("dat").SetDate(deAdjudicationDate->Date());
  write.ParamByName("PAP").SetCurrency(*paid);
  write.ExecSQL();
  // Set only once the statement has succeeded, so a failed insert is tried as an insert again.
  hadClaimRow_ = true;
}

void TfrmRemitTRN::SaveClaim() { UpdateClaimRow(); }

// Like PaymentDate, this fills the box and stores nothing; UpdateClaimRow does the writing.
void TfrmRemitTRN::PayerTotal() {
  edtPayerAmountPaid->setText(QString::fromStdString(remit::ShowAmount(remit::PaidByPrimary(qryPaytotal, prvClaimNum))));
}

void TfrmRemitTRN::PaymentDate() {
  deAdjudicationDate->SetDate(remit::LatestPrimaryPayment(qryAdjDate, prvClaimNum));
}

// ---- The allowed amount in place ----

void TfrmRemitTRN::ShowAllowedEditor() {
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return;
  const QModelIndex cell = mdlCharges->index(mdlCharges->CurrentRow(), allowedColumn_);
  edtAllowedAmount->setGeometry(grdCharges->visualRect(cell));
  // Starts from the stored amount as text, replacing whatever the editor held for an earlier cell.
  edtAllowedAmount->setText(QString::fromStdString(GroupAmountText(Money(qryERTRN, "Allowed Amount"))));
  edtAllowedAmount->show();
  edtAllowedAmount->setFocus();
}

void TfrmRemitTRN::SaveAllowed() {
  if (!edtAllowedAmount->isVisible()) return;
  // Hidden before the charges are read again: if the reload changes the current cell and leads
  // back here, the visibility check above ends the second call.
  edtAllowedAmount->hide();
  if (!qryERTRN.Active() || qryERTRN.IsEmpty()) return;
  // Read before the query is reopened, since ReadCharges needs it to find the row again.
  const int64_t entry = ChargeEntry();
  // A text that is no amount leaves the stored allowed amount as it was.
  if (const auto amount = db::Currency::Parse(edtAllowedAmount->text().toStdString())) {
    updtAllowed.ParamByName("amt").SetCurrency(*amount);
    updtAllowed.ParamByName("entry").SetInteger(entry);
    updtAllowed.ExecSQL();
  }
  ReadCharges(entry);
}


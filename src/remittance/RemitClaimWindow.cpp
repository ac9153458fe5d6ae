// "Claim Payment Detail": its boxes, loading the claim's MWERC row, the fill buttons, and what
// Save, Delete and Cancel write.
#include "remittance/RemitClaimWindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <charconv>
#include <optional>
#include <functional>
#include <map>
#include <stdexcept>

#include "claims/ClaimStatements.h"
#include "inbox/CodeTableLookups.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/RemitAmounts.h"
#include "shell/PracticeManagement.h"

TfrmRemitCLA* frmRemitCLA = nullptr;

namespace {

using ui::Named;

// The window's constructor hands these connections to its queries, so frmPracticeManagement and
// frmPostTransmit have to exist before the window is created; until then the functions return
// null.
db::Connection* Practice() { return frmPracticeManagement ? &frmPracticeManagement->connMedisoftPM : nullptr; }
db::Connection* CodeTables() { return frmPostTransmit ? &frmPostTransmit->connRepRoot : nullptr; }

// The empty entry has to stay first: ClearBoxes selects index 0 to mean "no group", and Values
// skips a group whose text is empty.
const char* const kGroupCodes[] = {"", "CO", "CR", "OA", "PI", "PR"};

// A column the window writes and its statement parameter.
struct Written {
  // The name without quotes, as FieldByName takes it; Quoted adds the quotes for the SQL, which
  // the blanks in the names require.
  std::string column;
  std::string param;
};

std::string Digit(int n) { return std::to_string(n); }

// The columns of a claim-level group n: its code, and reason, amount and units of each slot.
std::string GroupColumn(int n) { return Digit(n) + " Group Code"; }
std::string ReasonColumn(int n, int k) { return Digit(n) + " Reason Code " + Digit(k); }
std::string AmountColumn(int n, int k) { return Digit(n) + " Amount " + Digit(k); }
std::string UnitsColumn(int n, int k) { return Digit(n) + " Units " + Digit(k); }
// Group and slot are joined without a separator, so slot 2 of group 1 is "rsn12". That stays
// unambiguous while both are single digits; with more, "rsn111" could be group 1 slot 11 or group
// 11 slot 1.
std::string ReasonParam(int n, int k) { return "rsn" + Digit(n) + Digit(k); }
std::string AmountParam(int n, int k) { return "amt" + Digit(n) + Digit(k); }
std::string UnitsParam(int n, int k) { return "un" + Digit(n) + Digit(k); }

// The General amounts: column and parameter, in the order of the tab.
struct GeneralAmount {
  const char* column;
  const char* param;
};
// BuildGeneral pairs entry i with its i-th box, so the order here and there must change together.
// A swapped entry would load and save a box under another column.
const GeneralAmount kAmountColumns[] = {
    {"Payer Amount Paid", "PAP"},       {"Patient Amount Paid", "PatPaid"},
    {"HCPCS Payable", "hpay"},          {"ESRD Paid", "esrd"},
    {"Professional Component Billed", "pcb"}, {"Reimbursement Rate", "rrate"},
    {"Tax", "tx"},                      {"Pre-Tax Claim Total", "ptx"},
    {"Discount Amount", "disc"},        {"Per Day Limit", "pday"},
    {"Patient Responsible", "presp"}};

// Every column Save rewrites (the claim's key aside), with its parameter.
const std::vector<Written>& EditedColumns() {
  // Built once, on the first call, and shared by the update, the insert and Values, which keeps
  // their parameter names in step. It holds 55 entries: the date, 5 remark codes, 11 amounts, and
  // 19 for each of the 2 groups (the code plus 3 for each of 6 slots).
  static const std::vector<Written> columns = [] {
    std::vector<Written> c{{"Adjudication Date", "dat"}};
    for (int k = 1; k <= 5; ++k) c.push_back({"Remark Code " + Digit(k), "cod" + Digit(k)});
    for (const GeneralAmount& a : kAmountColumns) c.push_back({a.column, a.param});
    for (int n = 1; n <= remit::kEntryGroups; ++n) {
      c.push_back({GroupColumn(n), "grp" + Digit(n)});
      for (int k = 1; k <= remit::kSlots; ++k) {
        c.push_back({ReasonColumn(n, k), ReasonParam(n, k)});
        c.push_back({AmountColumn(n, k), AmountParam(n, k)});
        c.push_back({UnitsColumn(n, k), UnitsParam(n, k)});
      }
    }
    return c;
  }();
  return columns;
}

// The key is kept out of EditedColumns because the update finds the row by it and must not rewrite
// it, while the insert has to supply it.
const Written kChart{"Chart Number", "chart"};
const Written kClaim{"Claim Number", "clm"};

std::string Quoted(const std::string& column) { return "\"" + column + "\""; }

std::vector<std::string> UpdateStatement() {
  std::vector<std::string> lines{"Update MWERC Set"};
  const std::vector<Written>& columns = EditedColumns();
  // The last column gets no comma, since the Where line follows it directly.
  for (size_t i = 0; i < columns.size(); ++i)
    lines.push_back("  " + Quoted(columns[i].column) + " = :" + columns[i].param +
                    (i + 1 < columns.size() ? "," : ""));
  // The two parameter names must match those of kChart and kClaim, through which Save binds either
  // statement.
  lines.push_back("Where \"Chart Number\" = :chart and \"Claim Number\" = :clm");
  return lines;
}

std::vector<std::string> InsertStatement() {
  std::string names = Quoted(kChart.column) + ", " + Quoted(kClaim.column);
  std::string params = ":" + kChart.param + ", :" + kClaim.param;
  // Names and parameters grow in the same pass, so the n-th name always meets the n-th value:
  // "Chart Number", "Claim Number", "Adjudication Date" against :chart, :clm, :dat, and so on.
  for (const Written& w : EditedColumns()) {
    names += ", " + Quoted(w.column);
    params += ", :" + w.param;
  }
  return {"Insert Into MWERC (" + names + ")", "Values (" + params + ")"};
}

// Trimming makes a box that holds nothing but blanks count as empty wherever Values tests for
// that.
std::string Text(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }
QString QText(const std::string& s) { return QString::fromStdString(s); }

// A units text as a whole number: digits with an optional minus sign, nothing else.
std::optional<int64_t> WholeNumber(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character it can't use and reports a number too large for 64
  // bits through ec. For "3.5" it reads 3 and leaves ptr at the point, short of end, so the text
  // is refused. A leading plus sign or blank is refused too.
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Opens the remark list's row of the code when the box is clicked.
class ClickFilter : public QObject {
 public:
  ClickFilter(QObject* parent, std::function<void(QLineEdit*)> onClick)
      : QObject(parent), onClick_(std::move(onClick)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because BuildMOA installs the filter on line edits and nothing else; anything
    // of another type must not get it. Returning false afterwards lets the box handle the press
    // itself, so the cursor still moves there.
    if (event->type() == QEvent::MouseButtonPress) onClick_(static_cast<QLineEdit*>(watched));
    return false;
  }

 private:
  std::function<void(QLineEdit*)> onClick_;
};

}  // namespace

TfrmRemitCLA::TfrmRemitCLA(QWidget* parent)
    : ui::Form(parent),
      qryERCLA(Practice()),
      updtERC(Practice()),
      insERC(Practice()),
      qryDel(Practice()),
      qryPaytotal(Practice()),
      qryAdjDate(Practice()),
      qryMOA(CodeTables()) {
  setObjectName("frmRemitCLA");
  setWindowTitle("Claim Payment Detail");
  // The statement texts are set once here; later calls just bind parameters and run them.
  // ShowDetail and CheckMinimum share this query.
  qryERCLA.SQL.Assign({"Select * From MWERC", "Where \"Chart Number\" = :chart and \"Claim Number\" = :clm"});
  updtERC.SQL.Assign(UpdateStatement());
  insERC.SQL.Assign(InsertStatement());
  qryDel.SQL.Assign({"Delete From MWERC", "Where \"Chart Number\" = :chart and \"Claim Number\" = :clm"});
  qryPaytotal.SQL.Assign(remit::PrimaryPaymentTotalStatement());
  qryAdjDate.SQL.Assign(remit::PrimaryPaymentDatesStatement());
  qryMOA.SQL.Assign({"Select * From " + std::string(kERAMOAREMARKS), "Order By Code"});

  auto* layout = new QVBoxLayout(this);
  pcDetail = Named(new QTabWidget(this), "pcDetail");
  layout->addWidget(pcDetail);
  // Tabs are numbered in the order they are added, and ShowDetail opens on index 0, so "General"
  // has to be added first.
  auto page = [this](const char* name, const QString& caption) {
    auto* w = Named(new QWidget(pcDetail), name);
    pcDetail->addTab(w, caption);
    return w;
  };
  BuildGeneral(page("tsGeneral", "General"));
  BuildMOA(page("tsMOA", "MOA"));
  // Six CAS tabs are created, but boxes go on the first kEntryGroups alone; the others are blank
  // pages. Raising the constant fills more tabs and also adds their columns to EditedColumns.
  for (int n = 1; n <= 6; ++n) {
    const std::string name = "tsCAS" + Digit(n);
    QWidget* w = page(name.c_str(), QText("CAS " + Digit(n)));
    if (n <= remit::kEntryGroups) BuildGroup(w, n);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnSave = Named(new QPushButton("&Save", this), "btnSave");
  btnCancel = Named(new QPushButton("C&ancel", this), "btnCancel");
  btnDelete = Named(new QPushButton("Delete", this), "btnDelete");
  for (QPushButton* b : {btnSave, btnCancel, btnDelete}) {
    // In a Qt dialog an auto-default button can be pressed by Enter; switching it off keeps Enter
    // from saving or deleting that way.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
}

void TfrmRemitCLA::BuildGeneral(QWidget* page) {
  auto* form = new QFormLayout(page);
  lblChart = Named(new QLabel(page), "lblChart");
  lblClaim = Named(new QLabel(page), "lblClaim");
  form->addRow("Chart Number", lblChart);
  form->addRow("Claim Number", lblClaim);

  // A box with its fill button beside it; the button runs fill, telling the clerk what failed.
  auto withFill = [this, form, page](const char* label, QWidget* box, const char* buttonName,
                                     void (TfrmRemitCLA::*fill)()) {
    auto* button = Named(new QPushButton("...", page), buttonName);
    auto* row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(button);
    form->addRow(label, row);
    // fill is captured by value because the parameter is gone by the time the button is clicked.
    connect(button, &QPushButton::clicked, this, [this, fill] { ui::ShowingErrors([this, fill] { (this->*fill)(); }); });
    return button;
  };
  dtAdjDate = Named(new ui::DateEdit(page), "dtAdjDate");
  dtAdjDate->setCalendarPopup(true);
  dtAdjDate->setDisplayFormat("M/d/yyyy");
  btnAdjDate = withFill("Adjudication Date", dtAdjDate, "btnAdjDate", &TfrmRemitCLA::FillAdjudicationDate);

  auto box = [page](const char* name) { return Named(new QLineEdit(page), name); };
  edtPAP = box("edtPAP");
  // The clerk can't type here; the text comes from LoadRow and FillPayerPaid, yet Values reads it
  // like the other amount boxes.
  edtPAP->setReadOnly(true);
  btnPAP = withFill("Payer Amount Paid", edtPAP, "btnPAP", &TfrmRemitCLA::FillPayerPaid);

  edtPatPaid = box("edtPatPaid");
  auto* patPaidRow = new QHBoxLayout;
  patPaidRow->addWidget(edtPatPaid);
  patPaidRow->addWidget(new QLabel("This is the amount paid to the insured or patient by primary payer.", page));
  form->addRow("Patient Amount Paid", patPaidRow);

  struct Labelled {
    // A reference to the window's member pointer, so that the assignment in the loop below sets
    // edtHCPCS and the others themselves and not a copy.
    QLineEdit*& edit;
    const char* name;
    const char* label;
  };
  const Labelled others[] = {{edtHCPCS, "edtHCPCS", "HCPCS Payable"},
                             {edtESRD, "edtESRD", "ESRD Paid"},
                             {edtPCB, "edtPCB", "Non Payable PCB"},
                             {edtRRate, "edtRRate", "Reimbursement Rate"},
                             {edtTax, "edtTax", "Tax"},
                             {edtPreTax, "edtPreTax", "Pre-Tax Claim Total"},
                             {edtDiscount, "edtDiscount", "Discount"},
                             {edtPerDay, "edtPerDay", "Per Day Limit"},
                             {edtPatResp, "edtPatResp", "Patient Responsible Amount"}};
  for (const Labelled& l : others) {
    l.edit = box(l.name);
    form->addRow(l.label, l.edit);
  }

  // Same order as kAmountColumns: edtRRate, for example, is at index 5 in both. From here on
  // LoadRow, Values and ClearBoxes reach these boxes through amountBoxes_.
  const std::vector<QLineEdit*> edits{edtPAP, edtPatPaid, edtHCPCS, edtESRD, edtPCB,  edtRRate,
                                      edtTax, edtPreTax,  edtDiscount, edtPerDay, edtPatResp};
  for (size_t i = 0; i < edits.size(); ++i)
    amountBoxes_.push_back({edits[i], kAmountColumns[i].column, kAmountColumns[i].param,
                            edits[i] == edtRRate ? remit::kRateDecimals : remit::kAmountDecimals});
}

void TfrmRemitCLA::BuildMOA(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  auto* remarks = new QFormLayout;
  // One filter serves all five boxes; as a child of the window it lives as long as they do.
  auto* clicks = new ClickFilter(this, [this](QLineEdit* edit) { ShowRemark(edit->text()); });
  for (int k = 0; k < 5; ++k) {
    const std::string name = "edtRemark" + Digit(k + 1);
    QLineEdit* edit = edtRemark[k] = Named(new QLineEdit(page), name.c_str());
    edit->setMaxLength(10);
    ui::KeepUpperCase(edit);
    edit->installEventFilter(clicks);
    // textChanged also fires when code sets the text, so LoadRow and ClearBoxes reach ShowRemark
    // as well as typing. ShowRemark uses lstMOA and lblMOADesc, which are created further down, so
    // no box may be given a text before they exist.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { ShowRemark(text); });
    remarks->addRow(QText("Remark " + Digit(k + 1)), edit);
  }
  layout->addLayout(remarks);
  lstMOA = Named(new QTreeWidget(page), "lstMOA");
  lstMOA->setColumnCount(2);
  lstMOA->setHeaderLabels({"Code", "Description"});
  lstMOA->setRootIsDecorated(false);
  lstMOA->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(lstMOA);
  lblMOADesc = Named(new QLabel(page), "lblMOADesc");
  lblMOADesc->setWordWrap(true);
  layout->addWidget(lblMOADesc);
  connect(lstMOA, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { lblMOADesc->setText(item ? item->text(1) : QString()); });
}

void TfrmRemitCLA::BuildGroup(QWidget* page, int n) {
  // Groups and slots count from 1 in names, columns and parameters but from 0 in the arrays, hence
  // the - 1 at each access.
  GroupBoxes& g = cas[n - 1];
  auto* grid = new QGridLayout(page);
  const std::string groupName = "cbGroup" + Digit(n);
  g.group = Named(new QComboBox(page), groupName.c_str());
  for (const char* code : kGroupCodes) g.group->addItem(code);
  grid->addWidget(new QLabel("Group Code", page), 0, 0);
  grid->addWidget(g.group, 0, 1);
  grid->addWidget(new QLabel("Reason Code", page), 1, 1);
  grid->addWidget(new QLabel("Amount", page), 1, 2);
  grid->addWidget(new QLabel("Units", page), 1, 3);
  // Rows 0 and 1 of the grid hold the group code and the headings, so slot k goes into row k + 1.
  for (int k = 1; k <= remit::kSlots; ++k) {
    const std::string slot = Digit(n) + Digit(k);
    grid->addWidget(new QLabel(QText(Digit(k)), page), k + 1, 0);
    const std::string rsn = "edtRsn" + slot, amt = "edtAmt" + slot, un = "edtUn" + slot;
    g.reason[k - 1] = Named(new QLineEdit(page), rsn.c_str());
    g.amount[k - 1] = Named(new QLineEdit(page), amt.c_str());
    g.units[k - 1] = Named(new QLineEdit(page), un.c_str());
    grid->addWidget(g.reason[k - 1], k + 1, 1);
    grid->addWidget(g.amount[k - 1], k + 1, 2);
    grid->addWidget(g.units[k - 1], k + 1, 3);
  }
}

// Every box and drop-down of the window, with what empties it.
void TfrmRemitCLA::ClearBoxes() {
  // The date box is left alone here, since ShowDetail gives it a new date for each claim.
  for (const AmountBox& a : amountBoxes_) a.edit->clear();
  for (QLineEdit* e : edtRemark) e->clear();
  for (GroupBoxes& g : cas) {
    g.group->setCurrentIndex(0);
    for (int k = 0; k < remit::kSlots; ++k) {
      g.reason[k]->clear();
      g.amount[k]->clear();
      g.units[k]->clear();
    }
  }
  lblChart->clear();
  lblClaim->clear();
  // Emptied last: clearing the remark boxes runs ShowRemark, which may write the description of
  // the list's current row back into this label.
  lblMOADesc->clear();
}

// Disabling the tab control disables every box on its pages with it. Cancel is left out and stays
// usable. Save switches the boxes off, and as the window is reused, ShowDetail has to switch them
// on again.
void TfrmRemitCLA::EnableBoxes(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(pcDetail), static_cast<QWidget*>(btnSave),
                     static_cast<QWidget*>(btnDelete)})
    w->setEnabled(enabled);
}

// Works in a fixed order: empty the boxes left from the last claim, read the row, note the claim,
// load the boxes, list the remark codes, then fill in the payment figures. A refused claim number
// returns before chart_ and claim_ change, and the window isn't shown.
void TfrmRemitCLA::ShowDetail(int64_t inClaim, const std::string& inChart) {
  pcDetail->setCurrentIndex(0);
  ClearBoxes();
  EnableBoxes(true);
  if (inClaim < 1) {
    ui::ShowMessage("The claim selected was invalid.");
    return;
  }
  qryERCLA.Close();
  qryERCLA.ParamByName("chart").SetString(inChart);
  qryERCLA.ParamByName("clm").SetInteger(inClaim);
  qryERCLA.Open();
  // Has to happen before the fill methods below, which query by claim_; Save and Delete also write
  // to the claim noted here, whatever the labels show.
  chart_ = inChart;
  claim_ = inClaim;
  lblChart->setText(QText(inChart));
  lblClaim->setText(QText(std::to_string(inClaim)));
  dtAdjDate->SetDate(db::Date::Today());
  // Remembered for Save, which picks the update or the insert by it without asking the database
  // again.
  found_ = qryERCLA.RecordCount() > 0;
  if (qryERCLA.RecordCount() == 1) LoadRow();

  lstMOA->clear();
  qryMOA.Close();
  // A code table that can't be opened is reported and leaves the list empty; the window still
  // opens and codes can be typed.
  const bool listed = ui::ShowingErrors([this] {
    OpenCodeTable(qryMOA.GetConnection(), kERAMOAREMARKS, [this] { qryMOA.Open(); });
  });
  if (listed) {
    for (; !qryMOA.Eof(); qryMOA.Next())
      lstMOA->addTopLevelItem(new QTreeWidgetItem(
          {QText(qryMOA.FieldByName("Code").AsString()), QText(qryMOA.FieldByName("Description").AsString())}));
  }

  // These two run after LoadRow, so the boxes start with what the payments say now, even where the
  // row holds another amount paid. LoadRow doesn't read the stored adjudication date at all.
  FillPayerPaid();
  FillAdjudicationDate();
  ShowModal();
  qryERCLA.Close();
  qryMOA.Close();
}

// Needs qryERCLA open on the claim's row and the boxes already emptied, since a null amount or
// units column is skipped and leaves its box as it was.
void TfrmRemitCLA::LoadRow() {
  auto field = [this](const std::string& column) { return qryERCLA.FieldByName(column); };
  for (int k = 0; k < 5; ++k) {
    const std::string code = db::RTrim(field("Remark Code " + Digit(k + 1)).AsString());
    if (!code.empty()) edtRemark[k]->setText(QText(code));
  }
  for (const AmountBox& a : amountBoxes_) {
    const db::Field f = field(a.column);
    if (!f.IsNull()) a.edit->setText(QText(remit::ShowAmount(f.AsCurrency(), a.decimals)));
  }
  for (int n = 1; n <= remit::kEntryGroups; ++n) {
    GroupBoxes& g = cas[n - 1];
    // Trailing blanks would keep a stored code from matching an entry. An empty code finds the
    // empty first entry; a code that isn't listed gives -1, which leaves the drop-down without a
    // selection.
    g.group->setCurrentIndex(g.group->findText(QText(db::RTrim(field(GroupColumn(n)).AsString()))));
    for (int k = 1; k <= remit::kSlots; ++k) {
      g.reason[k - 1]->setText(QText(db::RTrim(field(ReasonColumn(n, k)).AsString())));
      const db::Field amount = field(AmountColumn(n, k));
      if (!amount.IsNull()) g.amount[k - 1]->setText(QText(remit::ShowAmount(amount.AsCurrency())));
      const db::Field units = field(UnitsColumn(n, k));
      // The text shown has to be one that WholeNumber accepts, because Values reads the units back
      // through it.
      if (!units.IsNull()) g.units[k - 1]->setText(QText(remit::ShowAmount(db::Currency::FromUnits(units.AsInteger()))));
    }
  }
}

// Borrows qryERCLA and leaves it open, which is harmless to ShowDetail because that closes it
// before binding. chart_ and claim_ stay untouched. A stored amount of 0 meets the minimum; a null
// doesn't.
bool TfrmRemitCLA::CheckMinimum(int64_t inClaim, const std::string& inChart) {
  if (inClaim <= 0) return false;
  qryERCLA.Close();
  qryERCLA.ParamByName("chart").SetString(inChart);
  qryERCLA.ParamByName("clm").SetInteger(inClaim);
  qryERCLA.Open();
  return !qryERCLA.IsEmpty() && !qryERCLA.FieldByName("Adjudication Date").IsNull() &&
         !qryERCLA.FieldByName("Payer Amount Paid").IsNull();
}

// Queries by claim_, so ShowDetail must have set it. Payments stored as -80 and -20 add up to
// -100, and the box shows "100".
void TfrmRemitCLA::FillPayerPaid() { edtPAP->setText(QText(remit::ShowAmount(remit::PaidByPrimary(qryPaytotal, claim_)))); }

void TfrmRemitCLA::FillAdjudicationDate() {
  dtAdjDate->SetDate(remit::LatestPrimaryPayment(qryAdjDate, claim_));
}

void TfrmRemitCLA::ShowRemark(const QString& code) {
  // Matches the whole code in column 0, case included. Without a match, as with a half-typed code,
  // the list keeps its current row and the label shows that row's description.
  const QList<QTreeWidgetItem*> found = lstMOA->findItems(code, Qt::MatchExactly | Qt::MatchCaseSensitive, 0);
  if (!found.isEmpty()) lstMOA->setCurrentItem(found.front());
  QTreeWidgetItem* current = lstMOA->currentItem();
  // Set here as well as on currentItemChanged, because that signal doesn't fire when the matching
  // row is already the current one.
  lblMOADesc->setText(current ? current->text(1) : QString());
}

std::map<std::string, db::Value> TfrmRemitCLA::Values() {
  std::map<std::string, db::Value> byParam;
  // Starts every parameter at null, so whatever the boxes don't supply is written as null. It also
  // overwrites each value the reused statement still holds from an earlier claim.
  for (const Written& w : EditedColumns()) byParam[w.param] = db::Value();
  byParam["dat"] = db::Value(dtAdjDate->Date());
  // An empty remark box leaves its column empty (null), as an 835 without that code does.
  for (int k = 0; k < 5; ++k) {
    const std::string code = Text(edtRemark[k]);
    if (!code.empty()) byParam["cod" + Digit(k + 1)] = db::Value(code);
  }
  for (const AmountBox& a : amountBoxes_) {
    // "12.345" in a two-decimal box is emptied and its column stays null, while the rate box takes
    // up to four decimals. An empty box takes the same path with nothing to clear.
    if (const auto amount = remit::ValidAmount(Text(a.edit), a.decimals)) byParam[a.param] = db::Value(*amount);
    else a.edit->clear();
  }
  for (int n = 1; n <= remit::kEntryGroups; ++n) {
    const GroupBoxes& g = cas[n - 1];
    const std::string code = g.group->currentText().toStdString();
    // Without a group code the whole group is left null, even if its slots contain text.
    if (code.empty()) continue;
    byParam["grp" + Digit(n)] = db::Value(code);
    for (int k = 1; k <= remit::kSlots; ++k) {
      const std::string reason = Text(g.reason[k - 1]);
      // The reason code decides whether a slot counts: without one, its amount and units are not
      // read and its three columns stay null.
      if (reason.empty()) continue;
      // Tells the clerk which slot is meant, for example: CAS 1, reason 2 (45): "abc" is not a
      // valid amount.
      const std::string where = "CAS " + Digit(n) + ", reason " + Digit(k) + " (" + reason + "): ";
      const std::string amountText = Text(g.amount[k - 1]);
      const auto amount = db::Currency::Parse(amountText);
      // A slot with a reason must have an amount, so an empty amount is refused here too, unlike
      // in the General boxes.
      if (!amount) throw std::runtime_error(where + "\"" + amountText + "\" is not a valid amount.");
      byParam[ReasonParam(n, k)] = db::Value(reason);
      byParam[AmountParam(n, k)] = db::Value(*amount);
      const std::string unitsText = Text(g.units[k - 1]);
      // Units are optional; an empty box leaves the column null.
      if (unitsText.empty()) continue;
      const auto units = WholeNumber(unitsText);
      if (!units) throw std::runtime_error(where + "\"" + unitsText + "\" is not a whole number of units.");
      byParam[UnitsParam(n, k)] = db::Value(*units);
    }
  }
  return byParam;
}

void TfrmRemitCLA::Save() {
  // Keeps Save and Delete from being pressed again while the row is being written.
  EnableBoxes(false);
  ui::ShowingErrors([this] {
    // Reads all boxes before anything is bound or run, so an invalid slot throws while the
    // database is still untouched.
    const std::map<std::string, db::Value> values = Values();
    // An update when the claim had its row when the window was opened, else a new row.
    db::Query& statement = found_ ? updtERC : insERC;
    statement.ParamByName(kChart.param).SetString(chart_);
    statement.ParamByName(kClaim.param).SetInteger(claim_);
    // Binding goes by name, so the map's alphabetical order doesn't matter. Values has an entry
    // for each edited column, which together with the key covers every parameter of either
    // statement.
    for (const auto& [param, value] : values) statement.ParamByName(param).SetValue(value);
    statement.ExecSQL();
  });
  SetModalResult(ui::ModalResult::OK);
}

// Goes by the key alone and doesn't look at found_; for a claim without a row the statement simply
// deletes nothing.
void TfrmRemitCLA::Delete() {
  if (ui::MessageDlg("Are you sure you want to delete this claim detail record?", ui::DlgType::Information,
                     ui::kYesNo) != ui::Button::Yes)
    return;
  ui::ShowingErrors([this] {
    qryDel.ParamByName("chart").SetString(chart_);
    qryDel.ParamByName("clm").SetInteger(claim_);
    qryDel.ExecSQL();
  });
  SetModalResult(ui::ModalResult::OK);
}

// Runs no statement, so the stored row stays as it was. The window object survives closing, and
// the next ShowDetail loads its boxes afresh.
void TfrmRemitCLA::Cancel() {
  ClearBoxes();
  SetModalResult(ui::ModalResult::Cancel);
}

// "Secondary EDI Claims List": the claims statement and its order, the list and its check
// boxes, the entry windows of the selected claim and the status commands.
#include "remittance/SecondaryClaimsWindow.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/RemitClaimWindow.h"
#include "remittance/RemitTransactionsWindow.h"
#include "shell/PracticeManagement.h"

// Starts out null, so code that may run before the window exists has to test it first, as this
// file does with frmRemitTRN and frmRemitCLA.
TfrmRemitInfo* frmRemitInfo = nullptr;

namespace {

using ui::Named;

// Null while the main form does not exist; the window's two statements are then constructed
// without a connection.
db::Connection* Practice() { return frmPracticeManagement ? &frmPracticeManagement->connMedisoftPM : nullptr; }

// Each entry is both the text shown in cbSortBy and, through Reopen, the column name quoted in the
// order clause, so it must match an MWCLA column to the letter.
const char* const kSortColumns[] = {"Claim Number", "Chart Number"};

// The width of the "Status" column, and of the others per character of their header.
constexpr int kStatusWidth = 64;
// A header of 12 characters such as "Chart Number" gives a column of 96 pixels.
constexpr int kPixelsPerCharacter = 8;

QString QText(const std::string& s) { return QString::fromStdString(s); }

// Column 0 is headed "Status" but its text is the claim number, since FormShow writes field 0
// there. A text that is no number yields 0.
int64_t ClaimOf(const QTreeWidgetItem* item) { return item->text(0).toLongLong(); }

}  // namespace

TfrmRemitInfo::TfrmRemitInfo(QWidget* parent)
    : ui::Form(parent), qrySecondary(Practice()), updtStat2(Practice()) {
  setObjectName("frmRemitInfo");
  setWindowTitle("Secondary EDI Claims List");
  resize(900, 500);
  // Two positions in this statement matter: the claim number and the chart number must stay the
  // first two fields, because the list is read back by column 0 and 1, and the order clause must
  // stay alone on the last line, because Reopen overwrites that line.
  qrySecondary.SQL.Assign({"Select \"Claim Number\", \"Chart Number\", \"Insurance Carrier 2\", \"EMC Receiver 2\",",
                           "  \"Secondary Billing Date\", \"Initial Billing Date 2\", \"Secondary Submission Cnt\",",
                           "  \"Date Created\"",
                           "From MWCLA",
                           "Where \"Claim Status 1\" = '6'",
                           "  and \"Claim Status 2\" = '1'",
                           "  and \"Secondary Billing Method\" = 'E'",
                           "  and \"EMC Receiver 2\" is not null",
                           "Order By \"Claim Number\""});
  updtStat2.SQL.Assign({"Update MWCLA Set \"Claim Status 2\" = :stat", "Where \"Claim Number\" = :cla"});

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  lblEditing = Named(new QLabel(this), "lblEditing");
  top->addWidget(lblEditing);
  top->addStretch();
  top->addWidget(new QLabel("Sort By", this));
  cbSortBy = Named(new QComboBox(this), "cbSortBy");
  // Filled before the change signal is connected below, so adding the entries does not run the
  // statement.
  for (const char* column : kSortColumns) cbSortBy->addItem(column);
  top->addWidget(cbSortBy);
  layout->addLayout(top);

  lvClaims = Named(new QTreeWidget(this), "lvClaims");
  lvClaims->setRootIsDecorated(false);
  lvClaims->setAllColumnsShowFocus(true);
  lvClaims->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvClaims->setSelectionMode(QAbstractItemView::SingleSelection);
  lvClaims->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(lvClaims);

  lblMinimum = Named(new QLabel(
                         "Claims marked done by automatic process meet minimum requirements for secondary claims.\n"
                         "You must click on the claim number to select a claim.",
                         this),
                     "lblMinimum");
  layout->addWidget(lblMinimum);

  auto* buttons = new QHBoxLayout;
  btnBasic = Named(new QPushButton("Basic", this), "btnBasic");
  btnAdvanced = Named(new QPushButton("Adv Claim Level", this), "btnAdvanced");
  btnClose = Named(new QPushButton("&Close", this), "btnClose");
  buttons->addWidget(btnBasic);
  buttons->addWidget(btnAdvanced);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  // Without this, Enter could press one of the buttons, as push buttons in a Qt dialog are
  // auto-default unless told otherwise.
  for (QPushButton* b : {btnBasic, btnAdvanced, btnClose}) b->setAutoDefault(false);
  layout->addLayout(buttons);

  pmClaims = Named(new QMenu(this), "pmClaims");
  mnuStatus2 = Named(pmClaims->addMenu("Change Claim Status 2"), "mnuStatus2");
  struct Command {
    // A reference to the member pointer: the loop below stores each new menu action in Hold1,
    // Challenge1, Alert1 or Done1 through it.
    QAction*& action;
    const char* name;
    const char* caption;
    const char* status;
  };
  const Command commands[] = {{Hold1, "Hold1", "Hold", "0"},
                              {Challenge1, "Challenge1", "Challenge", "4"},
                              {Alert1, "Alert1", "Alert", "5"},
                              {Done1, "Done1", "Done", "6"}};
  for (const Command& c : commands) {
    c.action = Named(mnuStatus2->addAction(c.caption), c.name);
    // The lambda outlives the local table, so it takes a copy of the pointer; the literal it
    // points to lasts as long as the program.
    const char* status = c.status;
    ui::OnCommand(this, c.action, [this, status] { SetStatus2(status); });
  }
  // A scroll area reports the position relative to its viewport, so the viewport has to map it;
  // mapping from the tree itself would be off by the height of the header.
  connect(lvClaims, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmClaims->popup(lvClaims->viewport()->mapToGlobal(at)); });

  connect(lvClaims, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { Selected(item); });
  // A click on a check box also arrives here. The tick itself is not stored: the code only sets
  // check states and never reads them.
  connect(lvClaims, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { Selected(item); });
  connect(cbSortBy, &QComboBox::currentIndexChanged, this, [this] {
    // While the window is hidden a change only stays in the box; the next FormShow picks it up
    // through Reopen.
    if (isVisible()) ui::ShowingErrors([this] { Reopen(); });
  });
  connect(btnBasic, &QPushButton::clicked, this, [this] { ui::ShowingErrors([this] { Basic(); }); });
  connect(btnAdvanced, &QPushButton::clicked, this, [this] { ui::ShowingErrors([this] { Advanced(); }); });
  connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Cancel); });
}

void TfrmRemitInfo::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  ui::ShowingErrors([this] { FormShow(); });
}

// The window object survives its showings, so the statement is closed here and FormShow opens it
// again at the next one.
void TfrmRemitInfo::done(int result) {
  qrySecondary.Close();
  ui::Form::done(result);
}

// Closes the statement, swaps its last line for the chosen order and opens it again. With "Chart
// Number" chosen the line becomes Order By "Chart Number". The list itself is not touched here.
void TfrmRemitInfo::Reopen() {
  qrySecondary.Close();
  qrySecondary.SQL[qrySecondary.SQL.Count() - 1] = "Order By \"" + cbSortBy->currentText().toStdString() + "\"";
  qrySecondary.Open();
}

void TfrmRemitInfo::FormShow() {
  lvClaims->clear();
  lblEditing->clear();
  Reopen();
  QStringList headers{"Status"};
  // Starts at 1 because field 0, the claim number, goes under the "Status" header.
  for (int i = 1; i < qrySecondary.FieldCount(); ++i) headers << QText(qrySecondary.FieldName(i));
  lvClaims->setColumnCount(headers.size());
  lvClaims->setHeaderLabels(headers);
  lvClaims->setColumnWidth(0, kStatusWidth);
  for (int i = 1; i < headers.size(); ++i) lvClaims->setColumnWidth(i, kPixelsPerCharacter * headers[i].size());

  // The check boxes are set while filling: no item reports a change until the list is full.
  const QSignalBlocker quiet(lvClaims);
  for (; !qrySecondary.Eof(); qrySecondary.Next()) {
    auto* item = new QTreeWidgetItem(lvClaims);
    for (int i = 0; i < qrySecondary.FieldCount(); ++i) {
      const db::Field f = qrySecondary.Fields(i);
      // A null field shows as an empty cell. Trailing blanks are cut so that the chart number read
      // back from column 1 carries no padding.
      item->setText(i, f.IsNull() ? QString() : QText(db::RTrim(f.AsString())));
    }
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool minimum = frmRemitCLA && frmRemitCLA->CheckMinimum(ClaimOf(item), item->text(1).toStdString());
    item->setCheckState(0, minimum ? Qt::Checked : Qt::Unchecked);
  }
  qrySecondary.First();
  if (QTreeWidgetItem* first = lvClaims->topLevelItem(0)) {
    lvClaims->setCurrentItem(first);
    // The blocker is still in force until the function returns, so setCurrentItem reports nothing
    // and the captions have to be set by hand.
    Selected(first);
  }
}

void TfrmRemitInfo::Selected(QTreeWidgetItem* item) {
  // Qt passes null when no item is current any more, for instance after the last one was deleted.
  if (!item) return;
  lblEditing->setText("Now editing claim " + item->text(0));
  mnuStatus2->setTitle("Change Status 2 for claim " + item->text(0));
}

// show has to block until the entry window has closed, because the check box is worked out again
// right after it returns. A plain function pointer suffices, as the callers' lambdas capture
// nothing.
void TfrmRemitInfo::OpenEntry(void (*show)(int64_t claim, const std::string& chart)) {
  if (!qrySecondary.Active() || qrySecondary.IsEmpty()) return;
  QTreeWidgetItem* item = lvClaims->currentItem();
  // An item can be current without being selected, so both are tested.
  if (!item || !item->isSelected()) {
    ui::ShowMessage("You must select a claim by clicking on the Claim Number from the list.");
    return;
  }
  const int64_t claim = ClaimOf(item);
  const std::string chart = item->text(1).toStdString();
  show(claim, chart);
  const bool minimum = frmRemitCLA && frmRemitCLA->CheckMinimum(claim, chart);
  item->setCheckState(0, minimum ? Qt::Checked : Qt::Unchecked);
}

void TfrmRemitInfo::Basic() {
  OpenEntry([](int64_t claim, const std::string& chart) {
    if (frmRemitTRN) frmRemitTRN->ShowDetail(claim, chart);
  });
}

void TfrmRemitInfo::Advanced() {
  OpenEntry([](int64_t claim, const std::string& chart) {
    if (frmRemitCLA) frmRemitCLA->ShowDetail(claim, chart);
  });
}

void TfrmRemitInfo::SetStatus2(const char* status) {
  QTreeWidgetItem* item = lvClaims->currentItem();
  if (item && item->isSelected()) {
    // The update comes before the delete: the claim number is read from the item, and an update
    // that throws leaves the row in the list. All four menu statuses differ from '1', so the claim
    // no longer meets the statement's condition; deleting its row spares a refill and a new
    // CheckMinimum for every other claim.
    updtStat2.ParamByName("stat").SetString(status);
    updtStat2.ParamByName("cla").SetInteger(ClaimOf(item));
    updtStat2.ExecSQL();
    delete item;
  }
  Reopen();
}

// "New Adjustment Group": its controls, the entry validation of its boxes, Save, Cancel and F3.
#include "remittance/NewAdjustmentWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <charconv>
#include <cstdint>

#include "platform/db/Currency.h"
#include "platform/ui/Controls.h"

// Builds and runs a dialog for entering one adjustment group: a group code and rows of reason
// code, amount and units. The controls start without a selection and with the buttons disabled;
// StatusDetail opens or closes them for entry, and ClearDetail also empties them. ValidateEntry
// replaces unusable box contents with zeros in place rather than reporting them. Save and Cancel
// differ in the SaveCas flag and the modal result they leave for the caller.
TfrmNewCAS* frmNewCAS = nullptr;

namespace {

using ui::Named;

QLineEdit* SlotBox(QWidget* owner, const char* kind, int slot) {
  const std::string name = std::string(kind) + std::to_string(slot);
  return Named(new QLineEdit(owner), name.c_str());
}

// Whether the text is a whole number (an optional sign, then digits) that fits the units column.
bool IsWholeNumber(const std::string& text) {
  int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars reads a minus sign but not a plus, so a leading plus is stepped over here.
  // Comparing end with last then rejects trailing characters: "12a" stops at the "a" and fails.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return first != last && error == std::errc() && end == last;
}

}  // namespace

TfrmNewCAS::TfrmNewCAS(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmNewCAS");
  setWindowTitle("New Adjustment Group");

  auto* layout = new QVBoxLayout(this);
  cbGroupCode = Named(new QComboBox(this), "cbGroupCode");
  cbGroupCode->setEditable(false);
  for (const char* entry : kGroupCodes) cbGroupCode->addItem(entry);
  cbGroupCode->setCurrentIndex(-1);
  layout->addWidget(cbGroupCode);

  auto* rows = new QGridLayout;
  rows->addWidget(new QLabel("Reason Code", this), 0, 0);
  rows->addWidget(new QLabel("Amount", this), 0, 1);
  rows->addWidget(new QLabel("Units", this), 0, 2);
  for (int k = 0; k < kSlots; ++k) {
    edtReasonCode[k] = SlotBox(this, "edtReasonCode", k + 1);
    edtAmount[k] = SlotBox(this, "edtAmount", k + 1);
    edtUnits[k] = SlotBox(this, "edtUnits", k + 1);
    rows->addWidget(edtReasonCode[k], k + 1, 0);
    rows->addWidget(edtAmount[k], k + 1, 1);
    rows->addWidget(edtUnits[k], k + 1, 2);
  }
  edtReasonCode[0]->setMaxLength(5);
  edtUnits[0]->setMaxLength(5);
  layout->addLayout(rows);

  ui::AddSaveCancelRow(this, layout, btnSave, btnCancel);
  btnCancel->setText("Cancel");
  btnSave->setEnabled(false);
  btnCancel->setEnabled(false);
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
  cbGroupCode->installEventFilter(this);
  btnCancel->installEventFilter(this);
}

// Opens or closes all entry controls together. The colour comes from the application's palette,
// not the widget's own, so repeated switching never builds on a colour set earlier.
void TfrmNewCAS::StatusDetail(bool inStat) {
  const QPalette standard = QApplication::palette();
  const QColor colour = standard.color(inStat ? QPalette::Base : QPalette::Button);
  auto paint = [&](QWidget* w) {
    w->setEnabled(inStat);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
  };
  paint(cbGroupCode);
  for (int k = 0; k < kSlots; ++k) {
    for (QLineEdit* box : {edtReasonCode[k], edtAmount[k], edtUnits[k]}) paint(box);
  }
  btnSave->setEnabled(inStat);
  btnCancel->setEnabled(inStat);
}

void TfrmNewCAS::ClearDetail() {
  StatusDetail(false);
  cbGroupCode->setCurrentIndex(-1);
  for (int k = 0; k < kSlots; ++k) {
    for (QLineEdit* box : {edtReasonCode[k], edtAmount[k], edtUnits[k]}) box->clear();
  }
}

bool TfrmNewCAS::ValidateCurr(const std::string& inStr) {
  // A minus sign in front belongs to the amount: a payer's negative adjustment stays negative.
  const std::string digits = !inStr.empty() && inStr.front() == '-' ? inStr.substr(1) : inStr;
  if (digits.empty()) return false;
  for (char c : digits) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  const auto point = digits.find('.');
  // Decimals are counted from the first point: "12.50" leaves 5 - 2 - 1 = 2 and passes, "1.234"
  // leaves 3 and fails.
  return point == std::string::npos || digits.size() - point - 1 <= 2;
}

// The order matters: rows without a reason code are emptied first, and the loops below then turn
// their empty boxes into "0.00" and "0", so no amount survives without a reason.
void TfrmNewCAS::ValidateEntry() {
  for (int k = 0; k < kSlots; ++k) {
    if (!edtReasonCode[k]->text().isEmpty()) continue;
    edtAmount[k]->clear();
    edtUnits[k]->clear();
  }
  for (QLineEdit* box : edtAmount) {
    const std::string text = box->text().toStdString();
    // The character test alone lets "1..2" through, so the text must also parse as a currency.
    if (!ValidateCurr(text) || !db::Currency::Parse(text)) box->setText("0.00");
  }
  for (QLineEdit* box : edtUnits) {
    if (!IsWholeNumber(box->text().toStdString())) box->setText("0");
  }
}

// The first two characters of the chosen entry, or an empty string when nothing is selected.
std::string TfrmNewCAS::GroupCode() const { return cbGroupCode->currentText().left(2).toStdString(); }

// Matches on the same two characters GroupCode returns. An unknown code clears the selection, so
// the previous group does not linger.
bool TfrmNewCAS::SetGroupCode(const std::string& code) {
  for (int i = 0; i < cbGroupCode->count(); ++i) {
    if (cbGroupCode->itemText(i).left(2).toStdString() == code) {
      cbGroupCode->setCurrentIndex(i);
      return true;
    }
  }
  cbGroupCode->setCurrentIndex(-1);
  return false;
}

void TfrmNewCAS::showEvent(QShowEvent* event) {
  // Reset on each showing, so a save from an earlier use is not taken for this one.
  SaveCas = false;
  ui::Form::showEvent(event);
}

bool TfrmNewCAS::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3 &&
      (watched == cbGroupCode || watched == btnCancel)) {
    Save();
    // Returning true consumes the key, so the focused control does not handle F3 as well.
    return true;
  }
  return ui::Form::eventFilter(watched, event);
}

void TfrmNewCAS::Save() {
  SaveCas = true;
  SetModalResult(ui::ModalResult::OK);
}

void TfrmNewCAS::Cancel() {
  cbGroupCode->setCurrentIndex(-1);
  SetModalResult(ui::ModalResult::Cancel);
}

// While the window is visible, a rejection takes the Cancel button's path, which also drops the
// chosen group.
void TfrmNewCAS::reject() {
  if (isVisible()) Cancel();
  else ui::Form::reject();
}

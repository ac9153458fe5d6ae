#include "platform/ui/FilterDialog.h"

#include <QHBoxLayout>
#include <QLabel>

#include "platform/db/DataSet.h"

namespace ui {
namespace {

constexpr FilterOp kOps[] = {FilterOp::Equal, FilterOp::NotEqual, FilterOp::Contains,
                             FilterOp::Begins, FilterOp::Less, FilterOp::Greater};

}  // namespace

FilterDialog::FilterDialog(std::vector<std::pair<std::string, std::string>> fields,
                           const std::vector<FilterCondition>& conditions, QWidget* parent)
    : Form(parent), fields_(std::move(fields)) {
  setObjectName("FilterDialog");
  setWindowTitle("Filter");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Show the rows that meet any of these conditions:", this));
  linesLayout_ = new QVBoxLayout();
  layout->addLayout(linesLayout_);
  btnAdd = new QPushButton("Add condition", this);
  btnAdd->setObjectName("btnAdd");
  layout->addWidget(btnAdd, 0, Qt::AlignLeft);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  connect(btnAdd, &QPushButton::clicked, this, [this] { AddCondition(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::OK); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ModalResult::Cancel); });
  for (const FilterCondition& c : conditions) AddCondition(c);
}

void FilterDialog::AddCondition(const FilterCondition& condition) {
  Line line;
  line.row = new QWidget(this);
  auto* h = new QHBoxLayout(line.row);
  h->setContentsMargins(0, 0, 0, 0);
  line.field = new QComboBox(line.row);
  for (const auto& [field, caption] : fields_) {
    line.field->addItem(QString::fromStdString(caption.empty() ? field : caption), QString::fromStdString(field));
    if (db::SameName(field, condition.field)) line.field->setCurrentIndex(line.field->count() - 1);
  }
  line.op = new QComboBox(line.row);
  for (FilterOp op : kOps) {
    line.op->addItem(FilterOpText(op), static_cast<int>(op));
    if (op == condition.op) line.op->setCurrentIndex(line.op->count() - 1);
  }
  line.value = new QLineEdit(QString::fromStdString(condition.value), line.row);
  line.remove = new QPushButton("Remove", line.row);
  h->addWidget(line.field);
  h->addWidget(line.op);
  h->addWidget(line.value, 1);
  h->addWidget(line.remove);
  linesLayout_->addWidget(line.row);
  QWidget* row = line.row;
  connect(line.remove, &QPushButton::clicked, this, [this, row] {
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].row == row) return RemoveCondition(static_cast<int>(i));
    }
  });
  lines_.push_back(line);
}

void FilterDialog::RemoveCondition(int line) {
  if (line < 0 || line >= ConditionCount()) return;
  lines_[line].row->deleteLater();
  lines_[line].row->hide();
  lines_.erase(lines_.begin() + line);
}

std::vector<FilterCondition> FilterDialog::Conditions() const {
  std::vector<FilterCondition> out;
  for (const Line& line : lines_) {
    if (line.field->currentIndex() < 0) continue;  // a grid without columns offers no field
    FilterCondition c;
    c.field = line.field->currentData().toString().toStdString();
    c.op = static_cast<FilterOp>(line.op->currentData().toInt());
    c.value = line.value->text().toStdString();
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace ui

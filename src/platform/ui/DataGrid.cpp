#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "platform/db/Date.h"
#include "platform/db/Errors.h"

namespace ui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Trailing blanks of a Char value do not count.
QString RTrim(QString s) {
  while (!s.isEmpty() && s.back() == u' ') s.chop(1);
  return s;
}

bool SameName(const std::string& a, const std::string& b) {
  return Q(a).compare(Q(b), Qt::CaseInsensitive) == 0;
}

std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  for (const QString& part : Q(names).split(u';', Qt::SkipEmptyParts)) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) out.push_back(name.toStdString());
  }
  return out;
}

}  // namespace

// ---- DataSetModel ----

DataSetModel::DataSetModel(db::DataSet& dataSet, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataSet) {}

void DataSetModel::SetFieldNames(std::vector<std::string> names) { fieldNames_ = std::move(names); }

void DataSetModel::AddComputedColumn(std::string caption, Compute compute) {
  computed_.emplace_back(std::move(caption), std::move(compute));
}

DataSetModel::KeyKind DataSetModel::KindOf(db::ColumnKind kind) {
  if (kind == db::ColumnKind::Date) return KeyKind::Date;
  if (kind == db::ColumnKind::TimeStamp) return KeyKind::DateTime;
  return db::IsNumberKind(kind) ? KeyKind::Number : KeyKind::Text;
}

int DataSetModel::Slot(const std::string& name) const {
  for (size_t i = 0; i < slotNames_.size(); ++i) {
    if (SameName(slotNames_[i], name)) return static_cast<int>(i);
  }
  return -1;
}

int DataSetModel::RequireSlot(const std::string& name) const {
  const int slot = Slot(name);
  if (slot < 0) throw db::DbError("Field '" + name + "' not found");
  return slot;
}

std::vector<int> DataSetModel::ResolveIndex() const {
  std::vector<int> parts;
  for (const std::string& name : SplitNames(indexNames_)) parts.push_back(RequireSlot(name));
  return parts;
}

// The key of a stored value; a value that does not read as its column's kind orders as text.
DataSetModel::Key DataSetModel::KeyOf(int slot, const std::string& text) const {
  Key key;
  switch (slotKinds_[slot]) {
    case KeyKind::Number:
      if (auto n = db::Currency::Parse(text)) {
        key.isNumber = true;
        key.number = *n;
        return key;
      }
      break;
    case KeyKind::Date:
      if (auto d = db::Date::Parse(text)) {
        key.text = Q(d->Iso());
        return key;
      }
      break;
    case KeyKind::DateTime:
      if (auto dt = db::DateTime::Parse(text)) {
        key.text = Q(dt->Iso());
        return key;
      }
      break;
    case KeyKind::Text:
      break;
  }
  key.text = RTrim(Q(text)).toCaseFolded();
  return key;
}

// The key a typed text stands for; nothing when the text is no value of the column's kind.
std::optional<DataSetModel::Key> DataSetModel::SearchKey(int slot, const std::string& text) const {
  Key key;
  const std::string value = Q(text).trimmed().toStdString();
  switch (slotKinds_[slot]) {
    case KeyKind::Text:
      key.text = Q(text).toCaseFolded();
      return key;
    case KeyKind::Number:
      if (auto n = db::Currency::Parse(value)) {
        key.isNumber = true;
        key.number = *n;
        return key;
      }
      return std::nullopt;
    case KeyKind::Date:
      if (auto d = db::Date::Parse(value)) {
        key.text = Q(d->Iso());
        return key;
      }
      return std::nullopt;
    case KeyKind::DateTime:
      if (auto dt = db::DateTime::Parse(value)) {
        key.text = Q(dt->Iso());
        return key;
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// Empty values and text order before numbers; numbers by value; text by its folded form.
int DataSetModel::Compare(const Key& a, const Key& b) {
  if (a.isNumber != b.isNumber) return a.isNumber ? 1 : -1;
  if (a.isNumber) return a.number < b.number ? -1 : (b.number < a.number ? 1 : 0);
  return a.text.compare(b.text);
}

void DataSetModel::Reload() {
  beginResetModel();
  records_.clear();
  order_.clear();
  rowOf_.clear();
  slotNames_.clear();
  slotKinds_.clear();
  shown_.clear();
  current_ = -1;
  endResetModel();

  if (ds_.Active()) {
    for (const db::Column& c : ds_.Columns()) {
      slotNames_.push_back(c.name);
      slotKinds_.push_back(KindOf(c.kind));
    }
    for (const auto& c : computed_) {
      slotNames_.push_back(c.first);
      slotKinds_.push_back(KeyKind::Text);
    }
    const int fields = ds_.FieldCount();
    if (fieldNames_.empty()) {
      for (int i = 0; i < fields; ++i) shown_.push_back(i);
    } else {
      for (const std::string& name : fieldNames_) shown_.push_back(RequireSlot(name));
    }
    for (size_t i = 0; i < computed_.size(); ++i) shown_.push_back(fields + static_cast<int>(i));
    index_ = ResolveIndex();

    for (ds_.First(); !ds_.Eof(); ds_.Next()) {
      Record r;
      r.recNo = ds_.RecNo();
      for (int i = 0; i < fields; ++i) {
        const std::string text = ds_.Fields(i).AsString();
        r.display.push_back(Q(text));
        r.keys.push_back(KeyOf(i, text));
      }
      for (size_t i = 0; i < computed_.size(); ++i) {
        const std::string text = computed_[i].second(ds_);
        r.display.push_back(Q(text));
        r.keys.push_back(KeyOf(fields + static_cast<int>(i), text));
      }
      records_.push_back(std::move(r));
    }
  }
  Rebuild(true);
}

void DataSetModel::SetIndexFieldNames(const std::string& names) {
  const std::string previous = indexNames_;
  indexNames_ = names;
  if (slotNames_.empty()) return;  // resolved when the fields are known
  try {
    index_ = ResolveIndex();
  } catch (...) {
    indexNames_ = previous;
    throw;
  }
  Rebuild(false);
}

void DataSetModel::SetContainsFilter(const std::string& text, std::vector<std::string> names) {
  filterText_ = Q(text);
  filterNames_ = std::move(names);
  Rebuild(false);
}

void DataSetModel::Rebuild(bool firstRow) {
  std::vector<int> filterSlots;
  if (!filterText_.isEmpty() && !slotNames_.empty()) {
    for (const std::string& name : filterNames_) filterSlots.push_back(RequireSlot(name));
  }
  beginResetModel();
  order_.clear();
  for (int r = 0; r < static_cast<int>(records_.size()); ++r) {
    bool keep = filterText_.isEmpty();
    for (int slot : filterSlots) {
      if (records_[r].display[slot].contains(filterText_, Qt::CaseInsensitive)) keep = true;
    }
    if (keep) order_.push_back(r);
  }
  std::stable_sort(order_.begin(), order_.end(), [this](int a, int b) {
    for (int slot : index_) {
      const int c = Compare(records_[a].keys[slot], records_[b].keys[slot]);
      if (c != 0) return c < 0;
    }
    return false;
  });
  rowOf_.assign(records_.size(), -1);
  for (int row = 0; row < static_cast<int>(order_.size()); ++row) rowOf_[order_[row]] = row;
  if (firstRow || current_ < 0 || rowOf_[current_] < 0) current_ = order_.empty() ? -1 : order_.front();
  endResetModel();
  MoveDataSet();
  emit CurrentRowChanged(CurrentRow());
}

int DataSetModel::CurrentRow() const { return current_ < 0 ? -1 : rowOf_[current_]; }

void DataSetModel::SetCurrentRow(int row) {
  if (row < 0 || row >= static_cast<int>(order_.size()) || order_[row] == current_) return;
  current_ = order_[row];
  MoveDataSet();
  emit CurrentRowChanged(row);
}

void DataSetModel::MoveDataSet() {
  if (current_ < 0 || !ds_.Active()) return;
  const int want = records_[current_].recNo;
  if (ds_.RecNo() != want) ds_.SetRecNo(want);
}

bool DataSetModel::FindNearest(const std::string& text) {
  if (order_.empty() || index_.empty()) return false;
  const int slot = index_.front();
  const std::optional<Key> want = SearchKey(slot, text);
  if (!want) return false;
  int row = static_cast<int>(order_.size()) - 1;
  for (int r = 0; r < static_cast<int>(order_.size()); ++r) {
    if (Compare(records_[order_[r]].keys[slot], *want) >= 0) {
      row = r;
      break;
    }
  }
  SetCurrentRow(row);
  return true;
}

bool DataSetModel::FindKey(const std::string& text) {
  if (order_.empty() || index_.empty()) return false;
  const int slot = index_.front();
  std::optional<Key> want = SearchKey(slot, text);
  if (!want) return false;
  if (!want->isNumber) want->text = RTrim(want->text);
  for (int r = 0; r < static_cast<int>(order_.size()); ++r) {
    if (Compare(records_[order_[r]].keys[slot], *want) == 0) {
      SetCurrentRow(r);
      return true;
    }
  }
  return false;
}

std::string DataSetModel::Text(int row, const std::string& name) const {
  if (row < 0 || row >= static_cast<int>(order_.size())) return "";
  const int slot = RequireSlot(name);
  return records_[order_[row]].display[slot].toStdString();
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(order_.size()) ||
      index.column() >= static_cast<int>(shown_.size()))
    return {};
  const int slot = shown_[index.column()];
  if (role == Qt::DisplayRole) return records_[order_[index.row()]].display[slot];
  if (role == Qt::TextAlignmentRole && slotKinds_[slot] == KeyKind::Number)
    return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
  return {};
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
      section >= static_cast<int>(shown_.size()))
    return QAbstractTableModel::headerData(section, orientation, role);
  return Q(slotNames_[shown_[section]]);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- DataGrid ----

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAlternatingRowColors(true);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setStretchLastSection(true);
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!model_ || !index.isValid()) return;
    model_->SetCurrentRow(index.row());
    emit DblClick();
  });
}

void DataGrid::SetDataModel(DataSetModel* model) {
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  setModel(model);
  if (!model) return;
  connect(model, &DataSetModel::CurrentRowChanged, this, &DataGrid::ShowCurrent);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            // The view loses its current index while the model is read again: not a move.
            if (following_ || !current.isValid()) return;
            model_->SetCurrentRow(current.row());
          });
  ShowCurrent(model->CurrentRow());
}

void DataGrid::ShowCurrent(int row) {
  if (!model_ || row < 0 || model_->columnCount() == 0) return;
  following_ = true;
  const QModelIndex index = model_->index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
  following_ = false;
}

}  // namespace ui

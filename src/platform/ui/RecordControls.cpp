#include "platform/ui/RecordControls.h"

#include <QSignalBlocker>

namespace ui {

namespace {


QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void RecordControls::AddCheckBox(QCheckBox* box, std::string field) {
  bindings_.push_back({box, std::move(field)});
}

void RecordControls::AddComboBox(QComboBox* list, std::string field) {
  bindings_.push_back({list, std::move(field)});
}

bool RecordControls::OnRecord() const {
  return table_ && table_->Active() && !table_->IsEmpty() && !table_->Eof();
}

std::string RecordControls::Stored(const Binding& b) const {
  const db::Field field = table_->FieldByName(b.field);
  if (qobject_cast<QCheckBox*>(b.control)) return field.AsBoolean() ? "True" : "False";
  return db::RTrim(field.AsString());
}

std::string RecordControls::ValueOf(const QWidget* control) {
  if (auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked() ? "True" : "False";
  if (auto* list = qobject_cast<const QComboBox*>(control))
    return list->currentIndex() < 0 ? std::string() : list->currentData().toString().toStdString();
  return {};
}

void RecordControls::Load() {
  const bool onRecord = OnRecord();
  for (const Binding& b : bindings_) {
    const QSignalBlocker quiet(b.control);
    b.control->setEnabled(onRecord);
    const std::string value = onRecord ? Stored(b) : std::string();
    if (auto* box = qobject_cast<QCheckBox*>(b.control)) {
      box->setChecked(value == "True");
    } else if (auto* list = qobject_cast<QComboBox*>(b.control)) {
      int index = list->findData(Q(value));
      if (index < 0 && !value.empty()) {
        list->addItem(Q(value), Q(value));
        index = list->count() - 1;
      }
      list->setCurrentIndex(index);
    }
  }
}

bool RecordControls::Pending() const {
  if (!OnRecord()) return false;
  for (const Binding& b : bindings_) {
    if (ValueOf(b.control) != Stored(b)) return true;
  }
  return false;
}

void RecordControls::Save() {
  if (!Pending()) return;
  table_->Edit();
  try {
    for (const Binding& b : bindings_) {
      const std::string value = ValueOf(b.control);
      if (value == Stored(b)) continue;
      db::Field field = table_->FieldByName(b.field);
      if (qobject_cast<QCheckBox*>(b.control)) {
        field.SetBoolean(value == "True");
      } else {
        field.SetString(value);
      }
    }
    table_->Post();
  } catch (...) {
    if (table_->GetState() == db::Table::State::Edit) table_->Cancel();
    throw;
  }
}

void FillList(QComboBox* list, const std::vector<GridChoice>& choices) {
  const QSignalBlocker quiet(list);
  list->clear();
  for (const GridChoice& c : choices) list->addItem(Q(c.text.empty() ? c.value : c.text), Q(c.value));
}

}  // namespace ui

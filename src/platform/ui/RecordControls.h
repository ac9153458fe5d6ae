#pragma once
// Check boxes and drop-down lists that show and edit the fields of one table's current record.
//
// A change the clerk makes waits in its control: Save writes every changed field in one
// Edit/Post of the record, Discard shows the stored values again. The table is never left in
// its edit state, so the record stays unlocked while the clerk decides.
#include <QCheckBox>
#include <QComboBox>
#include <string>
#include <vector>

#include "platform/db/Table.h"
#include "platform/ui/GridLayout.h"

namespace ui {

class RecordControls {
 public:
  explicit RecordControls(db::Table* table = nullptr) : table_(table) {}

  // A logical field ticked in the box.
  void AddCheckBox(QCheckBox* box, std::string field);
  // A text field picked from the list: each item's data is the value stored, its text what the
  // clerk reads. A stored value the list lacks is added as an item of its own, so that it shows
  // and stays unless the clerk picks another.
  void AddComboBox(QComboBox* list, std::string field);

  // Shows the current record's values. Without an open table or a current record the controls
  // are cleared and disabled.
  void Load();
  // Whether a control holds a value other than the stored one.
  bool Pending() const;
  // Writes the changed fields into the current record (Edit/Post). Nothing to write: nothing
  // happens. A failure throws db::DbError with the record as it was and the controls keeping
  // the clerk's values.
  void Save();
  // Shows the stored values again.
  void Discard() { Load(); }

  // The value the control holds, as it would be stored ("True"/"False" for a check box).
  static std::string ValueOf(const QWidget* control);

 private:
  struct Binding {
    QWidget* control;
    std::string field;
  };
  bool OnRecord() const;
  std::string Stored(const Binding& b) const;

  db::Table* table_;
  std::vector<Binding> bindings_;
};

// Replaces the list's items by the choices, in their order (an empty text shows the value).
void FillList(QComboBox* list, const std::vector<GridChoice>& choices);

}  // namespace ui

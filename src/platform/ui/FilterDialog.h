#pragma once
// The filter dialog of a layout grid: the conditions of its filter, one line each (a field of the
// grid, an operator, a value), lines added and removed, OK or Cancel. A row meets the filter
// when it meets any of the lines.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Form.h"
#include "platform/ui/GridRows.h"

namespace ui {

class FilterDialog : public Form {
  Q_OBJECT

 public:
  // fields: the grid's fields with their captions, offered in this order.
  FilterDialog(std::vector<std::pair<std::string, std::string>> fields, const std::vector<FilterCondition>& conditions,
               QWidget* parent = nullptr);

  int ConditionCount() const { return static_cast<int>(lines_.size()); }
  // Adds a line (the first field, "=", no value unless given).
  void AddCondition(const FilterCondition& condition = {});
  void RemoveCondition(int line);
  // The lines as conditions, in order.
  std::vector<FilterCondition> Conditions() const;

  // The controls of a line.
  QComboBox* FieldBox(int line) const { return lines_.at(line).field; }
  QComboBox* OperatorBox(int line) const { return lines_.at(line).op; }
  QLineEdit* ValueEdit(int line) const { return lines_.at(line).value; }
  QPushButton* RemoveButton(int line) const { return lines_.at(line).remove; }

  QPushButton* btnAdd = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  struct Line {
    QWidget* row = nullptr;
    QComboBox* field = nullptr;
    QComboBox* op = nullptr;
    QLineEdit* value = nullptr;
    QPushButton* remove = nullptr;
  };

  std::vector<std::pair<std::string, std::string>> fields_;
  std::vector<Line> lines_;
  QVBoxLayout* linesLayout_ = nullptr;
};

}  // namespace ui

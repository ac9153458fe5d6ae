#pragma once
// A date box that can be empty, for a date column that can be null. A plain QDateEdit ignores
// an invalid date and goes on showing the date it had, which a window shown again for the next
// record then writes back into that record. This box shows a null date as an empty box and
// reads an empty box back as a null date.
#include <QDateEdit>

#include "platform/db/Date.h"

namespace ui {

class DateEdit : public QDateEdit {
 public:
  explicit DateEdit(QWidget* parent = nullptr);

  // Shows the date; a null date, or one that is no calendar day, empties the box.
  void SetDate(const db::Date& date);
  // The date shown; null when the box is empty.
  db::Date Date() const;
  bool IsEmpty() const;

 protected:
  // Typing or stepping in an empty box starts from today's date, so that what the clerk types
  // replaces a whole date; the box stays empty until then.
  void keyPressEvent(QKeyEvent* event) override;
  void stepBy(int steps) override;
};

}  // namespace ui

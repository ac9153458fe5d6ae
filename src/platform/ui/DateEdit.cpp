#include "platform/ui/DateEdit.h"

#include <QKeyEvent>

namespace ui {

namespace {

// The day that stands for "no date": the box's lowest day (QDateEdit's own), shown as the blank
// text instead of a date. No date the clerk works with lies that far back.
const QDate kNoDate(1752, 9, 14);

}  // namespace

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
  setMinimumDate(kNoDate);
  // The text shown for the lowest day; an empty text would switch the replacement off.
  setSpecialValueText(" ");
  setDate(kNoDate);
}

void DateEdit::SetDate(const db::Date& date) {
  const QDate day = date.IsValid() ? QDate(date.year, date.month, date.day) : QDate();
  setDate(day.isValid() && day > kNoDate ? day : kNoDate);
}

db::Date DateEdit::Date() const {
  if (IsEmpty()) return db::Date();
  const QDate day = date();
  return db::Date(day.year(), day.month(), day.day());
}

bool DateEdit::IsEmpty() const { return date() <= kNoDate; }

void DateEdit::keyPressEvent(QKeyEvent* event) {
  if (IsEmpty() && !event->text().isEmpty() && event->text()[0].isPrint()) {
    SetDate(db::Date::Today());
    setSelectedSection(sectionAt(0));
  }
  QDateEdit::keyPressEvent(event);
}

void DateEdit::stepBy(int steps) {
  if (IsEmpty()) {
    SetDate(db::Date::Today());
    return;
  }
  QDateEdit::stepBy(steps);
}

}  // namespace ui

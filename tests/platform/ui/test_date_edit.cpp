// The date box that can be empty: what it shows and what it reads back, also when it is set
// again after it showed another date.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "platform/os/Clock.h"
#include "platform/ui/DateEdit.h"

TEST(DateEdit, showsADateOrNothingWhateverItShowedBefore) {
  struct Case {
    const char* name;
    db::Date set;
    const char* shown;  // the box's text, blanks trimmed
    db::Date read;
  };
  const Case cases[] = {
      {"a date", db::Date(2024, 2, 2), "2/2/2024", db::Date(2024, 2, 2)},
      {"null", db::Date(), "", db::Date()},
      {"no calendar day", db::Date(2024, 2, 30), "", db::Date()},
      {"the first of the year one", db::Date(1, 1, 1), "", db::Date()},
      {"a late day", db::Date(9999, 12, 31), "12/31/9999", db::Date(9999, 12, 31)},
  };
  for (const Case& c : cases) {
    ui::DateEdit box;
    box.setDisplayFormat("M/d/yyyy");
    EXPECT_TRUE(box.IsEmpty()) << c.name;  // a new box shows no date
    // Set after another date, as a window shown again for the next record sets it.
    box.SetDate(db::Date(2023, 12, 1));
    box.SetDate(c.set);
    EXPECT_EQ(box.text().trimmed().toStdString(), c.shown) << c.name;
    EXPECT_EQ(box.Date(), c.read) << c.name;
    EXPECT_EQ(box.IsEmpty(), c.read.IsNull()) << c.name;
  }
}

TEST(DateEdit, aDateTypedIntoTheEmptyBoxIsRead) {
  ui::DateEdit box;
  box.setDisplayFormat("M/d/yyyy");
  box.show();
  box.setFocus();
  box.SetDate(db::Date());
  // Typed as into any date box: a section is complete when no further digit fits.
  for (const QChar c : QString("352024")) {
    QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&box, &press);
    QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&box, &release);
  }
  EXPECT_EQ(box.Date(), db::Date(2024, 3, 5)) << box.text().toStdString();
}

TEST(DateEdit, steppingAnEmptyBoxStartsFromToday) {
  os::FixedClock clock{os::LocalTime{2024, 3, 1, 10, 0, 0}};
  ui::DateEdit box;
  box.stepUp();
  EXPECT_EQ(box.Date(), db::Date(2024, 3, 1));
  box.stepUp();
  EXPECT_EQ(box.Date(), db::Date(2024, 3, 2));
}

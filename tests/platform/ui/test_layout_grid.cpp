#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/os/Registry.h"
#include "platform/ui/FilterDialog.h"
#include "platform/ui/LayoutGrid.h"
#include "platform/ui/ScriptedAnswerer.h"

namespace {

using Names = std::vector<std::string>;

// A report catalogue of seven files in FileName order. Two files were made at the same moment
// (A and D), three on one day (C, A, D), one has no date (G), and one EXT is in lower case.
struct Catalogue {
  fixtures::TempDir dir;
  db::Connection conn;
  db::Table table{&conn, "ediFiles"};

  explicit Catalogue(const std::string& dateKind = "TimeStamp") {
    conn.ConnectPath = dir.file("reports.add");
    conn.AllowCreate = true;
    conn.Execute("Create Table ediFiles( FileName Char(200), EXT Char(10), Type Integer, Date " + dateKind +
                 ", FileGroup Char(200), Printed Logical, Processed Logical );"
                 "Create Unique Index FILENAME on ediFiles( FILENAME );"
                 "Insert Into ediFiles Values('A.997', '997', 10, '2026-12-13 10:00:00', '', False, True);"
                 "Insert Into ediFiles Values('B.837', '837', 5, '2026-12-10 09:00:00', '', True, True);"
                 "Insert Into ediFiles Values('C.TA1', 'TA1', 5, '2026-12-13 08:30:00', 'G1', False, False);"
                 "Insert Into ediFiles Values('D.IBR', 'ibr', 10, '2026-12-13 10:00:00', '', False, True);"
                 "Insert Into ediFiles Values('E.RSP', 'RSP', 8, '2026-12-01 12:00:00', '', True, False);"
                 "Insert Into ediFiles Values('F.999', '999', 10, '2026-12-14 00:00:00', '', False, True);"
                 "Insert Into ediFiles Values('G.277', '277CA', 10, NULL, '', False, True)");
    table.IndexName = "FILENAME";
    table.Open();
  }

  // What a second workstation reads from the database.
  std::string Stored(const std::string& fileName, const std::string& field) {
    db::Connection other(conn.ConnectPath);
    db::Query q(&other);
    q.SQL.Add("Select * From ediFiles Where FileName = :f");
    q.ParamByName("f").SetString(fileName);
    q.Open();
    return q.FieldByName(field).AsString();
  }
};

std::vector<ui::GridColumn> InboxColumns() {
  return {{"Date", "Date", 120}, {"Printed", "Printed", 50, true, true, true},
          {"Processed", "Processed", 60, true, false, true}, {"FileName", "FileName", 200},
          {"Type", "Type", 40}, {"EXT", "EXT", 50}, {"FileGroup", "FileGroup", 80, true, true, false}};
}

// The inbox's grid: Date ascending, no grouping unless asked.
struct Grid {
  Catalogue cat;
  ui::LayoutGrid grid;

  explicit Grid(const std::string& group = "", const std::string& dateKind = "TimeStamp") : cat(dateKind) {
    grid.SetDesign(InboxColumns(), "Date", false, group);
    grid.SetTable(&cat.table);
    grid.Reload();
  }

  Names Files() const {
    Names out;
    for (int r = 0; r < grid.RowCount(); ++r) out.push_back(grid.Text(r, "FileName"));
    return out;
  }
  int RowOf(const std::string& file) const {
    for (int r = 0; r < grid.RowCount(); ++r)
      if (grid.Text(r, "FileName") == file) return r;
    return -1;
  }
  std::string Focused() const { return grid.Text(grid.FocusedRow(), "FileName"); }
  std::string TableFile() const { return cat.table.FieldByName("FileName").AsString(); }
};

void Click(QWidget* viewport, QPoint at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
  }
}

void ClickHeader(ui::LayoutGrid& grid, const std::string& field) {
  QHeaderView* header = grid.View()->horizontalHeader();
  for (int logical = 0; logical < header->count(); ++logical) {
    if (grid.View()->model()->headerData(logical, Qt::Horizontal).toString().toStdString() != field) continue;
    const int x = header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2;
    Click(header->viewport(), QPoint(x, header->height() / 2));
    return;
  }
  FAIL() << "no column " << field;
}

void PressKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &press);
}

// What the grid reported through its signals.
struct Signals {
  QObject context;  // the connections end with the recorder
  std::vector<int> focused;
  int opening = 0;
  std::vector<std::pair<int, std::string>> edits;

  explicit Signals(ui::LayoutGrid& grid) {
    QObject::connect(&grid, &ui::LayoutGrid::FocusedRowChanged, &context, [this](int row) { focused.push_back(row); });
    QObject::connect(&grid, &ui::LayoutGrid::FilterDialogOpening, &context, [this] { ++opening; });
    QObject::connect(&grid, &ui::LayoutGrid::CellEdited, &context,
                     [this](int row, const QString& field) { edits.emplace_back(row, field.toStdString()); });
  }
};

ui::FilterCondition Cond(const std::string& field, ui::FilterOp op, const std::string& value) {
  return {field, op, value};
}

}  // namespace

// ---- Sorting ----

TEST(LayoutGridSort, ordersByTheFieldsKindKeepingTheTablesOrderForTies) {
  struct Case {
    std::string field;
    bool descending;
    Names files;
  };
  const Case cases[] = {
      // No date first; A and D made at the same moment keep the table's order either way.
      {"Date", false, {"G.277", "E.RSP", "B.837", "C.TA1", "A.997", "D.IBR", "F.999"}},
      {"Date", true, {"F.999", "A.997", "D.IBR", "C.TA1", "B.837", "E.RSP", "G.277"}},
      // Numbers by value: 5 < 8 < 10, not "10" < "5".
      {"Type", false, {"B.837", "C.TA1", "E.RSP", "A.997", "D.IBR", "F.999", "G.277"}},
      // Text without regard to letter case: "ibr" between "999" and "RSP".
      {"EXT", false, {"G.277", "B.837", "A.997", "F.999", "D.IBR", "E.RSP", "C.TA1"}},
      // Logicals: False before True, ties in the table's order.
      {"Printed", false, {"A.997", "C.TA1", "D.IBR", "F.999", "G.277", "B.837", "E.RSP"}},
  };
  for (const Case& c : cases) {
    Grid g;
    g.grid.SetSort(c.field, c.descending);
    EXPECT_EQ(g.Files(), c.files) << c.field << (c.descending ? " desc" : " asc");
  }
}

TEST(LayoutGridSort, datesStoredAsDatesOrderByValueNotByTheirText) {
  Grid g("", "Date");  // "12/1/2026" would sort after "12/10/2026" as text
  EXPECT_EQ(g.Files(), (Names{"G.277", "E.RSP", "B.837", "A.997", "C.TA1", "D.IBR", "F.999"}));
  EXPECT_EQ(g.grid.Text(g.RowOf("E.RSP"), "Date"), "12/1/2026");
}

TEST(LayoutGridSort, focusLastIsTheNewestFileAndTheTableReadsIt) {
  Grid g;
  ASSERT_TRUE(g.grid.FocusLast());
  EXPECT_EQ(g.Focused(), "F.999");
  EXPECT_EQ(g.TableFile(), "F.999");
  EXPECT_TRUE(g.grid.IsLastRow());
  EXPECT_FALSE(g.grid.FocusNext());  // nothing moves at the end
  EXPECT_EQ(g.Focused(), "F.999");
}

TEST(LayoutGridSort, clickingAHeaderSortsByItThenTogglesTheDirectionKeepingTheFocusedRecord) {
  Grid g;
  g.grid.resize(800, 300);
  g.grid.show();
  g.grid.FocusRow(g.RowOf("C.TA1"));
  Signals seen(g.grid);

  ClickHeader(g.grid, "FileName");
  EXPECT_EQ(g.grid.SortField(), "FileName");
  EXPECT_FALSE(g.grid.SortDescending());
  EXPECT_EQ(g.Files(), (Names{"A.997", "B.837", "C.TA1", "D.IBR", "E.RSP", "F.999", "G.277"}));
  EXPECT_EQ(g.Focused(), "C.TA1");
  EXPECT_EQ(seen.focused, std::vector<int>{2});

  ClickHeader(g.grid, "FileName");
  EXPECT_TRUE(g.grid.SortDescending());
  EXPECT_EQ(g.grid.Text(0, "FileName"), "G.277");
  EXPECT_NE(g.grid.LayoutText().find("sort=FileName:desc"), std::string::npos);
}

// ---- Filters ----

TEST(LayoutGridFilter, showsTheRowsMeetingAnyConditionAndNamesThemInTheBar) {
  using ui::FilterOp;
  struct Case {
    const char* name;
    ui::GridFilter filter;
    Names files;
    std::string bar;
  };
  const Case cases[] = {
      {"none", {}, {"G.277", "E.RSP", "B.837", "C.TA1", "A.997", "D.IBR", "F.999"}, ""},
      {"response view",
       {{Cond("Type", FilterOp::Equal, "10"), Cond("Type", FilterOp::Equal, "8"), Cond("EXT", FilterOp::Equal, "TA1")},
        "All Reports"},
       {"G.277", "E.RSP", "C.TA1", "A.997", "D.IBR", "F.999"},
       "All Reports"},
      {"837 claim files", {{Cond("EXT", FilterOp::Equal, "837")}, "All 837"}, {"B.837"}, "All 837"},
      {"IBR EBR DPR (letter case does not count)",
       {{Cond("EXT", FilterOp::Equal, "IBR"), Cond("EXT", FilterOp::Equal, "EBR"), Cond("EXT", FilterOp::Equal, "DPR")},
        "All IBR EBR DPR"},
       {"D.IBR"},
       "All IBR EBR DPR"},
      {"processable",
       {{Cond("EXT", FilterOp::Equal, "IBR"), Cond("EXT", FilterOp::Equal, "EBR"), Cond("EXT", FilterOp::Equal, "DPR"),
         Cond("EXT", FilterOp::Equal, "997"), Cond("EXT", FilterOp::Equal, "277CA"), Cond("EXT", FilterOp::Equal, "999")},
        "All Processable"},
       {"G.277", "A.997", "D.IBR", "F.999"},
       "All Processable"},
      {"no display text: the bar shows the conditions",
       {{Cond("Type", FilterOp::Equal, "10"), Cond("Type", FilterOp::Equal, "8"), Cond("EXT", FilterOp::Equal, "TA1")}, ""},
       {"G.277", "E.RSP", "C.TA1", "A.997", "D.IBR", "F.999"},
       "(Type = 10) or (Type = 8) or (EXT = TA1)"},
      {"integers compare as numbers", {{Cond("Type", FilterOp::Equal, "05")}, ""}, {"B.837", "C.TA1"}, "(Type = 05)"},
      {"not equal", {{Cond("Type", FilterOp::NotEqual, "10")}, ""}, {"E.RSP", "B.837", "C.TA1"}, "(Type <> 10)"},
      {"contains", {{Cond("FileName", FilterOp::Contains, ".9")}, ""}, {"A.997", "F.999"}, "(FileName contains .9)"},
      {"begins", {{Cond("EXT", FilterOp::Begins, "27")}, ""}, {"G.277"}, "(EXT begins with 27)"},
      {"less on a number", {{Cond("Type", FilterOp::Less, "9")}, ""}, {"E.RSP", "B.837", "C.TA1"}, "(Type < 9)"},
      {"a day on a timestamp column", {{Cond("Date", FilterOp::Equal, "12/13/2026")}, ""}, {"C.TA1", "A.997", "D.IBR"},
       "(Date = 12/13/2026)"},
      {"later than a day", {{Cond("Date", FilterOp::Greater, "12/13/2026")}, ""}, {"F.999"}, "(Date > 12/13/2026)"},
      {"a logical", {{Cond("Printed", FilterOp::Equal, "True")}, ""}, {"E.RSP", "B.837"}, "(Printed = True)"},
      {"text in a number column meets nothing", {{Cond("Type", FilterOp::Equal, "ten")}, ""}, {}, "(Type = ten)"},
      {"a field the grid does not show meets nothing", {{Cond("Payer", FilterOp::Equal, "X")}, ""}, {}, "(Payer = X)"},
  };
  for (const Case& c : cases) {
    Grid g;
    g.grid.SetFilter(c.filter);
    EXPECT_EQ(g.Files(), c.files) << c.name;
    EXPECT_EQ(g.grid.FilterBarText(), c.bar) << c.name;
    EXPECT_EQ(g.grid.findChild<QLabel*>("lblFilter")->text().toStdString(), c.bar) << c.name;
  }
}

TEST(LayoutGridFilter, keepsTheFocusedRecordWhileShownElseTheFirstRowAndMovesTheTable) {
  Grid g;
  g.grid.FocusRow(g.RowOf("A.997"));
  g.grid.SetFilter({{Cond("Type", ui::FilterOp::Equal, "10")}, ""});
  EXPECT_EQ(g.Focused(), "A.997");
  g.grid.SetFilter({{Cond("EXT", ui::FilterOp::Equal, "837")}, ""});
  EXPECT_EQ(g.Focused(), "B.837");
  EXPECT_EQ(g.TableFile(), "B.837");
  g.grid.SetFilter({{Cond("EXT", ui::FilterOp::Equal, "XML")}, ""});
  EXPECT_EQ(g.grid.RowCount(), 0);
  EXPECT_EQ(g.grid.FocusedRow(), -1);
  EXPECT_FALSE(g.grid.FocusFirst());
  EXPECT_FALSE(g.grid.FocusLast());
}

TEST(LayoutGridFilter, theBarIsShownOnlyWhenAskedAndItsButtonsClearAndEdit) {
  Grid g;
  g.grid.show();
  auto* bar = g.grid.findChild<QWidget*>("filterBar");
  EXPECT_FALSE(bar->isVisible());
  g.grid.SetFilterBoxShown(true);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(g.grid.FilterBoxShown());

  g.grid.SetFilter({{Cond("EXT", ui::FilterOp::Equal, "837")}, "All 837"});
  ui::ScriptedAnswerer answers;
  answers.AnswerModal(ui::ModalResult::Cancel);
  g.grid.findChild<QToolButton*>("btnFilterEdit")->click();
  EXPECT_EQ(answers.Pending(), 0u);          // the dialog was shown
  EXPECT_EQ(g.grid.FilterBarText(), "All 837");  // cancelled: the filter stays

  g.grid.findChild<QToolButton*>("btnFilterClear")->click();
  EXPECT_TRUE(g.grid.Filter().Empty());
  EXPECT_EQ(g.grid.RowCount(), 7);
  g.grid.SetFilterBoxShown(false);
  EXPECT_FALSE(bar->isVisible());
}

TEST(LayoutGridFilter, theDialogEditsTheConditionsAndOkReplacesTheFilter) {
  Grid g;
  g.grid.SetFilter({{Cond("Type", ui::FilterOp::Equal, "8"), Cond("EXT", ui::FilterOp::Equal, "837")}, "Mine"});
  Signals seen(g.grid);
  ui::ScriptedAnswerer answers;
  std::vector<ui::FilterCondition> offered;
  answers.AnswerModal(ui::ModalResult::None, [&](ui::Form& form) {
    auto& dialog = dynamic_cast<ui::FilterDialog&>(form);
    offered = dialog.Conditions();
    dialog.RemoveButton(0)->click();  // drops Type = 8
    dialog.btnAdd->click();
    ASSERT_EQ(dialog.ConditionCount(), 2);
    dialog.FieldBox(1)->setCurrentIndex(dialog.FieldBox(1)->findText("FileName"));
    dialog.OperatorBox(1)->setCurrentIndex(dialog.OperatorBox(1)->findText("contains"));
    dialog.ValueEdit(1)->setText("ta1");
    dialog.btnOK->click();
  });
  g.grid.EditFilter();

  EXPECT_EQ(seen.opening, 1);
  EXPECT_EQ(offered, (std::vector<ui::FilterCondition>{Cond("Type", ui::FilterOp::Equal, "8"),
                                                       Cond("EXT", ui::FilterOp::Equal, "837")}));
  EXPECT_EQ(g.grid.Filter().anyOf, (std::vector<ui::FilterCondition>{Cond("EXT", ui::FilterOp::Equal, "837"),
                                                                     Cond("FileName", ui::FilterOp::Contains, "ta1")}));
  EXPECT_EQ(g.grid.FilterBarText(), "(EXT = 837) or (FileName contains ta1)");
  EXPECT_EQ(g.Files(), (Names{"B.837", "C.TA1"}));
}

TEST(LayoutGridFilter, removingEveryConditionInTheDialogShowsEveryRow) {
  Grid g;
  g.grid.SetFilter({{Cond("EXT", ui::FilterOp::Equal, "837")}, "All 837"});
  ui::ScriptedAnswerer answers;
  answers.AnswerModal(ui::ModalResult::OK, [](ui::Form& form) {
    dynamic_cast<ui::FilterDialog&>(form).RemoveButton(0)->click();
  });
  g.grid.EditFilter();
  EXPECT_TRUE(g.grid.Filter().Empty());
  EXPECT_EQ(g.grid.FilterBarText(), "");
  EXPECT_EQ(g.grid.RowCount(), 7);
}

// ---- Grouping by day ----

TEST(LayoutGridGroups, groupsWholeDaysWithHeaderRowsThatAreNotRows) {
  Grid g("Date");
  EXPECT_EQ(g.grid.RowCount(), 7);
  EXPECT_EQ(g.grid.View()->model()->rowCount(), 12);  // five day headers
  EXPECT_EQ(g.grid.GroupTitles(), (Names{"Date: (none) (1)", "Date: 12/01/2026 (1)", "Date: 12/10/2026 (1)",
                                         "Date: 12/13/2026 (3)", "Date: 12/14/2026 (1)"}));
  // 8:30 and 10:00 of one day are one group; data rows keep the date order.
  EXPECT_EQ(g.Files(), (Names{"G.277", "E.RSP", "B.837", "C.TA1", "A.997", "D.IBR", "F.999"}));
  EXPECT_EQ(g.grid.ViewRowOf(g.RowOf("C.TA1")), 7);
  EXPECT_EQ(g.grid.RowAtView(6), -1);  // the header of 12/13
  EXPECT_EQ(g.grid.View()->model()->data(g.grid.View()->model()->index(6, 0)).toString(), "Date: 12/13/2026 (3)");
  EXPECT_EQ(g.grid.View()->columnSpan(6, 0), 7);
  ASSERT_TRUE(g.grid.FocusLast());
  EXPECT_EQ(g.Focused(), "F.999");

  g.grid.SetSort("Date", true);  // the groups follow the direction of the sort
  EXPECT_EQ(g.grid.GroupTitles().front(), "Date: 12/14/2026 (1)");
  EXPECT_EQ(g.Files().front(), "F.999");

  g.grid.SetGroupByDay("");
  EXPECT_EQ(g.grid.View()->model()->rowCount(), 7);
  EXPECT_TRUE(g.grid.GroupTitles().empty());
}

TEST(LayoutGridGroups, rowsOfADayFollowTheSortFieldWithinTheirGroup) {
  Grid g("Date");
  g.grid.SetSort("FileName", true);
  EXPECT_EQ(g.Files(), (Names{"F.999", "D.IBR", "C.TA1", "A.997", "B.837", "E.RSP", "G.277"}));
  EXPECT_EQ(g.grid.GroupTitles().front(), "Date: 12/14/2026 (1)");
}

TEST(LayoutGridGroups, navigationPassesOverTheHeaders) {
  Grid g("Date");
  g.grid.resize(800, 600);
  g.grid.show();
  QTableView* view = g.grid.View();
  g.grid.FocusRow(g.RowOf("B.837"));
  ASSERT_TRUE(g.grid.FocusNext());
  EXPECT_EQ(g.Focused(), "C.TA1");

  // Keyboard: down from the last row of a day skips the next day's header, up skips it back.
  view->setFocus();
  PressKey(view, Qt::Key_Up);
  EXPECT_EQ(g.Focused(), "B.837");
  PressKey(view, Qt::Key_Down);
  EXPECT_EQ(g.Focused(), "C.TA1");
  EXPECT_EQ(g.TableFile(), "C.TA1");
  PressKey(view, Qt::Key_Home, Qt::ControlModifier);  // the top row is a header
  EXPECT_EQ(g.Focused(), "G.277");
  EXPECT_TRUE(g.grid.IsFirstRow());

  // Mouse: a click on a day header focuses that day's first row.
  view->scrollTo(view->model()->index(6, 0));
  Click(view->viewport(), view->visualRect(view->model()->index(6, 1)).center());
  EXPECT_EQ(g.Focused(), "C.TA1");
  EXPECT_EQ(view->currentIndex().row(), 7);
  EXPECT_EQ(g.TableFile(), "C.TA1");
}

// ---- In-place edits ----

TEST(LayoutGridEdit, editsReachTheDatabaseRowAndShow) {
  Grid g;
  Signals seen(g.grid);
  const int row = g.RowOf("A.997");
  ASSERT_TRUE(g.grid.SetCellValue(row, "Printed", "True"));
  EXPECT_EQ(g.cat.Stored("A.997", "Printed"), "True");
  EXPECT_EQ(g.grid.Text(row, "Printed"), "True");
  EXPECT_EQ(seen.edits, (std::vector<std::pair<int, std::string>>{{row, "Printed"}}));

  // The view's check box and editor take the same path.
  QAbstractItemModel* model = g.grid.View()->model();
  const int d = g.RowOf("D.IBR");
  EXPECT_TRUE(model->flags(model->index(d, 1)) & Qt::ItemIsUserCheckable);
  ASSERT_TRUE(model->setData(model->index(d, 1), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(g.cat.Stored("D.IBR", "Printed"), "True");
  EXPECT_EQ(model->data(model->index(d, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_TRUE(model->flags(model->index(d, 6)) & Qt::ItemIsEditable);
  ASSERT_TRUE(model->setData(model->index(d, 6), "DENTAL", Qt::EditRole));
  EXPECT_EQ(g.cat.Stored("D.IBR", "FileGroup"), "DENTAL");
  EXPECT_EQ(model->data(model->index(d, 6)).toString(), "DENTAL");
  EXPECT_EQ(g.TableFile(), "D.IBR");  // the edited row is the focused one
}

TEST(LayoutGridEdit, columnsNotMarkedEditableRefuseWithoutWriting) {
  Grid g;
  ui::ScriptedAnswerer answers;
  QAbstractItemModel* model = g.grid.View()->model();
  const int row = g.RowOf("C.TA1");
  for (const char* field : {"Processed", "FileName", "Type", "Date"}) {
    EXPECT_FALSE(g.grid.SetCellValue(row, field, "1")) << field;
  }
  EXPECT_FALSE(model->flags(model->index(row, 2)) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable));
  EXPECT_FALSE(model->flags(model->index(row, 3)) & Qt::ItemIsEditable);
  EXPECT_FALSE(g.grid.SetCellValue(99, "Printed", "True"));
  EXPECT_EQ(g.cat.Stored("C.TA1", "Processed"), "False");
  EXPECT_EQ(g.cat.Stored("C.TA1", "Type"), "5");
  EXPECT_TRUE(answers.Texts().empty());
}

// Another workstation editing a record holds its lock.
struct OtherWorkstation {
  db::Connection conn;
  db::Table table;
  OtherWorkstation(const std::string& path, const std::string& fileName) : conn(path), table(&conn, "ediFiles") {
    table.IndexName = "FILENAME";
    table.Open();
    if (!table.FindKey({db::Value(fileName)})) throw std::logic_error("no " + fileName);
    table.Edit();
  }
};

TEST(LayoutGridEdit, aFailedEditIsShownAndTheCellKeepsTheStoredValue) {
  enum class Fault { TableClosed, RecordLocked, WrongKind };
  struct Case {
    const char* name;
    Fault fault;
    std::string field;
    std::string value;
    std::string shown;  // a part of the message
  };
  const Case cases[] = {
      {"the table was closed", Fault::TableClosed, "FileGroup", "X", "not open"},
      {"another workstation edits the record", Fault::RecordLocked, "Printed", "True", "5035"},
      {"the value is not a number", Fault::WrongKind, "Type", "ten", "not a valid integer"},
  };
  for (const Case& c : cases) {
    Grid g;
    std::vector<ui::GridColumn> columns = InboxColumns();
    columns[4].editable = true;  // Type, for a value of the wrong kind
    g.grid.SetDesign(columns, "Date", false, "");
    std::optional<OtherWorkstation> other;
    if (c.fault == Fault::TableClosed) g.cat.table.Close();
    if (c.fault == Fault::RecordLocked) other.emplace(g.cat.conn.ConnectPath, "C.TA1");
    const int row = g.RowOf("C.TA1");
    const std::string was = g.grid.Text(row, c.field);
    ui::ScriptedAnswerer answers;
    Signals seen(g.grid);
    EXPECT_FALSE(g.grid.SetCellValue(row, c.field, c.value)) << c.name;
    ASSERT_EQ(answers.Texts().size(), 1u) << c.name;
    EXPECT_NE(answers.Texts()[0].find(c.shown), std::string::npos) << c.name << ": " << answers.Texts()[0];
    EXPECT_EQ(g.grid.Text(row, c.field), was) << c.name;
    EXPECT_EQ(g.cat.Stored("C.TA1", c.field), was) << c.name;
    EXPECT_TRUE(seen.edits.empty()) << c.name;
    if (g.cat.table.Active()) {
      EXPECT_EQ(g.cat.table.GetState(), db::Table::State::Browse) << c.name;
    }
  }
}

TEST(LayoutGridEdit, anEditOfTheSortFieldMovesTheRowAndTheFocusGoesWithIt) {
  Grid g;
  g.grid.SetSort("FileGroup", false);
  const int row = g.RowOf("E.RSP");
  ASSERT_TRUE(g.grid.SetCellValue(row, "FileGroup", "ZZ"));
  EXPECT_EQ(g.Files().back(), "E.RSP");
  EXPECT_EQ(g.Focused(), "E.RSP");
  EXPECT_EQ(g.TableFile(), "E.RSP");
}

// ---- Held row edits ----

TEST(LayoutGridHeldEdits, anEditWaitsOnItsRowUntilTheFocusLeavesIt) {
  Grid g;
  g.grid.SetHoldRowEdits(true);
  Signals seen(g.grid);
  const int a = g.RowOf("A.997");
  ASSERT_TRUE(g.grid.SetCellValue(a, "FileGroup", "G9"));
  ASSERT_TRUE(g.grid.SetCellValue(a, "Printed", "True"));
  EXPECT_TRUE(g.grid.EditPending());
  EXPECT_EQ(g.grid.Text(a, "FileGroup"), "G9");
  EXPECT_EQ(g.cat.Stored("A.997", "FileGroup"), "");
  EXPECT_EQ(seen.edits, (std::vector<std::pair<int, std::string>>{{a, "FileGroup"}, {a, "Printed"}}));

  // Editing another row writes the first one before.
  const int d = g.RowOf("D.IBR");
  ASSERT_TRUE(g.grid.SetCellValue(d, "FileGroup", "G8"));
  EXPECT_EQ(g.cat.Stored("A.997", "FileGroup"), "G9");
  EXPECT_EQ(g.cat.Stored("A.997", "Printed"), "True");
  EXPECT_EQ(g.cat.Stored("D.IBR", "FileGroup"), "");
  g.grid.FocusRow(g.RowOf("B.837"));
  EXPECT_FALSE(g.grid.EditPending());
  EXPECT_EQ(g.cat.Stored("D.IBR", "FileGroup"), "G8");
  EXPECT_EQ(g.Focused(), "B.837");
}

TEST(LayoutGridHeldEdits, aCancelledEditShowsTheStoredValuesAndFreesTheRecord) {
  Grid g;
  g.grid.SetHoldRowEdits(true);
  const int c = g.RowOf("C.TA1");
  ASSERT_TRUE(g.grid.SetCellValue(c, "FileGroup", "G9"));
  g.grid.CancelEdit();
  EXPECT_FALSE(g.grid.EditPending());
  EXPECT_EQ(g.grid.Text(c, "FileGroup"), "G1");
  g.grid.FocusRow(g.RowOf("A.997"));
  EXPECT_EQ(g.cat.Stored("C.TA1", "FileGroup"), "G1");
  // The record lock went with the edit.
  EXPECT_NO_THROW(OtherWorkstation(g.cat.conn.ConnectPath, "C.TA1"));
}

TEST(LayoutGridHeldEdits, anEditThatCannotBeWrittenKeepsTheFocusOnItsRow) {
  Grid g;
  g.grid.SetHoldRowEdits(true);
  g.cat.conn.BusyTimeoutMs = 20;
  const int c = g.RowOf("C.TA1");
  ASSERT_TRUE(g.grid.SetCellValue(c, "FileGroup", "G9"));
  ui::ScriptedAnswerer answers;
  {
    db::Connection other(g.cat.conn.ConnectPath);
    other.BeginTransaction();
    g.grid.FocusRow(g.RowOf("A.997"));
    EXPECT_EQ(g.Focused(), "C.TA1");
    EXPECT_TRUE(g.grid.EditPending());
    other.Rollback();
  }
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("The change could not be saved"), std::string::npos) << answers.Texts()[0];
  EXPECT_TRUE(g.grid.PostEdit());
  EXPECT_EQ(g.cat.Stored("C.TA1", "FileGroup"), "G9");
}

TEST(LayoutGridHeldEdits, aColumnWithAListTakesOnlyItsValuesAndItsEditorShowsTheirTexts) {
  Grid g;
  std::vector<ui::GridColumn> columns = InboxColumns();
  columns[6].choices = [] {
    return std::vector<ui::GridChoice>{{"", "(none)"}, {"DENTAL", "Dental claims"}, {"VISION", ""}};
  };
  g.grid.SetDesign(columns, "Date", false, "");
  ui::ScriptedAnswerer answers;
  const int a = g.RowOf("A.997");
  EXPECT_FALSE(g.grid.SetCellValue(a, "FileGroup", "MEDICAL"));
  EXPECT_EQ(answers.Texts(), (Names{"\"MEDICAL\" is not one of the values offered for FileGroup."}));
  EXPECT_TRUE(g.grid.SetCellValue(a, "FileGroup", "VISION"));
  EXPECT_EQ(g.cat.Stored("A.997", "FileGroup"), "VISION");

  // The view's editor: a list of the texts that writes the value picked.
  QAbstractItemModel* model = g.grid.View()->model();
  const QModelIndex cell = model->index(g.RowOf("C.TA1"), 6);
  QAbstractItemDelegate* delegate = g.grid.View()->itemDelegate();
  std::unique_ptr<QWidget> editor(delegate->createEditor(g.grid.View()->viewport(), QStyleOptionViewItem(), cell));
  auto* box = qobject_cast<QComboBox*>(editor.get());
  ASSERT_NE(box, nullptr);
  delegate->setEditorData(box, cell);
  // "G1" is no longer offered: it stays unless another value is picked.
  Names texts;
  for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
  EXPECT_EQ(texts, (Names{"G1", "(none)", "Dental claims", "VISION"}));
  EXPECT_EQ(box->currentText().toStdString(), "G1");
  box->setCurrentIndex(2);
  delegate->setModelData(box, model, cell);
  EXPECT_EQ(g.cat.Stored("C.TA1", "FileGroup"), "DENTAL");
  EXPECT_EQ(answers.Texts().size(), 1u);
}

TEST(LayoutGridGroups, aColumnThatIsNoDateGroupsByItsValueWithoutRegardToCase) {
  Grid g;
  g.cat.conn.Execute("Update ediFiles Set FileGroup = 'g1' Where FileName = 'E.RSP'");
  g.cat.table.Refresh();
  g.grid.SetGroupByDay("FileGroup");
  g.grid.Reload();
  EXPECT_EQ(g.grid.GroupTitles(), (Names{"FileGroup: (none) (5)", "FileGroup: g1 (2)"}));
  EXPECT_EQ(g.Files(), (Names{"G.277", "B.837", "A.997", "D.IBR", "F.999", "E.RSP", "C.TA1"}));
}

// ---- Layout ----

TEST(LayoutGridLayout, aStoredLayoutComesBackInANewGrid) {
  ScopedRegistry reg;
  const std::string key = "Software\\Quorvane\\frmPostTransmit\\";
  std::string stored;
  {
    Grid g("Date");
    QHeaderView* header = g.grid.View()->horizontalHeader();
    header->moveSection(header->visualIndex(3), 0);  // FileName first
    header->resizeSection(3, 333);
    g.grid.SetColumnVisible("Processed", false);
    g.grid.SetSort("EXT", true);
    g.grid.SetGroupByDay("");
    stored = g.grid.LayoutText();
    g.grid.StoreLayout(key, "GridSettings");
  }
  EXPECT_EQ(os::Registry().ReadString(key, "GridSettings"), stored);
  EXPECT_EQ(stored,
            "v1;columns=FileName:333:1,Date:120:1,Printed:50:1,Processed:60:0,Type:40:1,EXT:50:1,FileGroup:80:1;"
            "sort=EXT:desc;group=");

  Grid g("Date");
  g.grid.RestoreLayout(key, "GridSettings");
  EXPECT_EQ(g.grid.LayoutText(), stored);
  QHeaderView* header = g.grid.View()->horizontalHeader();
  EXPECT_EQ(header->logicalIndex(0), 3);
  EXPECT_EQ(header->sectionSize(3), 333);
  EXPECT_TRUE(header->isSectionHidden(2));
  EXPECT_EQ(g.grid.GroupByDayField(), "");
  EXPECT_EQ(g.Files().front(), "C.TA1");  // EXT descending
}

TEST(LayoutGridLayout, unknownFieldsAreSkippedAndNewDesignColumnsAppended) {
  ScopedRegistry reg;
  os::Registry().WriteString("K", "V", "v1;columns=Payer:90:1,EXT:33:0,fileName:150:1;sort=Payer:desc;group=Date");
  Grid g;
  g.grid.RestoreLayout("K", "V");
  EXPECT_EQ(g.grid.LayoutText(),
            "v1;columns=EXT:33:0,FileName:150:1,Date:120:1,Printed:50:1,Processed:60:1,Type:40:1,FileGroup:80:1;"
            "sort=Date:asc;group=Date");
  EXPECT_EQ(g.grid.View()->model()->rowCount(), 12);  // grouped
}

TEST(LayoutGridLayout, aTextNotUnderstoodChangesNothingAndRestoresTheDesign) {
  const std::string texts[] = {
      "",
      "garbage",
      "v2;columns=EXT:33:1;sort=:asc;group=",                 // another version
      "v1;columns=EXT:wide:1;sort=:asc;group=",               // a width that is no number
      "v1;columns=EXT:33:2;sort=:asc;group=",                 // visibility neither 0 nor 1
      "v1;columns=EXT:-5:1;sort=:asc;group=",
      "v1;columns=EXT:33;sort=:asc;group=",                   // a part missing
      "v1;columns=EXT:33:1;sort=EXT:up;group=",
      "v1;columns=EXT:33:1;sort=EXT:asc",                     // no group
      "v1;columns=EXT%4:33:1;sort=EXT:asc;group=",            // a broken escape
      "v1;columns=EXT:99999999999999:1;sort=EXT:asc;group=",  // beyond any width
  };
  for (const std::string& text : texts) {
    Grid g("Date");
    g.grid.SetSort("FileName", true);
    const std::string before = g.grid.LayoutText();
    EXPECT_FALSE(g.grid.ApplyLayout(text)) << text;
    EXPECT_EQ(g.grid.LayoutText(), before) << text;

    ScopedRegistry reg;
    os::Registry().WriteString("K", "V", text);
    g.grid.RestoreLayout("K", "V");
    EXPECT_EQ(g.grid.LayoutText(),
              "v1;columns=Date:120:1,Printed:50:1,Processed:60:1,FileName:200:1,Type:40:1,EXT:50:1,FileGroup:80:1;"
              "sort=Date:asc;group=Date")
        << text;
  }
}

TEST(LayoutGridHeldEdits, aListOfSeveralColumnsShowsThemUnderTheirCaptionsAndWritesTheValuePicked) {
  Grid g;
  std::vector<ui::GridColumn> columns = InboxColumns();
  columns[6].choices = [] {
    return std::vector<ui::GridChoice>{{"DENTAL", "", {"DENTAL", "Dental claims", "AUSTIN"}},
                                       {"VISION", "", {"VISION", "Vision claims", "BOSTON"}}};
  };
  columns[6].choiceColumns = {"Code", "Name", "City"};
  g.grid.SetDesign(columns, "Date", false, "");
  QAbstractItemModel* model = g.grid.View()->model();
  const QModelIndex cell = model->index(g.RowOf("C.TA1"), 6);
  QAbstractItemDelegate* delegate = g.grid.View()->itemDelegate();
  std::unique_ptr<QWidget> editor(
      delegate->createEditor(g.grid.View()->viewport(), QStyleOptionViewItem(), cell));
  auto* box = qobject_cast<QComboBox*>(editor.get());
  ASSERT_NE(box, nullptr);
  QAbstractItemModel* list = box->model();
  ASSERT_EQ(list->columnCount(), 3);
  Names captions, rows;
  for (int c = 0; c < 3; ++c)
    captions.push_back(list->headerData(c, Qt::Horizontal).toString().toStdString());
  EXPECT_EQ(captions, (Names{"Code", "Name", "City"}));
  for (int r = 0; r < list->rowCount(); ++r) {
    std::string row;
    for (int c = 0; c < 3; ++c) row += (c ? "|" : "") + list->index(r, c).data().toString().toStdString();
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (Names{"DENTAL|Dental claims|AUSTIN", "VISION|Vision claims|BOSTON"}));
  EXPECT_NE(qobject_cast<QTableView*>(box->view()), nullptr);

  // A stored value the list does not offer stays unless another is picked.
  delegate->setEditorData(box, cell);
  EXPECT_EQ(box->currentText().toStdString(), "G1");
  delegate->setModelData(box, model, cell);
  EXPECT_EQ(g.cat.Stored("C.TA1", "FileGroup"), "G1");
  box->setCurrentIndex(box->findData("VISION"));
  delegate->setModelData(box, model, cell);
  EXPECT_EQ(g.cat.Stored("C.TA1", "FileGroup"), "VISION");
}

// ---- Columns ----

TEST(LayoutGridColumns, moneyShowsItsCentsAndOtherNumbersShowAsStored) {
  fixtures::TempDir dir;
  db::Connection conn(dir.file("amounts.add"));
  conn.AllowCreate = true;
  conn.Execute(
      "Create Table T( N Integer, Amount Money, Rate Double );"
      "Insert Into T Values(1, 241.6, 2.5); Insert Into T Values(2, -5, 0.25);"
      "Insert Into T Values(3, 0, 1); Insert Into T Values(4, 1.2345, 0);"
      "Insert Into T Values(5, NULL, NULL); Insert Into T Values(6, 1000, 3)");
  db::Table t(&conn, "T");
  t.IndexName = "N";
  t.Open();
  ui::LayoutGrid grid;
  grid.SetDesign({{"N", "N"}, {"Amount", "Amount", 80, true, true}, {"Rate", "Rate"}}, "", false, "");
  grid.SetTable(&t);
  grid.Reload();
  Names amounts, rates;
  for (int row = 0; row < grid.RowCount(); ++row) {
    amounts.push_back(grid.Text(row, "Amount"));
    rates.push_back(grid.Text(row, "Rate"));
  }
  // A fraction of a cent is not hidden.
  EXPECT_EQ(amounts, (Names{"241.60", "-5.00", "0.00", "1.2345", "", "1000.00"}));
  EXPECT_EQ(rates, (Names{"2.5", "0.25", "1", "0", "", "3"}));
  EXPECT_EQ(grid.View()->model()->index(0, 1).data().toString().toStdString(), "241.60");
  // An amount written in place shows its cents too.
  ASSERT_TRUE(grid.SetCellValue(2, "Amount", "7.5"));
  EXPECT_EQ(grid.Text(2, "Amount"), "7.50");

  // Amounts still order and filter by value.
  grid.SetSort("Amount", true);
  EXPECT_EQ(grid.Text(0, "Amount"), "1000.00");
  grid.SetFilter({{{"Amount", ui::FilterOp::Equal, "241.6"}}, ""});
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Text(0, "N"), "1");
}

// A whole-number column may hold other values too (a fraction, a text, NULL, a number beyond
// what an amount holds): each orders and filters by its value, the values that are no number
// first, and shows as stored.
TEST(LayoutGridColumns, aNumberColumnOrdersAndFiltersWholeNumbersAndOtherValuesByValue) {
  fixtures::TempDir dir;
  db::Connection conn(dir.file("numbers.add"));
  conn.AllowCreate = true;
  conn.Execute(
      "Create Table T( Name Char(10), N Integer );"
      "Insert Into T Values('ten', 10); Insert Into T Values('none', NULL); Insert Into T Values('nine', 9);"
      "Insert Into T Values('huge', 99999999999999999); Insert Into T Values('neg', -3);"
      "Insert Into T Values('half', 7.5); Insert Into T Values('text', 'abc'); Insert Into T Values('zero', 0);"
      "Insert Into T Values('big', 5000000000000)");
  db::Table t(&conn, "T");
  t.Open();
  ui::LayoutGrid grid;
  grid.SetDesign({{"Name", "Name"}, {"N", "N"}}, "N", false, "");
  grid.SetTable(&t);
  grid.Reload();
  auto column = [&](const std::string& field) {
    Names out;
    for (int row = 0; row < grid.RowCount(); ++row) out.push_back(grid.Text(row, field));
    return out;
  };
  // 99999999999999999 is beyond an amount's range: it orders as a text, with the values that
  // are no number.
  EXPECT_EQ(column("Name"), (Names{"none", "huge", "text", "neg", "zero", "half", "nine", "ten", "big"}));
  EXPECT_EQ(column("N"), (Names{"", "99999999999999999", "abc", "-3", "0", "7.5", "9", "10", "5000000000000"}));
  struct Case {
    ui::FilterOp op;
    std::string value;
    Names names;
  };
  const Case cases[] = {
      {ui::FilterOp::Equal, "10", {"ten"}},
      {ui::FilterOp::Equal, "10.00", {"ten"}},
      {ui::FilterOp::Equal, "5000000000000", {"big"}},
      {ui::FilterOp::Greater, "7", {"half", "nine", "ten", "big"}},
      {ui::FilterOp::Less, "0", {"none", "huge", "text", "neg"}},
      {ui::FilterOp::Begins, "9", {"huge", "nine"}},
  };
  for (const Case& c : cases) {
    grid.SetFilter({{{"N", c.op, c.value}}, ""});
    EXPECT_EQ(column("Name"), c.names) << ui::FilterOpText(c.op) << " " << c.value;
  }
}

TEST(LayoutGridColumns, aColumnMarkedForItsWholeCaptionIsAtLeastAsWideAsItAndCaptionsKeepTheirBeginning) {
  Grid g;
  const std::string caption = "PaymentAmountOfTheCheck";
  std::vector<ui::GridColumn> columns = InboxColumns();
  columns[3].caption = caption;  // FileName, 200 wide
  columns[3].width = 40;
  columns[3].wholeCaption = true;
  columns[4].wholeCaption = true;  // Type, 40 wide: wide enough already
  columns[5].caption = caption;    // EXT, not marked: as designed
  g.grid.SetDesign(columns, "Date", false, "");
  QHeaderView* header = g.grid.View()->horizontalHeader();
  EXPECT_GT(header->sectionSize(3), header->fontMetrics().horizontalAdvance(QString::fromStdString(caption)));
  EXPECT_EQ(header->sectionSize(5), 50);
  EXPECT_GE(header->sectionSize(4), 40);
  EXPECT_LT(header->sectionSize(4), header->sectionSize(3));
  // The widened width is the design's: a reset comes back to it.
  const int designed = header->sectionSize(3);
  header->resizeSection(3, 30);
  g.grid.ResetLayout();
  EXPECT_EQ(header->sectionSize(3), designed);
  EXPECT_TRUE(header->defaultAlignment() & Qt::AlignLeft);
}

TEST(LayoutGridLayout, fieldNamesWithSeparatorsSurviveTheRoundTrip) {
  fixtures::TempDir dir;
  db::Connection conn(dir.file("odd.add"));
  conn.AllowCreate = true;
  conn.Execute("Create Table T( \"A;B:C\" Char(5), \"X%,Y=\" Integer ); Insert Into T Values('q', 1)");
  db::Table t(&conn, "T");
  t.Open();
  ui::LayoutGrid grid;
  grid.SetDesign({{"A;B:C", "A"}, {"X%,Y=", "X"}}, "", false, "");
  grid.SetTable(&t);
  grid.Reload();
  grid.SetSort("X%,Y=", true);
  grid.View()->horizontalHeader()->resizeSection(0, 77);
  const std::string text = grid.LayoutText();
  grid.ResetLayout();
  ASSERT_TRUE(grid.ApplyLayout(text));
  EXPECT_EQ(grid.LayoutText(), text);
  EXPECT_EQ(grid.SortField(), "X%,Y=");
}

TEST(LayoutGridLayout, resetGoesBackToTheDesignAndAFailedStoreIsIgnored) {
  Grid g("Date");
  const std::string design = g.grid.LayoutText();
  g.grid.SetSort("Type", true);
  g.grid.SetGroupByDay("");
  g.grid.SetColumnVisible("EXT", false);
  g.grid.ResetLayout();
  EXPECT_EQ(g.grid.LayoutText(), design);
  EXPECT_FALSE(g.grid.View()->horizontalHeader()->isSectionHidden(5));
  EXPECT_EQ(g.grid.View()->model()->rowCount(), 12);

  fixtures::TempDir dir;
  std::filesystem::create_directory(dir.file("registry.ini"));  // a folder where the file should be
  ScopedEnv env("QUORVANE_REGISTRY", dir.file("registry.ini"));
  EXPECT_NO_THROW(g.grid.StoreLayout("K", "V"));
  g.grid.SetSort("Type", true);
  g.grid.RestoreLayout("K", "V");  // nothing could be read: the design
  EXPECT_EQ(g.grid.LayoutText(), design);
}

// ---- Focus and the table's cursor ----

TEST(LayoutGridFocus, theTablesCursorFollowsTheFocusedRow) {
  Grid g("Date");
  g.grid.SetSort("EXT", false);
  for (int row = 0; row < g.grid.RowCount(); ++row) {
    g.grid.FocusRow(row);
    EXPECT_EQ(g.TableFile(), g.grid.Text(row, "FileName")) << row;
    EXPECT_EQ(g.cat.table.FieldByName("EXT").AsString(), g.grid.Text(row, "EXT")) << row;
  }
  g.grid.FocusFirst();
  std::vector<std::string> walked{g.TableFile()};
  while (g.grid.FocusNext()) walked.push_back(g.TableFile());
  EXPECT_EQ(walked, g.Files());
  EXPECT_FALSE(g.grid.FocusNext());
  while (g.grid.FocusPrior()) {
  }
  EXPECT_TRUE(g.grid.IsFirstRow());
  EXPECT_EQ(g.TableFile(), g.Files().front());
}

TEST(LayoutGridFocus, reloadFocusesTheTablesCurrentRecord) {
  Grid g;
  Signals seen(g.grid);
  ASSERT_TRUE(g.cat.table.FindKey({db::Value("D.IBR")}));
  g.cat.table.Refresh();
  g.grid.Reload();
  EXPECT_EQ(g.Focused(), "D.IBR");
  EXPECT_EQ(g.TableFile(), "D.IBR");
  EXPECT_EQ(seen.focused, std::vector<int>{g.RowOf("D.IBR")});  // once per reload

  // A row added by another workstation shows after the table's refresh; the focus stays.
  g.cat.conn.Execute("Insert Into ediFiles Values('AA.835', '835', 5, '2026-12-20 00:00:00', '', False, True)");
  g.cat.table.Refresh();
  g.grid.Reload();
  EXPECT_EQ(g.grid.RowCount(), 8);
  EXPECT_EQ(g.Focused(), "D.IBR");
  g.grid.FocusLast();
  EXPECT_EQ(g.TableFile(), "AA.835");

  // The table moved by its owner: SyncToTable follows it.
  ASSERT_TRUE(g.cat.table.FindKey({db::Value("B.837")}));
  g.grid.SyncToTable();
  EXPECT_EQ(g.Focused(), "B.837");

  // Hidden by the filter: the first row, and the table goes there.
  g.grid.SetFilter({{Cond("Type", ui::FilterOp::Equal, "10")}, ""});
  ASSERT_TRUE(g.cat.table.FindKey({db::Value("B.837")}));
  g.grid.Reload();
  EXPECT_EQ(g.Focused(), "G.277");
  EXPECT_EQ(g.TableFile(), "G.277");
}

TEST(LayoutGridFocus, aClosedTableShowsNoRows) {
  Grid g;
  Signals seen(g.grid);
  g.cat.table.Close();
  g.grid.Reload();
  EXPECT_EQ(g.grid.RowCount(), 0);
  EXPECT_EQ(g.grid.View()->model()->rowCount(), 0);
  EXPECT_EQ(g.grid.FocusedRow(), -1);
  EXPECT_EQ(seen.focused, std::vector<int>{-1});
  EXPECT_FALSE(g.grid.FocusNext());
  EXPECT_FALSE(g.grid.IsFirstRow());
  EXPECT_EQ(g.grid.Text(0, "FileName"), "");
  EXPECT_THROW(g.grid.Text(0, "Payer"), db::DbError);

  g.cat.table.Open();
  g.grid.Reload();
  EXPECT_EQ(g.grid.RowCount(), 7);
}

TEST(LayoutGridFocus, aDesignFieldTheTableLacksIsAnError) {
  Catalogue cat;
  ui::LayoutGrid grid;
  grid.SetDesign({{"FileName", "FileName"}, {"Payer", "Payer"}}, "FileName", false, "");
  grid.SetTable(&cat.table);
  EXPECT_THROW(grid.Reload(), db::DbError);
  EXPECT_EQ(grid.RowCount(), 0);
}

// ---- An open cell editor and the window's commands ----

namespace {

// The grid in a window with a tool bar, as the windows that hold one have it; the command reads
// the focused record's FileGroup from the table, as a window's command does.
struct GridWindow {
  Grid g;
  QWidget window;
  QToolBar* bar = new QToolBar(&window);
  QAction* command = bar->addAction("Command");
  std::vector<std::string> read;  // what the command read, each time it ran
  QPersistentModelIndex cell;     // the cell being edited

  explicit GridWindow(bool hold) {
    g.grid.setParent(&window);
    g.grid.SetHoldRowEdits(hold);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(bar);
    layout->addWidget(&g.grid);
    QObject::connect(command, &QAction::triggered, &window,
                     [this] { read.push_back(g.cat.table.FieldByName("FileGroup").AsString()); });
    window.resize(700, 400);
    window.show();
  }
  ~GridWindow() { g.grid.setParent(nullptr); }

  // Opens the editor of the row's FileGroup cell and types the text into it, leaving it open.
  void Type(int row, const std::string& text) {
    g.grid.FocusRow(row);
    cell = g.grid.View()->model()->index(g.grid.ViewRowOf(row), 6);
    g.grid.View()->setCurrentIndex(cell);
    g.grid.View()->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(g.grid.View()->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromStdString(text));
  }
  bool Editing() const { return g.grid.View()->indexWidget(cell) != nullptr; }
  // The clerk clicks the tool bar button, which takes no focus from the editor.
  void ClickCommand() { Click(bar->widgetForAction(command), QPoint(5, 5)); }
};

}  // namespace

TEST(LayoutGridOpenEditor, aCommandFindsTheValueOfTheCellBeingEditedWritten) {
  struct Case {
    const char* what;
    bool hold;
    std::function<void(GridWindow&)> command;
    bool stored;  // the value is in the database afterwards (a held edit waits in the table)
  };
  const Case cases[] = {
      {"a tool bar button clicked, written at once", false, [](GridWindow& w) { w.ClickCommand(); }, true},
      {"a tool bar button clicked, the row's edits held", true, [](GridWindow& w) { w.ClickCommand(); },
       false},
      {"the row's edits posted", true, [](GridWindow& w) { EXPECT_TRUE(w.g.grid.PostEdit()); }, true},
      {"asked whether an edit is pending", true, [](GridWindow& w) { EXPECT_TRUE(w.g.grid.EditPending()); },
       false},
      {"the rows read again", true, [](GridWindow& w) { w.g.grid.Reload(); }, true},
      {"a filter set", false,
       [](GridWindow& w) {
         w.g.grid.SetFilter({{Cond("FileGroup", ui::FilterOp::Equal, "G7")}, ""});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GridWindow w(c.hold);
    const int row = w.g.RowOf("C.TA1");
    w.Type(row, "G7");
    ASSERT_TRUE(w.Editing());
    ui::ScriptedAnswerer answers;
    c.command(w);
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(w.g.cat.table.FieldByName("FileGroup").AsString(), "G7");
    EXPECT_EQ(w.g.cat.Stored("C.TA1", "FileGroup"), c.stored ? "G7" : "G1");
    EXPECT_TRUE(answers.Texts().empty());
  }
  // The command the button runs reads the value the clerk typed.
  GridWindow w(true);
  w.Type(w.g.RowOf("C.TA1"), "G7");
  w.ClickCommand();
  EXPECT_EQ(w.read, Names{"G7"});
}

TEST(LayoutGridOpenEditor, cancellingDropsTheValueOfTheCellBeingEdited) {
  GridWindow w(true);
  w.Type(w.g.RowOf("C.TA1"), "G7");
  w.g.grid.CancelEdit();
  EXPECT_FALSE(w.Editing());
  EXPECT_FALSE(w.g.grid.EditPending());
  EXPECT_EQ(w.g.grid.Text(w.g.RowOf("C.TA1"), "FileGroup"), "G1");
  EXPECT_EQ(w.g.cat.Stored("C.TA1", "FileGroup"), "G1");
}

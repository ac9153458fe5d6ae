#pragma once
// The grid with a stored layout: a filter bar above a QTableView over the rows of a table, with
// a sort field, grouping (a date column by whole days, any other column by its value), filters
// of conditions joined by "or", in-place edits of the columns marked editable (typed, ticked or
// picked from the column's list), and a layout (column order, widths, visibility, sort,
// grouping) kept in the registry.
//
// An in-place edit is written at once, or, when the grid holds row edits, kept in the table's
// edit buffer (the record locked for this connection) until the focus leaves the row or the
// owner posts or cancels it. A cell editor still open when a command starts (a tool bar button
// or menu item clicked, a shortcut pressed, the grid's edits posted, asked for or its rows read
// again) writes its value first, as leaving the cell would: tool bar buttons take no focus, so
// the editor would otherwise stay open, its value shown but not in the table.
//
// The grid reads the table's rows when Reload() is called, not on every paint: the table's
// cursor belongs to the window that owns the table. The grid's focused row and the table's
// current record follow each other, so that FieldByName on the table reads the focused row.
// "Rows" below are data rows in the grid's order; the day headers of the view are no rows.
#include <QAbstractTableModel>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/db/Table.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/GridRows.h"

namespace ui {

class LayoutGridModel;
class LayoutGridView;

class LayoutGrid : public QWidget {
  Q_OBJECT

 public:
  explicit LayoutGrid(QWidget* parent = nullptr);
  ~LayoutGrid() override;

  // The design layout: columns in order, the sort field (ascending unless descending), the field
  // grouped by whole days ("" for no grouping); a column marked wholeCaption is at least as
  // wide as its caption. ResetLayout() goes back to it. The rows are read again (Reload) when a table is set.
  void SetDesign(std::vector<GridColumn> columns, std::string sortField, bool descending, std::string groupByDayField);
  // The rows shown and where in-place edits are written. Shows no rows until Reload().
  void SetTable(db::Table* table);
  db::Table* Table() const { return table_; }
  // Reads the table's rows again (call after the table was opened, closed or refreshed). A closed
  // table shows no rows. The focus goes to the row of the table's current record, or to the first
  // row when the filter hides that record. Throws db::DbError when a design field is missing.
  void Reload();

  int RowCount() const { return rows_.RowCount(); }
  int FocusedRow() const { return focused_; }  // -1 when none
  void FocusRow(int row);                      // also moves the table's cursor to that record
  bool FocusFirst();                           // false when there are no rows
  bool FocusLast();
  bool FocusNext();   // false (nothing moves) at the end
  bool FocusPrior();  // false (nothing moves) at the start
  bool IsFirstRow() const;
  bool IsLastRow() const;
  // The field's text as the grid shows it (a check box column: "True"/"False"); "" for a row out
  // of range. db::DbError for a field that is not a column of the grid.
  std::string Text(int row, const std::string& field) const;
  // Focuses the row showing the table's current record (nothing moves when none shows it).
  void SyncToTable();

  // The filter; the focus stays on its record while it is still shown, else the first row.
  void SetFilter(const GridFilter& filter);
  const GridFilter& Filter() const { return filter_; }
  void ClearFilter();
  // The text of the filter bar: the filter's display text, or its conditions
  // "(Type = 10) or (EXT = TA1)" with the columns' captions; "" without a filter.
  std::string FilterBarText() const;
  void SetFilterBoxShown(bool always);  // the filter bar: shown always, or never
  bool FilterBoxShown() const { return filterBoxShown_; }
  // The filter dialog (a ui::Form shown modally) editing the conditions; OK replaces the filter,
  // whose display text becomes empty so that the bar shows the conditions.
  void EditFilter();

  // Sorting and grouping (part of the layout). A field that is not a column is ignored.
  void SetSort(const std::string& field, bool descending);
  const std::string& SortField() const { return layout_.sortField; }
  bool SortDescending() const { return layout_.descending; }
  // Groups the rows by the field: a date or timestamp field by whole days, any other by its
  // value. "" turns grouping off.
  void SetGroupByDay(const std::string& field);
  const std::string& GroupByDayField() const { return layout_.groupByDayField; }
  void SetColumnVisible(const std::string& field, bool visible);
  // The group headers in view order ("Date: 12/13/2026 (2)", "Group: CO (3)"); none without
  // grouping.
  std::vector<std::string> GroupTitles() const;
  // The view's row of a data row (the view counts the day headers too), and back (-1: a header).
  int ViewRowOf(int row) const;
  int RowAtView(int viewRow) const;

  // An in-place edit, the same path the view's editor takes: writes the value into the table's
  // row (Edit/Post), then shows it. Only columns marked editable, and of a column with a list
  // only the values it offers; a failure is shown as a message (ui::ShowMessage) and the cell
  // keeps the stored value. When the grid holds row edits the row is focused (posting another
  // row's pending edit first) and the value waits in the edit buffer.
  bool SetCellValue(int row, const std::string& field, const std::string& value);

  // Row edits held (true) or written cell by cell (false, the default).
  void SetHoldRowEdits(bool hold) { holdRowEdits_ = hold; }
  // A held edit waits in the table's edit buffer (after an open cell editor's value is written).
  bool EditPending();
  // Writes a held edit (nothing to do: true). A failure is shown as a message and the edit stays
  // pending (false). When the table's records changed meanwhile (another workstation) the grid
  // reads them again. Moving the focus to another row posts the same way and, when that fails,
  // the focus stays on the edited row.
  bool PostEdit();
  // Drops a held edit, and the value of an open cell editor; the row shows the stored values again.
  void CancelEdit();
  // Writes the value of an open cell editor, as leaving the cell does, and closes the editor.
  void CommitEditor();

  // Layout: column order, widths, visibility, sort field and direction, grouping.
  std::string LayoutText() const;
  bool ApplyLayout(const std::string& text);  // false: text not understood, nothing changed
  // One string value viewName under registryKey in the registry stand-in; failures ignored.
  void StoreLayout(const std::string& registryKey, const std::string& viewName) const;
  // Nothing stored, or a text not understood: the design layout.
  void RestoreLayout(const std::string& registryKey, const std::string& viewName);
  void ResetLayout();

  QTableView* View() const;

 signals:
  void FocusedRowChanged(int row);  // also after Reload/filter/sort changes (-1: no rows)
  void FilterDialogOpening();       // emitted when EditFilter starts (the window focuses a row then)
  void CellEdited(int row, QString field);

 protected:
  // While a cell editor is open: a press or shortcut elsewhere in the window writes its value.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class LayoutGridModel;
  friend class LayoutGridView;
  friend class LayoutGridDelegate;

  int ColumnOf(const std::string& field) const;  // design index, -1 when none
  // The width that shows the column's whole caption beside the sort mark.
  int CaptionWidth(const GridColumn& column) const;
  bool IsHeaderRow(int viewRow) const { return viewRow >= 0 && viewRow < static_cast<int>(viewToRow_.size()) && viewToRow_[viewRow] < 0; }
  // Filters, sorts and groups the rows again, keeping the focus on its record while it shows
  // (else on the first row), and reports the focused row once.
  void Rearrange();
  void Rearrange(int focusRecord);
  void ShowSortIndicator();
  std::string GroupTitle(int group) const;
  // Focuses the row (moving the table's cursor) and shows it; emits when emitAlways or it changed.
  void Focus(int row, bool emitAlways);
  void ShowFocus();
  void ApplyLayoutState(const GridLayoutState& layout);
  void UpdateFilterBar();
  void HeaderClicked(int logical);
  bool WriteCell(int row, const std::string& field, const std::string& value, bool fromView);
  // The held-edit path of WriteCell.
  bool HoldCell(int row, int column, const std::string& value);
  // Shows the table's current record in the grid's record `record` again.
  void ShowRecord(int record);
  // Ends an open cell editor's editing, writing its value first (commit) or dropping it.
  void EndEditing(bool commit);

  std::vector<GridColumn> design_;
  GridLayoutState designLayout_;
  GridLayoutState layout_;  // the layout as it is now
  db::Table* table_ = nullptr;
  GridRows rows_;
  GridFilter filter_;
  int focused_ = -1;
  std::vector<int> viewToRow_;  // with day headers: view rows -> rows (-1 - group for a header)
  std::vector<int> rowToView_;
  bool filterBoxShown_ = false;
  bool following_ = false;  // the grid moves the view's current index itself
  bool applying_ = false;   // the grid sets the header's sections itself
  bool holdRowEdits_ = false;
  int editRecord_ = -1;             // the record of a held edit
  QPointer<QWidget> editor_;        // the cell editor open in the view
  bool committing_ = false;         // an open editor's value is being written
  std::vector<bool> editColumns_;   // the columns a held edit changed

  LayoutGridModel* model_ = nullptr;
  LayoutGridView* view_ = nullptr;
  QWidget* filterBar_ = nullptr;
  QLabel* lblFilter_ = nullptr;
  QToolButton* btnFilterEdit_ = nullptr;
  QToolButton* btnFilterClear_ = nullptr;
};

}  // namespace ui

/*
 * Shows a table's records in a Qt view and writes cell edits back. Three numberings meet here: a
 * record is the table's record number minus one, a row is a place in the GridRows arrangement, and
 * a view row also counts group headers. Reload reads the values, Rearrange filters, sorts and
 * groups them and rebuilds the maps between rows and view rows, and both end in Focus, which takes
 * the table along. Edits pass from the delegate through setData to WriteCell, which posts at once
 * or, when row edits are held, leaves the edit open for PostEdit or CancelEdit.
 */
#include "platform/ui/LayoutGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "platform/db/Errors.h"
#include "platform/os/Registry.h"
#include "platform/ui/FilterDialog.h"
#include "platform/ui/Messages.h"

namespace ui {

// The rows of the grid as the view shows them: day headers spanning the row, then data rows.
class LayoutGridModel : public QAbstractTableModel {
 public:
  explicit LayoutGridModel(LayoutGrid* grid) : QAbstractTableModel(grid), g_(grid) {}

  // Changes to the number of rows or columns belong inside this call. The view drops its indexes
  // at the reset, including the current one and an open editor.
  void Reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
  }
  void RowChanged(int viewRow) {
    // A view row of -1 stands for a record that is not shown, so callers can pass the result of
    // ViewRowOf without testing it.
    if (viewRow >= 0 && columnCount() > 0) emit dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1));
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid()) return 0;
    // An empty viewToRow_ means that there are no group headers, and view rows and rows are the
    // same numbers.
    return g_->viewToRow_.empty() ? g_->rows_.RowCount() : static_cast<int>(g_->viewToRow_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(g_->design_.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.column() >= columnCount()) return {};
    const int row = g_->RowAtView(index.row());
    // The index is valid, so a negative row can only mean a group header.
    if (row < 0) return HeaderData(index.row(), role);
    const GridColumn& column = g_->design_[index.column()];
    const int record = g_->rows_.RecordOf(row);
    if (column.checkBox) {
      if (role == Qt::CheckStateRole) return g_->rows_.IsTrue(record, index.column()) ? Qt::Checked : Qt::Unchecked;
      // A check box column shows no text, so other roles get nothing.
      return {};
    }
    // The two roles may differ: the cell displays what shows makes of the value, while an editor
    // is given the stored value itself.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      const std::string_view text = g_->rows_.Text(record, index.column());
      if (role == Qt::DisplayRole && column.shows) return QString::fromStdString(column.shows(std::string(text)));
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (role == Qt::TextAlignmentRole && g_->rows_.KindOf(index.column()) == GridRows::Kind::Number)
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
      return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& c = g_->design_[section];
    return QString::fromStdString(c.caption.empty() ? c.field : c.caption);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    // A header can be clicked but not selected or edited. The return also keeps setData away from
    // it, because that tests these flags first.
    if (g_->IsHeaderRow(index.row())) return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& c = g_->design_[index.column()];
    if (c.editable) f |= c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable))) return false;
    const int row = g_->RowAtView(index.row());
    const GridColumn& c = g_->design_[index.column()];
    if (c.checkBox && role == Qt::CheckStateRole) {
      const bool on = value.toInt() == Qt::Checked;
      return g_->WriteCell(row, c.field, on ? "True" : "False", true);
    }
    // The last argument says that the view's editor is the caller, which makes WriteCell put off
    // any rearranging.
    if (!c.checkBox && role == Qt::EditRole) return g_->WriteCell(row, c.field, value.toString().toStdString(), true);
    return false;
  }

 private:
  QVariant HeaderData(int viewRow, int role) const {
    // Group g is kept in the map as -1 - g, so a stored -3 gives -1 + 3 = 2. Row numbers are never
    // negative, which keeps the two apart.
    const int group = -1 - g_->viewToRow_[viewRow];
    if (role == Qt::DisplayRole) return QString::fromStdString(g_->GroupTitle(group));
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    if (role == Qt::BackgroundRole) return QGuiApplication::palette().brush(QPalette::Button);
    return {};
  }

  LayoutGrid* g_;
};

// The table view: the keyboard passes over the day headers to the data rows beside them.
class LayoutGridView : public QTableView {
 public:
  LayoutGridView(LayoutGrid* grid) : QTableView(grid), g_(grid) {}

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    const QModelIndex to = QTableView::moveCursor(action, modifiers);
    if (!to.isValid() || !g_->IsHeaderRow(to.row())) return to;
    // Movements other than these skip a header downwards.
    const bool up = action == MoveUp || action == MovePageUp || action == MovePrevious;
    const int rows = model()->rowCount();
    auto dataRow = [&](int step) {
      for (int r = to.row() + step; r >= 0 && r < rows; r += step) {
        if (!g_->IsHeaderRow(r)) return r;
      }
      return -1;
    };
    int row = dataRow(up ? -1 : 1);
    // Going up from the first data row lands on the header at view row 0 with nothing above it, so
    // the search turns round and returns to that first row.
    if (row < 0) row = dataRow(up ? 1 : -1);
    return row < 0 ? currentIndex() : model()->index(row, to.column());
  }

 public:
  // Ends the open editor's editing: its value written first (commit), or dropped. Nothing when
  // no editor is open in the view.
  void EndEditing(QWidget* editor, bool commit) {
    // closeEditor and commitData are meant for an editor in use, and the grid may call this after
    // the view has finished editing by itself.
    if (state() != EditingState) return;
    if (commit) commitData(editor);
    closeEditor(editor, commit ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
  }

 private:
  LayoutGrid* g_;
};

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string_view RTrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool Offers(const GridColumn& column, const std::string& value) {
  // The list is asked for again at each check, so a value is judged by what is offered now.
  // Trailing blanks do not count: "A  " matches "A".
  for (const GridChoice& choice : column.choices())
    if (RTrim(choice.value) == RTrim(value)) return true;
  return false;
}

}  // namespace

// The editor of a column with a list: a drop-down of the values it offers, showing each
// value's text and writing the value.
class LayoutGridDelegate : public QStyledItemDelegate {
 public:
  explicit LayoutGridDelegate(LayoutGrid* grid) : QStyledItemDelegate(grid), g_(grid) {}

  // The grid watches the window's presses and shortcuts while an editor is open.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = NewEditor(parent, option, index);
    // Remembered so that the grid can commit this editor by itself before it moves, posts or
    // rearranges.
    g_->editor_ = editor;
    qApp->installEventFilter(g_);
    return editor;
  }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    // Clears the pointer before the editor goes, so that neither the event filter nor EndEditing
    // reaches a deleted widget.
    if (g_->editor_ == editor) {
      g_->editor_ = nullptr;
      qApp->removeEventFilter(g_);
    }
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  QWidget* NewEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GridColumn& c = g_->design_[index.column()];
    // Without a list the standard editor is used. setEditorData and setModelData recognise it by
    // the failed cast to QComboBox.
    if (!c.choices) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->setObjectName("choiceEditor");
    if (c.choiceColumns.empty()) {
      for (const GridChoice& choice : c.choices())
        box->addItem(Q(choice.text.empty() ? choice.value : choice.text), Q(choice.value));
      return box;
    }
    // A list of several columns under their captions; the box shows the first, and every cell
    // of a row carries the value, so that the box finds and picks it by any of them.
    auto* list = new QStandardItemModel(0, static_cast<int>(c.choiceColumns.size()), box);
    QStringList captions;
    for (const std::string& caption : c.choiceColumns) captions << Q(caption);
    list->setHorizontalHeaderLabels(captions);
    for (const GridChoice& choice : c.choices()) {
      QList<QStandardItem*> row;
      for (size_t k = 0; k < c.choiceColumns.size(); ++k) {
        // A choice may have fewer texts than the list has columns; the remaining cells stay blank.
        auto* cell = new QStandardItem(Q(k < choice.columns.size() ? choice.columns[k] : ""));
        cell->setData(Q(choice.value), Qt::UserRole);
        row << cell;
      }
      list->appendRow(row);
    }
    // The model is set before the view, so the table has its rows when its columns are sized to
    // their contents.
    box->setModel(list);
    auto* table = new QTableView(box);
    table->setObjectName("choiceList");
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    box->setView(table);
    table->resizeColumnsToContents();
    // Wide enough for all columns together, since the drop-down would otherwise take the width of
    // the narrower box.
    table->setMinimumWidth(table->horizontalHeader()->length() + 4);
    return box;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) return QStyledItemDelegate::setEditorData(editor, index);
    // EditRole gives the stored value, which is what the items carry as data. The displayed text
    // might not be found among them.
    const QString value = index.data(Qt::EditRole).toString();
    int at = box->findData(value);
    if (at < 0) {
      // A stored value the list no longer offers stays as it is unless another is picked.
      box->insertItem(0, value, value);
      at = 0;
    }
    box->setCurrentIndex(at);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) return QStyledItemDelegate::setModelData(editor, model, index);
    const QString value = box->currentData().toString();
    // Opening the list and leaving it on the same value writes nothing, so no edit of the record
    // is begun.
    if (value != index.data(Qt::EditRole).toString()) model->setData(index, value, Qt::EditRole);
  }

 private:
  LayoutGrid* g_;
};

LayoutGrid::LayoutGrid(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  filterBar_ = new QWidget(this);
  filterBar_->setObjectName("filterBar");
  auto* bar = new QHBoxLayout(filterBar_);
  bar->setContentsMargins(2, 0, 2, 0);
  btnFilterClear_ = new QToolButton(filterBar_);
  btnFilterClear_->setObjectName("btnFilterClear");
  btnFilterClear_->setText("X");
  btnFilterClear_->setToolTip("Remove the filter");
  lblFilter_ = new QLabel(filterBar_);
  lblFilter_->setObjectName("lblFilter");
  btnFilterEdit_ = new QToolButton(filterBar_);
  btnFilterEdit_->setObjectName("btnFilterEdit");
  btnFilterEdit_->setText("Customize...");
  bar->addWidget(btnFilterClear_);
  bar->addWidget(lblFilter_, 1);
  bar->addWidget(btnFilterEdit_);
  filterBar_->hide();
  connect(btnFilterClear_, &QToolButton::clicked, this, &LayoutGrid::ClearFilter);
  connect(btnFilterEdit_, &QToolButton::clicked, this, &LayoutGrid::EditFilter);

  model_ = new LayoutGridModel(this);
  view_ = new LayoutGridView(this);
  view_->setObjectName("gridView");
  // setModel gives the view a new selection model, so it has to come before the connection to
  // selectionModel below.
  view_->setModel(model_);
  view_->setItemDelegate(new LayoutGridDelegate(this));
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::SelectedClicked);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  QHeaderView* header = view_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  // A caption too long for its column keeps its beginning.
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(filterBar_);
  layout->addWidget(view_, 1);

  connect(header, &QHeaderView::sectionClicked, this, &LayoutGrid::HeaderClicked);
  connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    // Resizes made while a layout is applied are not the clerk's and are ignored. So is size 0,
    // which a column gets on being hidden: its width in the layout survives for when it is shown
    // again.
    if (applying_ || size <= 0 || logical >= static_cast<int>(design_.size())) return;
    for (ColumnLayout& c : layout_.columns)
      if (c.field == design_[logical].field) c.width = size;
  });
  connect(header, &QHeaderView::sectionMoved, this, [this](int, int, int) {
    if (applying_) return;
    // Rebuilt from the header's visual order, left to right. Hidden columns have a visual place
    // too, so they stay in the list.
    std::vector<ColumnLayout> order;
    QHeaderView* h = view_->horizontalHeader();
    for (int visual = 0; visual < h->count(); ++visual) {
      const std::string& field = design_[h->logicalIndex(visual)].field;
      for (const ColumnLayout& c : layout_.columns)
        if (c.field == field) order.push_back(c);
    }
    layout_.columns = std::move(order);
  });
  // Clicks and cursor keys in the view arrive here as view rows and are turned into a focus on a
  // data row. ShowFocus sets the current index itself and raises following_ meanwhile, so its own
  // change does not come back as a move.
  connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current, const QModelIndex&) {
            // The view loses its current index while the rows are arranged again: not a move.
            if (following_ || !current.isValid()) return;
            int row = RowAtView(current.row());
            if (row < 0) row = rows_.Groups()[-1 - viewToRow_[current.row()]].firstRow;  // a day header
            Focus(row, false);
            ShowFocus();
          });
}

LayoutGrid::~LayoutGrid() {
  // The view and its header ask the model for captions and cells while they are deleted, and the
  // model reads the grid's columns and rows: both go before the members they read.
  delete view_;
  view_ = nullptr;
  delete model_;
  model_ = nullptr;
}

QTableView* LayoutGrid::View() const { return view_; }

// The number returned serves three uses: the index in design_, the column in rows_, which Reload
// reads in the same order, and the logical section of the header. Reordering columns on screen
// changes the visual places only.
int LayoutGrid::ColumnOf(const std::string& field) const {
  for (size_t i = 0; i < design_.size(); ++i)
    if (db::SameName(design_[i].field, field)) return static_cast<int>(i);
  return -1;
}

void LayoutGrid::SetDesign(std::vector<GridColumn> columns, std::string sortField, bool descending,
                           std::string groupByDayField) {
  for (GridColumn& c : columns) {
    // Widened before the design is stored, so the wider column counts as designed and ResetLayout
    // returns to it.
    if (c.wholeCaption) c.width = std::max(c.width, CaptionWidth(c));
  }
  model_->Reset([&] {
    design_ = std::move(columns);
    designLayout_ = DesignLayout(design_, sortField, descending, groupByDayField);
    // The old values are numbered by the old columns, so they go together with the design they
    // belong to.
    rows_ = GridRows();
    viewToRow_.clear();
    rowToView_.clear();
    focused_ = -1;
  });
  // Needs the new columns in the header, hence after the reset. It arranges the emptied rows;
  // Reload then fills them when there is a table.
  ApplyLayoutState(designLayout_);
  if (table_) Reload();
}

int LayoutGrid::CaptionWidth(const GridColumn& column) const {
  QHeaderView* header = view_->horizontalHeader();
  QStyleOptionHeader option;
  option.initFrom(header);
  option.text = Q(column.caption.empty() ? column.field : column.caption);
  option.sortIndicator = QStyleOptionHeader::SortDown;  // room for the sort mark
  const QSize size = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
  // Takes the larger of the style's own size and the bare text plus 16 pixels, so a style that
  // reports little still leaves the caption some room.
  return std::max(size.width(), header->fontMetrics().horizontalAdvance(option.text) + 16);
}

void LayoutGrid::SetTable(db::Table* table) {
  table_ = table;
  model_->Reset([&] {
    rows_ = GridRows();
    viewToRow_.clear();
    rowToView_.clear();
  });
  // The new table's rows are not read here: the grid stays empty until Reload. The signal is sent
  // even when nothing was focused before.
  Focus(-1, true);
}

void LayoutGrid::Reload() {
  if (EditPending()) table_->Post();  // reading the rows would post it anyway
  editRecord_ = -1;
  std::vector<std::string> fields;
  // The order of design_ fixes the column numbers of rows_; see ColumnOf.
  for (const GridColumn& c : design_) fields.push_back(c.field);
  model_->Reset([&] {
    viewToRow_.clear();
    rowToView_.clear();
    focused_ = -1;
    try {
      rows_.Read(table_, fields);
    } catch (...) {
      // A failed read may leave part of the columns behind, so the rows are emptied before the
      // error goes on to the caller.
      rows_ = GridRows();
      throw;
    }
  });
  // The table's current record becomes the focused one. Record numbers start at 1 and records here
  // at 0; -1 means none, and the first row is taken then.
  Rearrange(table_ && table_->Active() ? table_->RecNo() - 1 : -1);
}

// Remembers the record rather than the row, since the same row number may hold another record
// afterwards.
void LayoutGrid::Rearrange() { Rearrange(focused_ >= 0 ? rows_.RecordOf(focused_) : -1); }

void LayoutGrid::Rearrange(int record) {
  // The rows are shown anew, which would drop an open editor.
  CommitEditor();
  model_->Reset([&] {
    rows_.Arrange(filter_, ColumnOf(layout_.sortField), layout_.descending, ColumnOf(layout_.groupByDayField));
    viewToRow_.clear();
    rowToView_.clear();
    // Two groups of two rows and one row give viewToRow_ = {-1, 0, 1, -2, 2} and rowToView_ = {1,
    // 2, 4}: the headers take view rows 0 and 3. Without groups both maps stay empty.
    if (!rows_.Groups().empty()) {
      viewToRow_.reserve(RowCount() + rows_.Groups().size());
      rowToView_.reserve(RowCount());
      for (size_t g = 0; g < rows_.Groups().size(); ++g) {
        const GridRows::Group& group = rows_.Groups()[g];
        viewToRow_.push_back(-1 - static_cast<int>(g));
        for (int row = group.firstRow; row < group.firstRow + group.rows; ++row) {
          rowToView_.push_back(static_cast<int>(viewToRow_.size()));
          viewToRow_.push_back(row);
        }
      }
    }
    // The old row number means nothing in the new arrangement. With -1, Focus sees the chosen row
    // as a change and sets it up fully.
    focused_ = -1;
  });
  // Spans belong to view rows, so those of the last arrangement would stretch over data rows now.
  // A group's header lies directly above its first row.
  view_->clearSpans();
  if (!design_.empty()) {
    for (size_t g = 0; g < rows_.Groups().size(); ++g)
      view_->setSpan(ViewRowOf(rows_.Groups()[g].firstRow) - 1, 0, 1, static_cast<int>(design_.size()));
  }
  const int row = rows_.RowOf(record);
  // A record that the filter now hides cannot keep the focus; the first row gets it, or none when
  // the grid is empty.
  Focus(row >= 0 ? row : (RowCount() > 0 ? 0 : -1), true);
}

int LayoutGrid::ViewRowOf(int row) const {
  if (row < 0 || row >= RowCount()) return -1;
  return rowToView_.empty() ? row : rowToView_[row];
}

int LayoutGrid::RowAtView(int viewRow) const {
  if (viewToRow_.empty()) return viewRow >= 0 && viewRow < RowCount() ? viewRow : -1;
  // Group codes such as -3 are raised to -1, so callers need a single test for "no data row". The
  // code itself is read from viewToRow_ where it is needed.
  return viewRow >= 0 && viewRow < static_cast<int>(viewToRow_.size()) ? std::max(-1, viewToRow_[viewRow]) : -1;
}

std::string LayoutGrid::GroupTitle(int group) const {
  const int column = ColumnOf(layout_.groupByDayField);
  if (column < 0 || group < 0 || group >= static_cast<int>(rows_.Groups().size())) return "";
  const GridColumn& c = design_[column];
  const GridRows::Group& g = rows_.Groups()[group];
  // A column with the caption Type and three rows without a value gives "Type: (none) (3)".
  return (c.caption.empty() ? c.field : c.caption) + ": " + (g.day.empty() ? "(none)" : g.day) + " (" +
         std::to_string(g.rows) + ")";
}

std::vector<std::string> LayoutGrid::GroupTitles() const {
  std::vector<std::string> titles;
  for (int g = 0; g < static_cast<int>(rows_.Groups().size()); ++g) titles.push_back(GroupTitle(g));
  return titles;
}

void LayoutGrid::Focus(int row, bool emitAlways) {
  // In an empty grid this turns any row into -1, no focus.
  if (row >= RowCount()) row = RowCount() - 1;
  // The edit of the row being left is written first; when it cannot be, the focus stays.
  if (row != focused_ && EditPending()) {
    const int records = rows_.RecordCount();
    // A changed number of records means that PostEdit has reloaded the grid and set a focus of its
    // own. The row asked for was counted in the old arrangement, so it is dropped.
    if (!PostEdit() || rows_.RecordCount() != records) {
      ShowFocus();
      return;
    }
  }
  const bool changed = row != focused_;
  focused_ = row;
  if (row >= 0 && table_ && table_->Active()) {
    const int recNo = rows_.RecordOf(row) + 1;
    // A table read again since the grid read it may have fewer records; the grid is behind
    // until its next Reload and moves nothing then.
    if (table_->RecNo() != recNo && recNo <= table_->RecordCount()) table_->SetRecNo(recNo);
  }
  ShowFocus();
  if (changed || emitAlways) emit FocusedRowChanged(focused_);
}

void LayoutGrid::ShowFocus() {
  if (design_.empty()) return;
  // Setting the current index raises currentRowChanged, whose handler would call Focus again. The
  // flag makes it return at once.
  following_ = true;
  if (focused_ < 0) {
    view_->selectionModel()->clear();
  } else {
    QHeaderView* header = view_->horizontalHeader();
    // Keeps the column the clerk is in; without a current cell, the leftmost column is used.
    int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : header->logicalIndex(0);
    const QModelIndex index = model_->index(ViewRowOf(focused_), column);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The first row of a day brings its day's header into view with it.
    if (IsHeaderRow(index.row() - 1)) view_->scrollTo(model_->index(index.row() - 1, column));
    // Scrolled to last, so the focused row is in view even if its header does not fit beside it.
    view_->scrollTo(index);
  }
  following_ = false;
}

void LayoutGrid::FocusRow(int row) {
  // Out-of-range rows are ignored here, while Focus itself would take a row that is too large as
  // the last one.
  if (row < 0 || row >= RowCount()) return;
  Focus(row, false);
}

bool LayoutGrid::FocusFirst() {
  if (RowCount() == 0) return false;
  Focus(0, false);
  return true;
}

bool LayoutGrid::FocusLast() {
  if (RowCount() == 0) return false;
  Focus(RowCount() - 1, false);
  return true;
}

bool LayoutGrid::FocusNext() {
  if (focused_ < 0 || IsLastRow()) return false;
  Focus(focused_ + 1, false);
  return true;
}

bool LayoutGrid::FocusPrior() {
  // Covers both the first row and no focus (-1).
  if (focused_ <= 0) return false;
  Focus(focused_ - 1, false);
  return true;
}

bool LayoutGrid::IsFirstRow() const { return RowCount() > 0 && focused_ == 0; }
bool LayoutGrid::IsLastRow() const { return RowCount() > 0 && focused_ == RowCount() - 1; }

std::string LayoutGrid::Text(int row, const std::string& field) const {
  const int column = ColumnOf(field);
  // An unknown field is an error of the calling code and throws; a row that does not exist just
  // reads as empty.
  if (column < 0) throw db::DbError("Field '" + field + "' is not a column of the grid");
  if (row < 0 || row >= RowCount() || column >= rows_.ColumnCount()) return "";
  return std::string(rows_.Text(rows_.RecordOf(row), column));
}

void LayoutGrid::SyncToTable() {
  if (!table_ || !table_->Active() || table_->RecNo() == 0) return;
  // When the filter hides the table's record, the result is -1 and the focus stays where it is.
  const int row = rows_.RowOf(table_->RecNo() - 1);
  if (row >= 0) Focus(row, false);
}

void LayoutGrid::SetFilter(const GridFilter& filter) {
  // The filter is stored first, because both the bar's text and Rearrange read it from filter_.
  filter_ = filter;
  UpdateFilterBar();
  Rearrange();
}

void LayoutGrid::ClearFilter() { SetFilter(GridFilter{}); }

std::string LayoutGrid::FilterBarText() const {
  if (!filter_.displayText.empty()) return filter_.displayText;
  std::string text;
  for (const FilterCondition& c : filter_.anyOf) {
    const int column = ColumnOf(c.field);
    const std::string name = column < 0 || design_[column].caption.empty() ? c.field : design_[column].caption;
    text += (text.empty() ? "(" : " or (") + name + " " + FilterOpText(c.op) + " " + c.value + ")";
  }
  return text;
}

void LayoutGrid::UpdateFilterBar() {
  lblFilter_->setText(Q(FilterBarText()));
  btnFilterClear_->setEnabled(!filter_.Empty());
}

void LayoutGrid::SetFilterBoxShown(bool always) {
  filterBoxShown_ = always;
  filterBar_->setVisible(always);
}

void LayoutGrid::EditFilter() {
  emit FilterDialogOpening();
  std::vector<std::pair<std::string, std::string>> fields;
  for (const GridColumn& c : design_) fields.emplace_back(c.field, c.caption);
  FilterDialog dialog(fields, filter_.anyOf, this);
  if (dialog.ShowModal() != ModalResult::OK) return;
  GridFilter filter;
  // displayText stays empty, so the bar spells out the new conditions instead of keeping the name
  // of the filter they replace.
  filter.anyOf = dialog.Conditions();
  SetFilter(filter);
}

void LayoutGrid::SetSort(const std::string& field, bool descending) {
  const int column = ColumnOf(field);
  if (column < 0 && !field.empty()) return;
  // Stored in the design's spelling, since HeaderClicked compares the names exactly. An empty
  // field returns to the table's order, and an unknown one was refused above.
  layout_.sortField = column < 0 ? "" : design_[column].field;
  layout_.descending = descending;
  ShowSortIndicator();
  Rearrange();
}

void LayoutGrid::ShowSortIndicator() {
  const int column = ColumnOf(layout_.sortField);
  QHeaderView* header = view_->horizontalHeader();
  header->setSortIndicatorShown(column >= 0);
  if (column >= 0) header->setSortIndicator(column, layout_.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LayoutGrid::HeaderClicked(int logical) {
  if (logical < 0 || logical >= static_cast<int>(design_.size())) return;
  const std::string& field = design_[logical].field;
  // Clicking the sorted column reverses it; any other column starts ascending.
  SetSort(field, field == layout_.sortField ? !layout_.descending : false);
}

void LayoutGrid::SetGroupByDay(const std::string& field) {
  const int column = ColumnOf(field);
  if (column < 0 && !field.empty()) return;
  layout_.groupByDayField = column < 0 ? "" : design_[column].field;
  Rearrange();
}

void LayoutGrid::SetColumnVisible(const std::string& field, bool visible) {
  const int column = ColumnOf(field);
  if (column < 0) return;
  for (ColumnLayout& c : layout_.columns)
    if (c.field == design_[column].field) c.visible = visible;
  // The layout is updated as well as the view, so LayoutText reports the column as hidden or
  // shown.
  view_->setColumnHidden(column, !visible);
}

void LayoutGrid::ApplyLayoutState(const GridLayoutState& layout) {
  layout_ = layout;
  QHeaderView* header = view_->horizontalHeader();
  // Moving and resizing sections raises the header's signals. Their handlers would rewrite
  // layout_.columns while this loop walks through it.
  applying_ = true;
  for (size_t visual = 0; visual < layout_.columns.size(); ++visual) {
    const ColumnLayout& c = layout_.columns[visual];
    const int logical = ColumnOf(c.field);
    if (logical < 0) continue;
    // Places are filled from the left, so a later move does not disturb those already set. To get
    // C, A, B from A, B, C, section C moves from place 2 to 0, and A and B are then already right.
    header->moveSection(header->visualIndex(logical), static_cast<int>(visual));
    header->setSectionHidden(logical, !c.visible);
    header->resizeSection(logical, c.width);
  }
  applying_ = false;
  ShowSortIndicator();
  Rearrange();
}

std::string LayoutGrid::LayoutText() const { return FormatLayout(layout_); }

bool LayoutGrid::ApplyLayout(const std::string& text) {
  // Read against the design, not the current layout, so the result does not depend on changes made
  // since.
  const std::optional<GridLayoutState> layout = ParseLayout(text, designLayout_);
  if (!layout) return false;
  ApplyLayoutState(*layout);
  return true;
}

void LayoutGrid::StoreLayout(const std::string& registryKey, const std::string& viewName) const {
  try {
    os::Registry().WriteString(registryKey, viewName, LayoutText());
  } catch (const std::exception&) {
    // A layout that cannot be stored is designed again at the next showing.
  }
}

void LayoutGrid::RestoreLayout(const std::string& registryKey, const std::string& viewName) {
  const std::string text = os::Registry().ReadString(registryKey, viewName);
  // Nothing stored, or a text that does not parse, leads to the design rather than to whatever the
  // grid showed before.
  if (text.empty() || !ApplyLayout(text)) ResetLayout();
}

void LayoutGrid::ResetLayout() { ApplyLayoutState(designLayout_); }

bool LayoutGrid::SetCellValue(int row, const std::string& field, const std::string& value) {
  // Called from code, so no view editor is waiting and the rows may be rearranged before this
  // returns.
  return WriteCell(row, field, value, false);
}

bool LayoutGrid::WriteCell(int row, const std::string& field, const std::string& value, bool fromView) {
  const int column = ColumnOf(field);
  if (row < 0 || row >= RowCount() || column < 0 || !design_[column].editable) return false;
  const GridColumn& c = design_[column];
  if (c.choices && !Offers(c, value)) {
    ShowMessage("\"" + value + "\" is not one of the values offered for " + (c.caption.empty() ? c.field : c.caption) +
                ".");
    // The cell is drawn again from rows_, which still holds the old value.
    model_->RowChanged(ViewRowOf(row));
    return false;
  }
  if (holdRowEdits_) return HoldCell(row, column, value);
  // Taken before Focus, which may post another row's edit and rearrange the rows. The record
  // number stays fixed while the row number may not.
  const int record = rows_.RecordOf(row);
  try {
    if (!table_) throw db::DbError("The grid has no table");
    Focus(row, false);
    table_->SetRecNo(record + 1);
    // Asked after the table stands on the record and before Edit, so a refusal leaves no open edit
    // behind.
    if (c.accept && !c.accept(value)) {
      model_->RowChanged(ViewRowOf(row));
      return false;
    }
    table_->Edit();
    table_->FieldByName(design_[column].field).SetString(value);
    table_->Post();
  } catch (const std::exception& e) {
    // Leaves the edit state, or the failed value would still be pending and be posted at the next
    // move.
    if (table_ && table_->GetState() == db::Table::State::Edit) table_->Cancel();
    ShowMessage("The change could not be saved: " + std::string(e.what()));
    model_->RowChanged(ViewRowOf(row));  // the cell shows the stored value again
    return false;
  }
  // The table reads its rows again after a write. When its records moved (the field orders the
  // table, or another workstation added or deleted records), the grid reads them all again.
  const bool moved = table_->RecordCount() != rows_.RecordCount() || table_->RecNo() != record + 1;
  // A column that sorts, groups or filters can change the place of the row, or hide it; for others
  // redrawing the row is enough.
  const bool arranges = column == ColumnOf(layout_.sortField) || column == ColumnOf(layout_.groupByDayField) ||
                        std::any_of(filter_.anyOf.begin(), filter_.anyOf.end(),
                                    [&](const FilterCondition& c) { return ColumnOf(c.field) == column; });
  if (!moved) {
    // Read back from the table instead of taking the value passed in, so the grid shows what the
    // field now holds.
    rows_.SetValue(record, column, table_->FieldByName(design_[column].field));
    model_->RowChanged(ViewRowOf(row));
  }
  if (moved || arranges) {
    // The view's editor is still committing its value: the rows are arranged once it is done.
    auto again = [this, moved] { moved ? Reload() : Rearrange(); };
    // Queued, the work runs from the event loop after the editor has finished. Done at once, the
    // model reset would take the editor away in the middle of its commit.
    if (fromView)
      QMetaObject::invokeMethod(this, again, Qt::QueuedConnection);
    else
      again();
  }
  // The row reported is -1 when an immediate rearranging has filtered the record out.
  emit CellEdited(moved ? focused_ : rows_.RowOf(record), QString::fromStdString(design_[column].field));
  return true;
}

void LayoutGrid::CommitEditor() { EndEditing(true); }

void LayoutGrid::EndEditing(bool commit) {
  // Writing the value edits the row, which asks whether an edit is pending: once is enough.
  if (!editor_ || committing_) return;
  // Committing leads through setModelData and WriteCell to Focus or EditPending, which call
  // CommitEditor again. The flag stops that second round and is restored even if an exception
  // passes through.
  const QScopedValueRollback<bool> writing(committing_, true);
  view_->EndEditing(editor_, commit);
}

bool LayoutGrid::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the application, so it is called for the events of all its objects. Without an
  // open editor it takes itself off.
  if (!editor_) {
    qApp->removeEventFilter(this);
    return false;
  }
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonPress || type == QEvent::Shortcut) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses inside the editor, including on its child widgets, belong to the editing and must
    // not end it.
    const bool inEditor = widget && (widget == editor_ || editor_->isAncestorOf(widget));
    // A shortcut goes to its action, which is no widget: it is the window's while the window is active.
    const bool inWindow =
        type == QEvent::Shortcut ? window()->isActiveWindow() : widget && widget->window() == window();
    // The value is written before the press or shortcut is delivered, so a button's code already
    // sees it. The event itself is passed on.
    if (inWindow && !inEditor) CommitEditor();
  }
  return QWidget::eventFilter(watched, event);
}

bool LayoutGrid::EditPending() {
  // Asking has a side effect: an open cell editor is committed first. When row edits are held,
  // that alone may begin the edit reported here.
  CommitEditor();
  return table_ && table_->Active() && table_->GetState() == db::Table::State::Edit;
}

bool LayoutGrid::HoldCell(int row, int column, const std::string& value) {
  if (!table_) return false;
  Focus(row, false);
  if (focused_ != row) return false;  // the row left behind could not be written
  const int record = rows_.RecordOf(row);
  const std::string& field = design_[column].field;
  try {
    // The first cell changed opens the edit and notes its record; further cells of the same row
    // join it. The focus check above guarantees that a pending edit belongs to this row.
    if (!EditPending()) {
      if (table_->RecNo() != record + 1) table_->SetRecNo(record + 1);
      table_->Edit();
      editRecord_ = record;
      // Marks per design column what was changed, so PostEdit can tell whether the rows need
      // arranging again.
      editColumns_.assign(design_.size(), false);
    }
    if (design_[column].accept && !design_[column].accept(value)) {
      model_->RowChanged(ViewRowOf(row));
      return false;
    }
    // Set in the table's open edit without posting; PostEdit writes all held cells together.
    table_->FieldByName(field).SetString(value);
  } catch (const std::exception& e) {
    ShowMessage("The change could not be saved: " + std::string(e.what()));
    model_->RowChanged(ViewRowOf(row));
    return false;
  }
  editColumns_[column] = true;
  // Shows the held value in the grid before it is posted. CancelEdit replaces it with the stored
  // one.
  rows_.SetValue(record, column, table_->FieldByName(field));
  model_->RowChanged(ViewRowOf(row));
  emit CellEdited(row, QString::fromStdString(field));
  return true;
}

bool LayoutGrid::PostEdit() {
  if (!EditPending()) return true;
  try {
    table_->Post();
  } catch (const std::exception& e) {
    ShowMessage("The change could not be saved: " + std::string(e.what()));
    // editRecord_ and editColumns_ are kept, and the false result makes Focus stay on the row, so
    // the clerk can correct or cancel the edit.
    return false;
  }
  const int record = editRecord_;
  // Cleared before the rows are shown or read again; the number is kept in record for the steps
  // below.
  editRecord_ = -1;
  if (table_->RecordCount() != rows_.RecordCount()) {
    Reload();  // another workstation added or deleted records meanwhile
    return true;
  }
  // Reads all columns of the record, not just the edited ones, since posting may have changed
  // others.
  ShowRecord(record);
  // An edited column that orders, groups or filters the rows arranges them again.
  bool arranges = false;
  for (size_t column = 0; column < editColumns_.size(); ++column) {
    if (!editColumns_[column]) continue;
    const int k = static_cast<int>(column);
    arranges = arranges || k == ColumnOf(layout_.sortField) || k == ColumnOf(layout_.groupByDayField) ||
               std::any_of(filter_.anyOf.begin(), filter_.anyOf.end(),
                           [&](const FilterCondition& f) { return ColumnOf(f.field) == k; });
  }
  // Follows the edited record to its new place, or goes to the first row when the filter now hides
  // it.
  if (arranges) Rearrange(record);
  return true;
}

void LayoutGrid::CancelEdit() {
  // Must come before EditPending, which would commit the open editor's value instead of dropping
  // it.
  EndEditing(false);
  if (!EditPending()) return;
  table_->Cancel();
  const int record = editRecord_;
  editRecord_ = -1;
  // The values held in rows_ were never posted, so the record is read again from the table.
  ShowRecord(record);
}

void LayoutGrid::ShowRecord(int record) {
  // Also catches -1, the value of editRecord_ when the grid did not open the edit itself.
  if (record < 0 || record >= rows_.RecordCount()) return;
  if (table_->RecNo() != record + 1) table_->SetRecNo(record + 1);
  for (size_t column = 0; column < design_.size(); ++column)
    rows_.SetValue(record, static_cast<int>(column), table_->FieldByName(design_[column].field));
  // For a record the filter hides, RowOf and ViewRowOf both give -1 and RowChanged does nothing;
  // the stored values are up to date all the same.
  model_->RowChanged(ViewRowOf(rows_.RowOf(record)));
}

}  // namespace ui

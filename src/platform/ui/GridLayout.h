#pragma once
// The layout of a layout grid as data and as the one line of text the registry keeps: the
// columns in their order with width and visibility, the sort field and direction, and the field
// grouped by whole days.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// One value an editable column offers: the value stored, and the text the list shows for it
// (empty: the value itself); in a list of several columns, its texts in those columns.
struct GridChoice {
  std::string value;
  std::string text;
  std::vector<std::string> columns = {};
};

struct GridColumn {
  std::string field;
  std::string caption;
  int width = 80;
  bool visible = true;
  bool editable = false;
  bool checkBox = false;
  // Set for an editable column whose value is picked from a list: the values offered, asked for
  // each time the list opens. A value it does not offer is not written.
  std::function<std::vector<GridChoice>()> choices = nullptr;
  // The captions of the list's columns when it shows several (each choice's columns); none: the
  // list shows one text per value.
  std::vector<std::string> choiceColumns = {};
  // The design widens the column so that its whole caption shows (LayoutGrid::SetDesign).
  bool wholeCaption = false;
  // The text a cell shows for a stored value (a code shown by its name); unset: the value itself.
  std::function<std::string(const std::string& value)> shows = nullptr;
  // Asked before an in-place edit of the column is written, with the table on the edited row's
  // record: false writes nothing (it has told the clerk why).
  std::function<bool(const std::string& value)> accept = nullptr;
};

struct ColumnLayout {
  std::string field;
  int width = 80;
  bool visible = true;
  bool operator==(const ColumnLayout&) const = default;
};

struct GridLayoutState {
  std::vector<ColumnLayout> columns;  // in the order shown
  std::string sortField;              // "" keeps the table's order
  bool descending = false;
  std::string groupByDayField;        // "" for no grouping
  bool operator==(const GridLayoutState&) const = default;
};

// The layout of the design columns, as designed.
GridLayoutState DesignLayout(const std::vector<GridColumn>& columns, const std::string& sortField, bool descending,
                             const std::string& groupByDayField);

// "v1;columns=Date:100:1,Printed:60:0;sort=Date:asc;group=Date" (field names with any of
// "%:;,=" are written with %XX escapes).
std::string FormatLayout(const GridLayoutState& layout);

// Reads a layout text against the design: fields the design does not have are skipped, design
// columns the text does not name are appended as designed, a sort or group field the design does
// not have leaves the design's. Nothing when the text is not a layout text.
std::optional<GridLayoutState> ParseLayout(const std::string& text, const GridLayoutState& design);

}  // namespace ui

#include "platform/ui/GridSearch.h"

#include "platform/ui/Messages.h"

namespace ui {

void SearchRows(LayoutGrid& grid, bool down, const std::function<bool()>& focusedRowMatches) {
  if (grid.RowCount() == 0 || grid.FocusedRow() < 0) return;
  int counter = 1;
  while (!grid.IsFirstRow() && !grid.IsLastRow()) {
    // A large catalogue takes long to search: the clerk may stop every 200 rows.
    if (counter % 200 == 0 &&
        MessageDlg("Do you wish to continue searching?", DlgType::Confirmation, kYesNo) != Button::Yes)
      return;
    ++counter;
    if (focusedRowMatches()) return;
    if (down)
      grid.FocusNext();
    else
      grid.FocusPrior();
  }
  ShowMessage(focusedRowMatches() ? "Text is found in the current file." : "No file found.");
}

}  // namespace ui

#pragma once
// The base of the system's windows: a dialog that is shown modally (returning its modal
// result) or not, hidden and closed, and brought to the front.
#include <QDialog>

#include "platform/ui/Messages.h"

namespace ui {

class Form : public QDialog {
  Q_OBJECT

 public:
  explicit Form(QWidget* parent = nullptr);

  // Shows the window modally through the message service (a real modal loop on the
  // desktop, a scripted answer in tests) and returns how it was closed.
  ModalResult ShowModal();
  // The modal loop itself; the desktop service calls it. Closing the window without a
  // result (title bar, Escape) gives Cancel.
  ModalResult RunModal();
  // Ends a modal showing with that result and hides the window.
  void SetModalResult(ModalResult result);
  ModalResult LastModalResult() const { return lastResult_; }
  // Forgets the result of an earlier showing: LastModalResult reads None until the next end.
  void ClearModalResult() { lastResult_ = ModalResult::None; }

  void Show();
  void Hide();
  void Close();
  void BringToFront();
  void SetFocus();
  // Moves the window to the middle of the primary screen (windows shown centred on the screen).
  void CenterOnScreen();
  bool Showing() const { return isVisible(); }

  // Every way a showing ends passes here: the modal result is kept.
  void done(int result) override;

  // Keeps the window inside its screen's free area: a window larger than it is made to fit (its
  // content makes do with less), then moved inside. A maximized or full-screen window is left
  // as it is. Every showing does this once the window's own show handling has run.
  void KeepInsideScreen();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  ModalResult lastResult_ = ModalResult::None;
};

}  // namespace ui

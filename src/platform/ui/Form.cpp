#include "platform/ui/Form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace ui {

Form::Form(QWidget* parent) : QDialog(parent) {}

ModalResult Form::ShowModal() { return Service().ShowModal(*this); }

ModalResult Form::RunModal() {
  lastResult_ = ModalResult::None;
  exec();
  return lastResult_;
}

void Form::SetModalResult(ModalResult result) {
  if (result == ModalResult::None) return;  // no result: the window stays open
  done(static_cast<int>(result));
}

void Form::done(int result) {
  // reject() (Escape, the close box) ends with 0; accept() with 1, which is OK.
  lastResult_ = result == 0 ? ModalResult::Cancel : static_cast<ModalResult>(result);
  QDialog::done(result);
}

void Form::showEvent(QShowEvent* event) {
  lastResult_ = ModalResult::None;  // a new showing has no result yet
  QDialog::showEvent(event);
}

void Form::Show() {
  show();
  raise();
}

void Form::Hide() { hide(); }

void Form::Close() { close(); }

void Form::BringToFront() {
  raise();
  activateWindow();
}

void Form::SetFocus() {
  activateWindow();
  setFocus();
}

void Form::CenterOnScreen() {
  if (QScreen* screen = QGuiApplication::primaryScreen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

}  // namespace ui

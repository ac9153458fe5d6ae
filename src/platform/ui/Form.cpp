#include "platform/ui/Form.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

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

bool Form::event(QEvent* event) {
  const bool handled = QDialog::event(event);
  // After the window's own show handling, which may have changed its content and so its size.
  if (event->type() == QEvent::Show && !event->spontaneous()) KeepInsideScreen();
  return handled;
}

void Form::KeepInsideScreen() {
  if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The layouts take in what the window's show handling changed (texts set, tabs chosen).
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (layout()) layout()->activate();
  const QRect area = screen->availableGeometry();
  // The frame the desktop draws around the window, once it is known.
  const QSize frame = frameGeometry().size() - size();
  const QSize room = area.size() - frame;
  // A layout asks at least for its content's minimum; held to the room, the content gets less.
  if (minimumWidth() > room.width()) setMinimumWidth(room.width());
  if (minimumHeight() > room.height()) setMinimumHeight(room.height());
  QSize fitted = size().boundedTo(room);
  // Text that wraps needs more height the narrower the window is.
  if (layout() && layout()->hasHeightForWidth())
    fitted.setHeight(
        std::clamp(layout()->totalHeightForWidth(fitted.width()), fitted.height(), room.height()));
  if (fitted != size()) resize(fitted);

  const QRect outer = frameGeometry();
  const int x = std::clamp(outer.x(), area.left(), area.right() + 1 - outer.width());
  const int y = std::clamp(outer.y(), area.top(), area.bottom() + 1 - outer.height());
  if (x == outer.x() && y == outer.y()) return;
  // Not a position of the clerk's: a dialog shown again is centred again as usual.
  const bool placed = testAttribute(Qt::WA_Moved);
  move(x, y);
  setAttribute(Qt::WA_Moved, placed);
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

#pragma once
// Where windows stand on the screen in headless window tests: the offscreen platform has one
// screen of its own size.
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace support {

// The free area of the primary screen.
inline QRect ScreenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The widget's whole area, in screen coordinates; for a window, its frame included.
inline QRect OnScreen(const QWidget& w) {
  if (w.isWindow()) return w.frameGeometry();
  return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
}

// True when the widget can be seen whole: inside the screen's free area and inside its window.
inline bool WhollyOnScreen(const QWidget& w) {
  const QRect area = OnScreen(w);
  if (!ScreenArea().contains(area)) return false;
  if (w.isWindow()) return true;
  const QWidget& window = *w.window();
  return QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(area);
}

}  // namespace support

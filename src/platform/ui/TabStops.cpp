#include "platform/ui/TabStops.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace ui {

namespace {

constexpr int kCharactersPerTab = 8;

void SetStops(QWidget* area) {
  // The advance of one character exactly as the text is laid out, so that a tab stop falls on a
  // character boundary and never a fraction of a pixel after the text before it.
  const qreal stop = kCharactersPerTab * QFontMetricsF(area->font()).horizontalAdvance(QLatin1Char(' '));
  if (auto* rich = qobject_cast<QTextEdit*>(area))
    rich->setTabStopDistance(stop);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(area))
    plain->setTabStopDistance(stop);
}

class FontWatch : public QObject {
 public:
  explicit FontWatch(QWidget* area) : QObject(area) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange) SetStops(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void KeepCharacterTabStops(QWidget* area) {
  SetStops(area);
  area->installEventFilter(new FontWatch(area));
}

}  // namespace ui

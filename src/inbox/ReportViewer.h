#pragma once
// The text colours of the report view. One colour covers the whole report: red when the report
// rejects something, blue when it accepts only part; every load starts with the system's
// window-text colour.
#include <QColor>

namespace reportcolor {
QColor WindowText();
inline const QColor Black(0, 0, 0);
inline const QColor Rejected(255, 0, 0);
inline const QColor PartlyAccepted(0, 0, 255);
}  // namespace reportcolor

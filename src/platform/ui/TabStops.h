#pragma once
// Tab stops of a text area every eight characters of its font, following the font as it
// changes. Reports line their fields up with tabs; with stops at a fixed pixel distance, a field
// that ends just short of a stop is followed by a tab a pixel wide and the next field seems to
// run on from it. With stops at whole character widths of a fixed-pitch font, a tab moves at
// least one character.
class QWidget;

namespace ui {

// Keeps the tab stops of area (a QTextEdit or a QPlainTextEdit) at eight characters of its
// current font, now and after every change of its font.
void KeepCharacterTabStops(QWidget* area);

}  // namespace ui

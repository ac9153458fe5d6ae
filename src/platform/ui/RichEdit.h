#pragma once
// A rich-text area whose text is also a list of lines: callers clear it, add lines, load
// a file into it and read a line by its index, and use it as a list of lines without
// showing it. Lines are added as plain text, never read as markup.
//
// Laying out one line takes time that grows faster than its length: a received file with a
// segment of a megabyte would hold the window for minutes. So a line longer than
// kShownLineLength characters is shown cut, followed by a note of its whole length; Line(),
// Text() and everything that reads the lines still get it whole, until it is edited.
#include <QColor>
#include <QTextEdit>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/TextLines.h"

namespace ui {

class RichEdit : public QTextEdit, public TextLines {
  Q_OBJECT

 public:
  static constexpr qsizetype kShownLineLength = 10000;

  explicit RichEdit(QWidget* parent = nullptr);

  void Clear() override;
  // Appends one line.
  void Add(const std::string& line) override;
  // The number of lines; a line break at the very end starts no further line.
  int Count() const override;
  // The line at index, whole even when it is shown cut; empty text for an index beyond the end
  // (or below zero).
  std::string Line(int index) const override;
  // All lines, each followed by a line break.
  std::string Text() const;
  // Replaces the text; it is split into lines at CR LF, LF and CR.
  void SetText(const std::string& text);
  // Replaces the text with the file's (UTF-8, else read as Windows-1252).
  // Throws std::runtime_error, keeping the text, when the path is not a plain file (a folder,
  // a pipe that would block the reader) or the file cannot be read to its end.
  void LoadFromFile(const std::string& path);

  // One colour for the whole text: what is there and every line added or loaded later, until
  // it is set again.
  void SetTextColor(const QColor& color) override;
  QColor TextColor() const override;

 private:
  // Replaces the text (lines parted by line feeds) with its lines as they are shown.
  void ShowText(const QString& text);
  // Keeps the whole text of each line shown cut, counted from block first.
  void KeepWholeLines(int first, const std::vector<std::pair<int, QString>>& cut);
};

}  // namespace ui

#pragma once
// A rich-text area whose text is also a list of lines: callers clear it, add lines, load
// a file into it and read a line by its index, and use it as a list of lines without
// showing it. Lines are added as plain text, never read as markup.
#include <QColor>
#include <QTextEdit>
#include <string>

namespace ui {

class RichEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit RichEdit(QWidget* parent = nullptr);

  void Clear();
  // Appends one line.
  void Add(const std::string& line);
  // The number of lines; a line break at the very end starts no further line.
  int Count() const;
  // The line at index; empty text for an index beyond the end (or below zero).
  std::string Line(int index) const;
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
  void SetTextColor(const QColor& color);
  QColor TextColor() const;
};

}  // namespace ui

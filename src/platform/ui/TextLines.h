#pragma once
// A text read and written as a list of lines, with one colour for the whole text: the report
// view (RichEdit) is one, and LineList holds the same lines in memory, for building a report's
// text without laying it out in a window.
#include <QColor>
#include <string>
#include <vector>

namespace ui {

class TextLines {
 public:
  virtual ~TextLines() = default;

  virtual void Clear() = 0;
  // Appends one line; a line holding line breaks (CR LF, LF, CR) becomes several lines.
  virtual void Add(const std::string& line) = 0;
  // The number of lines.
  virtual int Count() const = 0;
  // The line at index, whole; empty text for an index beyond the end (or below zero).
  virtual std::string Line(int index) const = 0;
  // One colour for the whole text: what is there and every line added later.
  virtual void SetTextColor(const QColor& color) = 0;
  virtual QColor TextColor() const = 0;
};

// The lines and the colour in memory, read and written as the report view reads and writes them.
class LineList : public TextLines {
 public:
  // Clears the lines and gives back their memory.
  void Clear() override { std::vector<std::string>().swap(lines_); }
  void Add(const std::string& line) override;
  int Count() const override { return static_cast<int>(lines_.size()); }
  std::string Line(int index) const override;
  void SetTextColor(const QColor& color) override { color_ = color; }
  QColor TextColor() const override { return color_; }

  // Replaces the lines with those of text, split at CR LF, LF and CR; a line break at the very
  // end starts no further line.
  void SetText(const std::string& text);

 private:
  std::vector<std::string> lines_;
  QColor color_;
};

}  // namespace ui

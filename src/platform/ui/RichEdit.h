#pragma once
// A rich-text area whose text is also a list of lines: callers clear it, add lines, load
// a file into it and read a line by its index, and use it as a list of lines without
// showing it. Lines are added as plain text, never read as markup.
//
// Laying out one line takes time that grows faster than its length: a received file with a
// segment of a megabyte would hold the window for minutes. So a line longer than
// kShownLineLength characters is shown cut, followed by a note of its whole length; Line(),
// Text() and everything that reads the lines still get it whole, until it is edited.
//
// Every line shown costs the window time and memory of its own, however short: a file of
// millions of empty lines would hold it for minutes and take gigabytes. So only the first
// kShownLines lines are shown, followed by a note of how many the text has; the lines past them
// are kept as text, and Count(), Line(), Text() and every line added later count and read them as
// any other (a line added past the shown ones is kept with them).
#include <QByteArray>
#include <QColor>
#include <QTextCursor>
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
  static constexpr int kShownLines = 100000;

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
  // Finds text, without regard to case, from position on: in the lines shown, then in those not
  // shown, where a find selects the note of them. Null when it is not found.
  QTextCursor Find(const std::string& text, int position) const;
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
  // The lines shown (the note of the lines not shown is none of them).
  int ShownCount() const;
  // Shows the note of the lines not shown in the last block.
  void ShowHiddenNote();

  // Lines kept as text rather than shown: each followed by a line feed (UTF-8), with where every
  // kMark-th of them starts, so that a line is found without reading all those before it.
  class HiddenLines {
   public:
    void Clear();
    // text: lines parted by line feeds, a last line feed starting no further line.
    void Add(QStringView text);
    int Count() const { return count_; }
    std::string Line(int index) const;
    bool Contains(const QString& text) const;
    std::string Text() const { return text_.toStdString(); }

   private:
    static constexpr int kMark = 64;
    QByteArray text_;
    int count_ = 0;
    std::vector<qsizetype> marks_;
    // The line read last and where it starts: the lines are mostly read one after another.
    mutable int last_ = -1;
    mutable qsizetype lastStart_ = 0;
  };
  HiddenLines hidden_;  // the lines past the shown ones
};

}  // namespace ui

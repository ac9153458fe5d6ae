#include "platform/ui/RichEdit.h"

#include <QPalette>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/os/Files.h"
#include "platform/ui/TabStops.h"

namespace ui {

namespace {

// The characters of Windows-1252 at 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeText(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  text.clear();
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text.append(b >= 0x80 && b < 0xA0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
  }
  return text;
}

QString Normalized(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// The whole text of a line that is shown cut, and the text it is shown as: while the line
// still reads as shown, it is read back whole.
struct WholeLine : QTextBlockUserData {
  WholeLine(QString whole, QString shown) : whole(std::move(whole)), shown(std::move(shown)) {}
  QString whole;
  QString shown;
};

// Text with its lines as they are shown, the lines that are shown cut (their index in the text,
// and their whole text), and the lines past those shown (when there are any: lines parted by
// line feeds, a view into the text).
struct ShownText {
  QString text;
  std::vector<std::pair<int, QString>> cut;
  bool overflows = false;
  QStringView rest;
};

// The note after what is shown of a line, or of the whole text: how much of how much is shown.
QString CutNote(QLatin1String what, qsizetype kept, qsizetype whole, QLatin1String units) {
  return QStringLiteral("\u2026 (%1 cut: only the first %2 of its %3 %4 are shown)")
      .arg(what)
      .arg(kept)
      .arg(whole)
      .arg(units);
}

QString CutLine(const QString& line) {
  qsizetype kept = RichEdit::kShownLineLength;
  // A character outside the Basic Multilingual Plane is kept whole or not at all.
  if (line[kept - 1].isHighSurrogate()) --kept;
  return line.left(kept) + QLatin1Char(' ') +
         CutNote(QLatin1String("line"), kept, line.size(), QLatin1String("characters"));
}

// text: lines parted by line feeds only; room: how many of its lines are shown at most.
ShownText Shown(const QString& text, int room) {
  ShownText shown;
  qsizetype start = 0;
  qsizetype copied = 0;              // text up to here is in shown.text
  qsizetype shownEnd = text.size();  // the shown lines end here
  for (int index = 0; start <= text.size(); ++index) {
    if (index >= room) {
      // The line feed before the first line not shown ends the shown ones.
      shown.overflows = true;
      shown.rest = QStringView(text).mid(start);
      shownEnd = std::max<qsizetype>(0, start - 1);
      break;
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    if (end - start > RichEdit::kShownLineLength) {
      QString line = text.mid(start, end - start);
      shown.text += QStringView(text).mid(copied, start - copied);
      shown.text += CutLine(line);
      shown.cut.emplace_back(index, std::move(line));
      copied = end;
    }
    start = end + 1;
  }
  // A text without long lines is shown as it is, uncopied.
  if (shown.cut.empty())
    shown.text = shownEnd == text.size() ? text : text.left(shownEnd);
  else
    shown.text += QStringView(text).mid(copied, shownEnd - copied);
  return shown;
}

}  // namespace

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  // Callers fill it line by line, often as a scratch list: an undo history would only grow.
  setUndoRedoEnabled(false);
  // Reports line their fields up with tabs, here and when printed from here.
  KeepCharacterTabStops(this);
}

void RichEdit::Clear() {
  clear();
  hidden_.Clear();
}

void RichEdit::Add(const std::string& line) {
  // A line holding line breaks becomes several lines, as in any text area.
  const QString text = Normalized(QString::fromStdString(line));
  // Past the shown lines, the line is kept with those not shown.
  if (hidden_.Count() > 0) {
    hidden_.Add(text + QLatin1Char('\n'));
    ShowHiddenNote();
    return;
  }
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // Every added line ends with a break, so the text stays "line, break, line, break";
  // a last line typed or loaded without one gets its break first.
  if (!cursor.block().text().isEmpty()) cursor.insertBlock();
  const int first = cursor.blockNumber();
  const ShownText shown = Shown(text, kShownLines - first);
  if (first < kShownLines) {
    cursor.insertText(shown.text);
    cursor.insertBlock();
    KeepWholeLines(first, shown.cut);
  }
  if (shown.overflows) {
    hidden_.Add(shown.rest.toString() + QLatin1Char('\n'));
    ShowHiddenNote();
  }
}

void RichEdit::ShowText(const QString& text) {
  const ShownText shown = Shown(text, kShownLines);
  hidden_.Clear();
  if (shown.overflows) hidden_.Add(shown.rest);
  // The note takes the line after the shown ones.
  setPlainText(hidden_.Count() > 0 ? shown.text + QLatin1Char('\n') : shown.text);
  KeepWholeLines(0, shown.cut);
  if (hidden_.Count() > 0) ShowHiddenNote();
}

void RichEdit::ShowHiddenNote() {
  QTextCursor cursor(document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(CutNote(QLatin1String("text"), ShownCount(), Count(), QLatin1String("lines")));
}

int RichEdit::ShownCount() const {
  const QTextDocument* doc = document();
  const int blocks = doc->blockCount();
  // Past the shown lines, the last block holds the note; else a last empty block is no line.
  return hidden_.Count() > 0 || doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void RichEdit::KeepWholeLines(int first, const std::vector<std::pair<int, QString>>& cut) {
  for (const auto& [index, whole] : cut) {
    QTextBlock block = document()->findBlockByNumber(first + index);
    QString shown = CutLine(whole);
    if (block.text() == shown) block.setUserData(new WholeLine(whole, std::move(shown)));
  }
}

int RichEdit::Count() const { return ShownCount() + hidden_.Count(); }

std::string RichEdit::Line(int index) const {
  if (index < 0 || index >= Count()) return {};
  const int shown = ShownCount();
  if (index >= shown) return hidden_.Line(index - shown);
  const QTextBlock block = document()->findBlockByNumber(index);
  const auto* whole = dynamic_cast<const WholeLine*>(block.userData());
  if (whole && block.text() == whole->shown) return whole->whole.toStdString();
  return block.text().toStdString();
}

std::string RichEdit::Text() const {
  std::string text;
  for (int i = 0, n = ShownCount(); i < n; ++i) text += Line(i) + "\n";
  return text + hidden_.Text();
}

QTextCursor RichEdit::Find(const std::string& text, int position) const {
  const QString wanted = QString::fromStdString(text);
  QTextCursor found = document()->find(wanted, position);
  if (!found.isNull() || wanted.isEmpty() || hidden_.Count() == 0) return found;
  // The note is the last block; a search that began past its start has been there.
  QTextCursor note(document()->lastBlock());
  if (position > note.position() || !hidden_.Contains(wanted)) return {};
  note.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  return note;
}

void RichEdit::HiddenLines::Clear() { *this = HiddenLines(); }

bool RichEdit::HiddenLines::Contains(const QString& text) const {
  return QString::fromUtf8(text_).contains(text, Qt::CaseInsensitive);
}

void RichEdit::HiddenLines::Add(QStringView text) {
  if (text.isEmpty()) return;
  qsizetype at = text_.size();
  text_ += text.toUtf8();
  if (!text_.endsWith('\n')) text_ += '\n';
  for (const qsizetype size = text_.size(); at < size; ++count_) {
    if (count_ % kMark == 0) marks_.push_back(at);
    at = text_.indexOf('\n', at) + 1;
  }
}

std::string RichEdit::HiddenLines::Line(int index) const {
  if (index < 0 || index >= count_) return {};
  int line = index - index % kMark;
  qsizetype start = marks_[index / kMark];
  if (last_ >= line && last_ <= index) {
    line = last_;
    start = lastStart_;
  }
  for (; line < index; ++line) start = text_.indexOf('\n', start) + 1;
  last_ = index;
  lastStart_ = start;
  return std::string(text_.constData() + start, text_.indexOf('\n', start) - start);
}

void RichEdit::SetText(const std::string& text) { ShowText(Normalized(QString::fromStdString(text))); }

void RichEdit::LoadFromFile(const std::string& path) {
  // The path's bytes name the file, whatever the encoding of its name; a named pipe is refused
  // rather than waited on, and a folder has no text.
  std::string bytes;
  if (!os::ReadRegularFile(path, bytes, true)) throw std::runtime_error(os::LastFileError());
  ShowText(Normalized(DecodeText(QByteArray::fromStdString(bytes))));
}

// The palette's text colour is the colour of every character without one of its own, and
// lines are only ever added as plain text: so the colour covers the whole text, now and later.
void RichEdit::SetTextColor(const QColor& color) {
  QPalette colours = palette();
  colours.setColor(QPalette::Text, color);
  setPalette(colours);
}

QColor RichEdit::TextColor() const { return palette().color(QPalette::Text); }

}  // namespace ui

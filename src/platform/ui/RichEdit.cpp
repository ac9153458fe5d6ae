#include "platform/ui/RichEdit.h"

#include <QPalette>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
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

// Text with its lines as they are shown, and the lines that are shown cut (their index in the
// text, and their whole text).
struct ShownText {
  QString text;
  std::vector<std::pair<int, QString>> cut;
};

QString CutLine(const QString& line) {
  qsizetype kept = RichEdit::kShownLineLength;
  // A character outside the Basic Multilingual Plane is kept whole or not at all.
  if (line[kept - 1].isHighSurrogate()) --kept;
  return line.left(kept) +
         QStringLiteral(" \u2026 (line cut: only the first %1 of its %2 characters are shown)")
             .arg(kept)
             .arg(line.size());
}

// text: lines parted by line feeds only.
ShownText Shown(const QString& text) {
  ShownText shown;
  qsizetype start = 0;
  qsizetype copied = 0;  // text up to here is in shown.text
  for (int index = 0; start <= text.size(); ++index) {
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
    shown.text = text;
  else
    shown.text += QStringView(text).mid(copied);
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

void RichEdit::Clear() { clear(); }

void RichEdit::Add(const std::string& line) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  // Every added line ends with a break, so the text stays "line, break, line, break";
  // a last line typed or loaded without one gets its break first.
  if (!cursor.block().text().isEmpty()) cursor.insertBlock();
  // A line holding line breaks becomes several lines, as in any text area.
  const int first = cursor.blockNumber();
  const ShownText shown = Shown(Normalized(QString::fromStdString(line)));
  cursor.insertText(shown.text);
  cursor.insertBlock();
  KeepWholeLines(first, shown.cut);
}

void RichEdit::ShowText(const QString& text) {
  const ShownText shown = Shown(text);
  setPlainText(shown.text);
  KeepWholeLines(0, shown.cut);
}

void RichEdit::KeepWholeLines(int first, const std::vector<std::pair<int, QString>>& cut) {
  for (const auto& [index, whole] : cut) {
    QTextBlock block = document()->findBlockByNumber(first + index);
    QString shown = CutLine(whole);
    if (block.text() == shown) block.setUserData(new WholeLine(whole, std::move(shown)));
  }
}

int RichEdit::Count() const {
  const QTextDocument* doc = document();
  const int blocks = doc->blockCount();
  return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

std::string RichEdit::Line(int index) const {
  if (index < 0 || index >= Count()) return {};
  const QTextBlock block = document()->findBlockByNumber(index);
  const auto* whole = dynamic_cast<const WholeLine*>(block.userData());
  if (whole && block.text() == whole->shown) return whole->whole.toStdString();
  return block.text().toStdString();
}

std::string RichEdit::Text() const {
  std::string text;
  for (int i = 0, n = Count(); i < n; ++i) text += Line(i) + "\n";
  return text;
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

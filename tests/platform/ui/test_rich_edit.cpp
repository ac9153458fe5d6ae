#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFontMetricsF>
#include <QImage>
#include <QTextCursor>
#include <cstdlib>
#include <filesystem>

#include "fixtures/LongLines.h"
#include "fixtures/TempDir.h"
#include "platform/ui/RichEdit.h"

TEST(RichEditLines, countAndReadWhatWasAdded) {
  ui::RichEdit memo;
  EXPECT_EQ(memo.Count(), 0);
  memo.Add("first");
  memo.Add("");
  memo.Add("third");
  EXPECT_EQ(memo.Count(), 3);
  EXPECT_EQ(memo.Line(0), "first");
  EXPECT_EQ(memo.Line(1), "");
  EXPECT_EQ(memo.Line(2), "third");
  EXPECT_EQ(memo.Text(), "first\n\nthird\n");
  memo.Clear();
  EXPECT_EQ(memo.Count(), 0);
}

TEST(RichEditLines, readEmptyTextBeyondTheEnd) {
  ui::RichEdit memo;
  EXPECT_EQ(memo.Line(0), "");
  memo.Add("only");
  for (int index : {1, 2, 100, -1}) EXPECT_EQ(memo.Line(index), "") << index;
}

TEST(RichEditLines, anEmptyLineAddedToAnEmptyAreaCounts) {
  ui::RichEdit memo;
  memo.Add("");
  EXPECT_EQ(memo.Count(), 1);
  memo.Add("");
  EXPECT_EQ(memo.Count(), 2);
}

TEST(RichEditLines, keepMarkupAsPlainText) {
  ui::RichEdit memo;
  memo.Add("<b>NM1*85*2*CLINIC</b> & <br>");
  EXPECT_EQ(memo.Line(0), "<b>NM1*85*2*CLINIC</b> & <br>");
  EXPECT_EQ(memo.Count(), 1);
}

TEST(RichEditLines, splitTextAtEveryKindOfLineBreak) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    ui::RichEdit memo;
    memo.SetText(c.text);
    std::vector<std::string> lines;
    for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Line(i));
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(RichEditLines, addAfterALastLineWithoutBreakStartsANewLine) {
  ui::RichEdit memo;
  memo.SetText("loaded");
  memo.Add("added");
  EXPECT_EQ(memo.Count(), 2);
  EXPECT_EQ(memo.Line(1), "added");
}

TEST(RichEditLines, aLineWithBreaksBecomesSeveralLines) {
  ui::RichEdit memo;
  memo.Add("one\r\ntwo");
  EXPECT_EQ(memo.Count(), 2);
  EXPECT_EQ(memo.Line(1), "two");
}

TEST(RichEditLoad, readsAFileLineByLine) {
  fixtures::TempDir dir;
  const std::string path = dir.write("report.txt", "ISA*00*~\r\nGS*HC~\r\nIEA*1*1~\r\n");
  ui::RichEdit memo;
  memo.Add("old text");
  memo.LoadFromFile(path);
  EXPECT_EQ(memo.Count(), 3);
  EXPECT_EQ(memo.Line(0), "ISA*00*~");
  EXPECT_EQ(memo.Line(2), "IEA*1*1~");
}

TEST(RichEditLoad, readsAWindowsCodePageFileThatIsNotUtf8) {
  fixtures::TempDir dir;
  // "Café – ok" in Windows-1252: é is E9, the dash 96.
  const std::string path = dir.write("cp1252.txt", "Caf\xE9 \x96 ok\r\n");
  ui::RichEdit memo;
  memo.LoadFromFile(path);
  EXPECT_EQ(memo.Line(0), "Caf\xC3\xA9 \xE2\x80\x93 ok");
}

TEST(RichEditLoad, keepsUtf8Text) {
  fixtures::TempDir dir;
  const std::string path = dir.write("utf8.txt", "Se\xC3\xB1or\n");
  ui::RichEdit memo;
  memo.LoadFromFile(path);
  EXPECT_EQ(memo.Line(0), "Se\xC3\xB1or");
}

TEST(RichEditLoad, failsOnAMissingFileAndKeepsTheText) {
  fixtures::TempDir dir;
  ui::RichEdit memo;
  memo.Add("kept");
  EXPECT_THROW(memo.LoadFromFile(dir.file("missing.txt")), std::runtime_error);
  EXPECT_EQ(memo.Line(0), "kept");
}

TEST(RichEditLoad, failsOnAFolderOrAPipeWithoutWaiting) {
  fixtures::TempDir dir;
  std::filesystem::create_directories(dir.file("folder"));
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);  // opening it to read would wait for a writer
  for (const std::string& path : {dir.file("folder"), pipe}) {
    ui::RichEdit memo;
    memo.Add("kept");
    EXPECT_THROW(memo.LoadFromFile(path), std::runtime_error) << path;
    EXPECT_EQ(memo.Text(), "kept\n");
  }
}

namespace {

// How many pixels of the shown area are drawn in about this colour, and how many in any other
// dark colour (a character drawn in the default text colour).
struct Ink {
  int inColour = 0;
  int otherDark = 0;
};
Ink InkOf(ui::RichEdit& memo, const QColor& colour) {
  memo.resize(300, 200);
  const QImage image = memo.viewport()->grab().toImage();
  Ink ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      const int distance = std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                           std::abs(pixel.blue() - colour.blue());
      if (distance < 60)
        ++ink.inColour;
      else if (pixel.lightness() < 100)
        ++ink.otherDark;
    }
  return ink;
}

}  // namespace

TEST(RichEditColour, oneColourCoversTheWholeTextAndWhatComesLater) {
  fixtures::TempDir dir;
  const std::string path = dir.write("report.txt", "LOADED LINE\nSECOND LOADED LINE\n");
  const QColor red(255, 0, 0);
  ui::RichEdit memo;
  memo.Add("BEFORE THE COLOUR");
  memo.SetTextColor(red);
  memo.Add("AFTER THE COLOUR");
  EXPECT_EQ(memo.TextColor(), red);
  Ink ink = InkOf(memo, red);
  EXPECT_GT(ink.inColour, 50);
  EXPECT_EQ(ink.otherDark, 0);

  memo.LoadFromFile(path);
  EXPECT_EQ(memo.TextColor(), red);
  ink = InkOf(memo, red);
  EXPECT_GT(ink.inColour, 50);
  EXPECT_EQ(ink.otherDark, 0);

  const QColor blue(0, 0, 255);
  memo.SetTextColor(blue);
  memo.Clear();
  memo.Add("AFTER A CLEAR");
  ink = InkOf(memo, blue);
  EXPECT_GT(ink.inColour, 50);
  EXPECT_EQ(ink.otherDark, 0);
}

namespace {

using fixtures::CutNote;
using fixtures::LongLine;
using fixtures::ShownAs;
using fixtures::ShownLines;

constexpr qsizetype kLimit = ui::RichEdit::kShownLineLength;

std::vector<std::string> ReadLines(const ui::RichEdit& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.Count(); ++i) lines.push_back(memo.Line(i));
  return lines;
}

// The area drawn as the clerk sees it: every line in view laid out.
void Draw(ui::RichEdit& memo) {
  memo.resize(600, 400);
  (void)memo.viewport()->grab();
}

}  // namespace

// A received file with one segment of megabytes: shown with that line cut and a note, every
// other line as it is, and every line read back whole.
TEST(RichEditLongLines, aFileWithAHugeLineIsShownCutAndReadWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  };
  const std::string huge = LongLine(2u << 20, "S");  // 2 MiB
  std::vector<std::string> report;
  for (int i = 0; report.size() < 12000; ++i)  // about a megabyte of ordinary report lines
    report.push_back("CLM" + std::to_string(i) + " PATIENT NAME " + std::string(60, '.') + " REJECTED A7:21");
  std::vector<std::string> reportWithHuge = report;
  reportWithHuge.insert(reportWithHuge.begin() + 6000, huge);
  const Case cases[] = {
      {"one 2 MiB line", {huge}},
      {"a 3 MB report with a 2 MiB line", reportWithHuge},
      {"a huge first and last line", {huge, "ISA*00~", huge}},
  };
  fixtures::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    for (const std::string& line : c.lines) file += line + "\r\n";
    const std::string path = dir.write("received.txt", file);
    ui::RichEdit memo;
    memo.LoadFromFile(path);
    Draw(memo);

    EXPECT_EQ(ShownLines(memo), ShownAs(c.lines));
    EXPECT_EQ(ReadLines(memo), c.lines);
    std::string text;
    for (const std::string& line : c.lines) text += line + "\n";
    EXPECT_EQ(memo.Text(), text);
  }
}

TEST(RichEditLongLines, onlyLinesLongerThanTheLimitAreCut) {
  struct Case {
    std::size_t length;
    bool cut;
  };
  for (const Case& c :
       {Case{static_cast<std::size_t>(kLimit) - 1, false}, Case{static_cast<std::size_t>(kLimit), false},
        Case{static_cast<std::size_t>(kLimit) + 1, true}}) {
    const std::string line = LongLine(c.length, "X");
    ui::RichEdit memo;
    memo.SetText("before\r" + line + "\rafter");
    EXPECT_EQ(ShownLines(memo), (std::vector<std::string>{"before", c.cut ? ShownAs(line) : line, "after"}))
        << c.length;
    EXPECT_EQ(ReadLines(memo), (std::vector<std::string>{"before", line, "after"})) << c.length;
  }
}

TEST(RichEditLongLines, addedLinesAreCutAlikeWhereverTheyFall) {
  const std::string first = LongLine(static_cast<std::size_t>(kLimit) * 3, "A");
  const std::string second = LongLine(static_cast<std::size_t>(kLimit) + 7, "B");
  ui::RichEdit memo;
  memo.SetText("loaded without a break");
  memo.Add(first);
  memo.Add("short\n" + second + "\nlast");
  EXPECT_EQ(ReadLines(memo),
            (std::vector<std::string>{"loaded without a break", first, "short", second, "last"}));
  EXPECT_EQ(ShownLines(memo), (std::vector<std::string>{"loaded without a break", ShownAs(first), "short",
                                                        ShownAs(second), "last"}));
  // Emptied, the area holds nothing of the long lines.
  memo.Clear();
  memo.Add("new");
  EXPECT_EQ(ReadLines(memo), std::vector<std::string>{"new"});
}

TEST(RichEditLongLines, aCutLineEditedInTheAreaReadsAsEdited) {
  const std::string line = LongLine(static_cast<std::size_t>(kLimit) * 2, "E");
  ui::RichEdit memo;
  memo.Add(line);
  QTextCursor cursor(memo.document());
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.insertText("!");
  EXPECT_EQ(memo.Line(0), ShownAs(line) + "!");
}

TEST(RichEditLongLines, aCharacterOfTwoCodeUnitsIsNeverCutInHalf) {
  // U+1F600 takes two UTF-16 code units; placed so that the limit falls between them.
  const std::string line = std::string(kLimit - 1, 'a') + "\xF0\x9F\x98\x80" + std::string(10, 'b');
  ui::RichEdit memo;
  memo.SetText(line);
  EXPECT_EQ(ShownLines(memo),
            std::vector<std::string>{std::string(kLimit - 1, 'a') + CutNote(kLimit - 1, kLimit + 11)});
  EXPECT_EQ(memo.Line(0), line);
}

namespace {

using fixtures::TextCutNote;

constexpr int kShown = ui::RichEdit::kShownLines;

// n lines, each telling its number ("line 7"), so that a line read from the wrong place shows.
std::vector<std::string> Numbered(int n, int from = 0) {
  std::vector<std::string> lines;
  lines.reserve(n);
  for (int i = from; i < from + n; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const char* lineBreak = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineBreak;
  return text;
}

// The lines the area shows: the first ones, then the note of how many there are.
std::vector<std::string> FirstShown(const std::vector<std::string>& lines) {
  if (lines.size() <= static_cast<std::size_t>(kShown)) return ShownAs(lines);
  std::vector<std::string> shown = ShownAs(std::vector<std::string>(lines.begin(), lines.begin() + kShown));
  shown.push_back(TextCutNote(kShown, lines.size()));
  return shown;
}

}  // namespace

// A received file of millions of short lines: the area lays out only its first lines, with a
// note of how many the file has, and every line is read whole, the lines not shown included.
TEST(RichEditManyLines, aFileOfManyLinesShowsItsFirstLinesAndANoteAndReadsWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* lineBreak;
  };
  std::vector<std::string> longPastTheShown = Numbered(kShown + 10);
  longPastTheShown[kShown + 4] = LongLine(static_cast<std::size_t>(kLimit) * 2, "L");
  std::vector<std::string> longLastShown = Numbered(kShown + 1);
  longLastShown[kShown - 1] = LongLine(static_cast<std::size_t>(kLimit) + 1, "S");
  const Case cases[] = {
      {"2 MB of empty lines", std::vector<std::string>(2'000'000, ""), "\n"},
      {"empty lines parted by CR LF", std::vector<std::string>(300'000, ""), "\r\n"},
      {"as many lines as are shown", Numbered(kShown), "\n"},
      {"one line more than are shown", Numbered(kShown + 1), "\r\n"},
      {"a long line past the shown ones", longPastTheShown, "\n"},
      {"a long last shown line", longLastShown, "\n"},
  };
  fixtures::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("received.txt", Joined(c.lines, c.lineBreak));
    ui::RichEdit memo;
    memo.LoadFromFile(path);
    Draw(memo);

    EXPECT_EQ(ShownLines(memo), FirstShown(c.lines));
    // The lines shown and the note are all the area holds.
    EXPECT_LE(memo.document()->blockCount(), kShown + 1);
    ASSERT_EQ(memo.Count(), static_cast<int>(c.lines.size()));
    EXPECT_EQ(ReadLines(memo), c.lines);
    EXPECT_EQ(memo.Text(), Joined(c.lines));
    // Read from the end back, and out of order, as a search reads them.
    const int n = memo.Count();
    for (int i : {n - 1, n / 2, kShown - 1, n - 2, 0}) EXPECT_EQ(memo.Line(i), c.lines[i]) << i;
    EXPECT_EQ(memo.Line(n), "");
  }
}

// A converter writes its report line by line: the lines it adds past the shown ones are kept,
// counted in the note and read whole, and the area lays out no more of them.
TEST(RichEditManyLines, linesAddedPastTheShownOnesAreKeptAndCounted) {
  ui::RichEdit memo;
  std::vector<std::string> lines = Numbered(kShown - 2);
  memo.SetText(Joined(lines));
  // Two lines in one straddle the last shown line, then more lines come one by one.
  memo.Add("line " + std::to_string(kShown - 2) + "\nline " + std::to_string(kShown - 1) + "\nline " +
           std::to_string(kShown));
  for (int i = kShown + 1; i < kShown + 50; ++i) memo.Add("line " + std::to_string(i));
  memo.Add("");
  memo.Add("two\r\nlines");
  lines = Numbered(kShown + 50);
  lines.insert(lines.end(), {"", "two", "lines"});
  EXPECT_EQ(memo.document()->blockCount(), kShown + 1);
  EXPECT_EQ(ShownLines(memo), FirstShown(lines));
  EXPECT_EQ(ReadLines(memo), lines);
  EXPECT_EQ(memo.Text(), Joined(lines));

  // Added to an area that shows as many lines as it can, a line goes past them at once.
  memo.SetText(Joined(Numbered(kShown)));
  memo.Add("past");
  lines = Numbered(kShown);
  lines.push_back("past");
  EXPECT_EQ(ShownLines(memo), FirstShown(lines));
  EXPECT_EQ(ReadLines(memo), lines);

  // Emptied, the area holds nothing of them and shows no note.
  memo.Clear();
  memo.Add("new");
  EXPECT_EQ(ReadLines(memo), std::vector<std::string>{"new"});
  EXPECT_EQ(ShownLines(memo), std::vector<std::string>{"new"});
}

// Every text area keeps its tab stops at eight characters of its font, as the font changes: a
// report's tab never shrinks to a pixel between two fields, in the report view or in the
// Information window that prints it.
TEST(RichEditTabs, tabStopsFollowTheFontAtEightCharacters) {
  ui::RichEdit area;
  for (const int size : {6, 9, 12}) {
    SCOPED_TRACE(size);
    area.setFont(QFont("Courier New", size));
    EXPECT_DOUBLE_EQ(area.tabStopDistance(), 8 * QFontMetricsF(area.font()).horizontalAdvance(QLatin1Char(' ')));
  }
}

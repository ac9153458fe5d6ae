#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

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

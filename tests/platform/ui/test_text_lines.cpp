// A list of lines in memory reads and writes a text as the report view does: the converters'
// fuzz target runs them on one, the inbox on the view, and both must see the same lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/RichEdit.h"
#include "platform/ui/TextLines.h"

namespace {

std::vector<std::string> LinesOf(const ui::TextLines& text) {
  std::vector<std::string> lines;
  for (int i = -1; i <= text.Count(); ++i) lines.push_back(text.Line(i));
  return lines;
}

// The texts a returned file or a report line may be: line breaks of every kind, at the start,
// together and at the end, empty lines, a text of breaks alone.
const std::string kTexts[] = {
    "",
    "one",
    "one\n",
    "one\r\n",
    "one\r",
    "one\ntwo",
    "one\r\ntwo\r\n",
    "one\rtwo\r",
    "one\n\ntwo\n",
    "one\r\n\r\n",
    "\n",
    "\r\n",
    "\n\n",
    "\r\r\n\n",
    "\none",
    "a\n\rb",
    "ISA*00~\nGS*HC~\n",
    "x\r\n\ny\r",
};

}  // namespace

TEST(LineList, setTextGivesTheLinesOfTheView) {
  for (const std::string& text : kTexts) {
    ui::RichEdit view;
    ui::LineList list;
    view.SetText(text);
    list.SetText(text);
    EXPECT_EQ(list.Count(), view.Count()) << text;
    EXPECT_EQ(LinesOf(list), LinesOf(view)) << text;
  }
}

TEST(LineList, addedLinesAreTheLinesOfTheView) {
  for (const std::string& text : kTexts) {
    ui::RichEdit view;
    ui::LineList list;
    for (ui::TextLines* lines : {static_cast<ui::TextLines*>(&view), static_cast<ui::TextLines*>(&list)}) {
      lines->Add("first");
      lines->Add(text);
      lines->Add("");
      lines->Add("last");
    }
    EXPECT_EQ(list.Count(), view.Count()) << text;
    EXPECT_EQ(LinesOf(list), LinesOf(view)) << text;
  }
}

TEST(LineList, clearLeavesNoLineAndKeepsTheColour) {
  ui::LineList list;
  list.SetText("a\nb\n");
  list.SetTextColor(QColor(255, 0, 0));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Line(0), "");
  EXPECT_EQ(list.TextColor(), QColor(255, 0, 0));
  list.Add("again");
  EXPECT_EQ(LinesOf(list), (std::vector<std::string>{"", "again", ""}));
}

// Splitting X12 text into elements and components.
#include <gtest/gtest.h>

#include "x12/X12Text.h"

namespace {

using Items = std::vector<std::string>;

TEST(SplitElements, Table) {
  struct Case {
    const char* segment;
    Items items;
  } cases[] = {
      {"NM1*IL*1*ABC~", {"NM1", "IL", "1", "ABC"}},
      {"NM1*IL*1*ABC", {"NM1", "IL", "1", "ABC"}},
      {"REF*EA*~", {"REF", "EA", ""}},           // an empty last element is empty, not "~"
      {"A*B~C*D~", {"A", "B~C", "D"}},           // the separator is looked for over the whole text
      {"", {""}},
      {"HL*1**20*1~", {"HL", "1", "", "20", "1"}},
      {"SE*25*0001~\n", {"SE", "25", "0001"}},
      {"ISA*00*          *00*          *ZZ*S              *ZZ*R              *240307*0905*^*00501*000000001*0*P*:~",
       {"ISA", "00", "          ", "00", "          ", "ZZ", "S              ", "ZZ", "R              ", "240307",
        "0905", "^", "00501", "000000001", "0", "P", ":"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    Items list = {"left over"};
    SplitElements(c.segment, '*', '~', list);
    EXPECT_EQ(list, c.items);
  }
}

TEST(SplitElements, UsesTheSeparatorsItIsGiven) {
  Items list;
  SplitElements("CLP|A1|1|100~", '|', '~', list);
  EXPECT_EQ(list, (Items{"CLP", "A1", "1", "100"}));
  SplitElements("CLP*A1*1*100\n", '*', '\n', list);
  EXPECT_EQ(list, (Items{"CLP", "A1", "1", "100"}));
}

TEST(SegmentOfLine, passesOverTheWhiteSpaceAndPaddingThatFollowATerminator) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    std::string segment;
  } cases[] = {
      {"AK5*R*5~", "AK5*R*5~"},
      {" \t\r\n\v\fAK5*R*5~", "AK5*R*5~"},
      {"\0\0AK5*R~ \0"s, "AK5*R~ \0"s},  // only what leads the line
      {"\x1A" "IEA*1*1~", "IEA*1*1~"},
      {"\0\0\0\x1A \t"s, ""},
      {"", ""},
      {"-AK5", "-AK5"},
      {"\x7F" "AK5", "\x7F" "AK5"},
      {"\x1B" "AK5", "\x1B" "AK5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    EXPECT_EQ(std::string(SegmentOfLine(c.line)), c.segment);
  }
}

TEST(SplitByChar, Table) {
  struct Case {
    const char* text;
    Items items;
  } cases[] = {
      {"HC:99213:25", {"HC", "99213", "25"}},
      {"AB:CD::", {"AB", "CD", "", ""}},
      {"", {""}},
      {":", {"", ""}},
      {"plain", {"plain"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Items list = {"left over"};
    SplitByChar(c.text, ':', list);
    EXPECT_EQ(list, c.items);
  }
}

}  // namespace

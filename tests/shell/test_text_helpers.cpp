#include <gtest/gtest.h>

#include "shell/TextHelpers.h"

namespace {

struct Clean {
  std::string in;
  std::string out;
};

}  // namespace

TEST(DigitsOnly, keepsOnlyTheDigits) {
  const Clean cases[] = {
      {"A1-B2 3", "123"},
      {"", ""},
      {"(555) 123-4567", "5551234567"},
      {"abc", ""},
      {"\xC3\xA9"
       "7",
       "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigitsOnly(c.in), c.out) << c.in;
}

TEST(StripX12Delimiters, removesSegmentElementAndComponentSeparatorsAndLineBreaks) {
  const Clean cases[] = {
      {"A*B:C~D\n", "ABCD"},
      {"A*B:C~D\r\n", "ABCD"},
      {"X^Y|Z", "X^Y|Z"},  // repetition separators stay
      {"", ""},
      {"Jos\xC3\xA9*", "Jos\xC3\xA9"},  // other characters stay whole
      {"a\tb", "a\tb"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripX12Delimiters(c.in), c.out) << c.in;
}

TEST(AlphaNumOnly, keepsAsciiLettersDigitsAndWhiteSpace) {
  struct Case {
    std::string in;
    bool keepSpaces;
    std::string out;
  };
  const Case cases[] = {
      {"O'Brien-Smith Jr.", false, "OBrienSmithJr"},
      {"O'Brien-Smith Jr.", true, "OBrienSmith Jr"},
      {"Jos\xC3\xA9 Pe\xC3\xB1"
       "a",
       true, "Jos Pea"},                 // accented letters removed whole
      {"A\tB\nC D", false, "A\tB\nCD"},  // only spaces go
      {"1.0.0.1", true, "1001"},
      {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AlphaNumOnly(c.in, c.keepSpaces), c.out) << c.in;
}

TEST(AlphaNumUnderscoreOnly, keepsUnderscoresAndSpacesOnlyWhenAsked) {
  struct Case {
    std::string in;
    bool keepSpaces, keepUnderscores;
    std::string out;
  };
  const Case cases[] = {
      {"A_B C", true, false, "AB C"}, {"A_B C", false, true, "A_BC"}, {"A_B C", true, true, "A_B C"},
      {"A_B C", false, false, "ABC"}, {"x-y_z!", true, true, "xy_z"}, {"", true, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AlphaNumUnderscoreOnly(c.in, c.keepSpaces, c.keepUnderscores), c.out) << c.in;
}

TEST(TextCleanups, textThatIsNotValidUtf8IsStillCleaned) {
  const std::string broken =
      "AB\xFF"
      "1\xC3";  // a stray byte and a cut-off character
  EXPECT_EQ(DigitsOnly(broken), "1");
  EXPECT_EQ(AlphaNumOnly(broken, false), "AB1");
  EXPECT_EQ(StripX12Delimiters("A*\xFF"), "A\xFF");
}

TEST(PadString, padsOrCutsToTheWidth) {
  struct Case {
    std::string text, pad;
    int width;
    bool padLeft;
    std::string out;
  };
  const Case cases[] = {
      {"12", "0", 5, true, "00012"},
      {"12", " ", 5, false, "12   "},
      {"ABCDEF", " ", 3, false, "ABC"},
      {"ABCDEF", " ", 3, true, "ABC"},  // cutting keeps the first characters either way
      {"AB", "", 5, false, "AB"},       // an empty pad only cuts
      {"AB", "-=", 4, true, "-=-=AB"},  // a pad of two characters adds two per step
      {"ABC", "0", 3, true, "ABC"},
      {"ABC", "0", 0, true, ""},
      {"ABC", "0", -2, false, ""},
      {"", "0", 3, true, "000"},
      {"\xC3\xA9t\xC3\xA9", " ", 4, false, "\xC3\xA9t\xC3\xA9 "},  // counted in characters
      {"\xC3\xA9t\xC3\xA9", " ", 2, false, "\xC3\xA9t"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PadString(c.text, c.pad, c.width, c.padLeft), c.out) << c.text << " width " << c.width;
}

TEST(CutIntoPieces, cutsEveryWidthCharactersAndNeverInsideACharacter) {
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"", 3, {}},
      {"AB", 3, {"AB"}},
      {"ABC", 3, {"ABC"}},
      {"ABCDEFG", 3, {"ABC", "DEF", "G"}},
      {"\xC3\xA9t\xC3\xA9\xC3\xA9", 2, {"\xC3\xA9t", "\xC3\xA9\xC3\xA9"}},
      {"ABC", 0, {"A", "B", "C"}},  // a width below 1 still ends
      {"\x80\x80", 1, {"\x80\x80"}},  // stray continuation bytes stay with what they follow
  };
  for (const auto& c : cases) EXPECT_EQ(CutIntoPieces(c.text, c.width), c.pieces) << c.text << " width " << c.width;
}

TEST(TextCleanups, eachByteIsKeptOrDroppedByItsClassAlone) {
  // A byte of 0x80 or above is part of a character outside ASCII (or a stray byte): dropped by
  // every class that keeps letters, digits or white space; only the delimiter strip keeps it.
  auto digit = [](int c) { return c >= '0' && c <= '9'; };
  auto letter = [](int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto white = [](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    auto kept = [&](const std::string& out) { return out == one; };
    EXPECT_EQ(kept(DigitsOnly(one)), digit(c)) << c;
    EXPECT_EQ(kept(StripX12Delimiters(one)), std::string("*:~\n\r").find(static_cast<char>(c)) == std::string::npos)
        << c;
    EXPECT_EQ(kept(AlphaNumOnly(one, true)), digit(c) || letter(c) || white(c)) << c;
    EXPECT_EQ(kept(AlphaNumOnly(one, false)), digit(c) || letter(c) || (white(c) && c != ' ')) << c;
    EXPECT_EQ(kept(AlphaNumUnderscoreOnly(one, false, true)), digit(c) || letter(c) || c == '_' || (white(c) && c != ' '))
        << c;
    EXPECT_EQ(kept(AlphaNumUnderscoreOnly(one, true, false)), digit(c) || letter(c) || white(c)) << c;
  }
  // A character outside ASCII goes whole, wherever it stands.
  EXPECT_EQ(AlphaNumOnly("A\xC2\xA0" "B\xE2\x82\xAC" "C", true), "ABC");
}

// Rewriting X12 files one segment per line, with the separators read from the ISA segment.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/TempDir.h"
#include "fixtures/TextEdits.h"
#include "x12/X12Normalize.h"

namespace {

using fixtures::ReadAll;
using fixtures::Replace;
using fixtures::Without;
using fixtures::TempDir;

std::string Fixture(const std::string& name) { return ReadAll(std::string(QUORVANE_X12_FIXTURES) + name); }

// The one-line form of a file ended by "~": the ISA, then every further segment after lineEnd.
std::string Expected(const std::string& oneLine, const std::string& isaEnd, const std::string& lineEnd) {
  return oneLine.substr(0, 106) + isaEnd + Replace(oneLine.substr(106), "~", "~" + lineEnd);
}

struct Separators {
  char element = 'x', component = 'x', terminator = 'x';
};

// Names in the folder, temporary files included.
std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
  return out;
}

const std::string kSmallInterchange =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240307*0905*^*00501*000000001*0*P*:~"
    "GS*HC*SENDER*RECEIVER*20240307*0905*1*X*005010X222A1~ST*837*0001*005010X222A1~SE*2*0001~GE*1*1~"
    "IEA*1*000000001~";

TEST(NormalizeANSIFile, RewritesAOneLineFileOneSegmentPerLine) {
  TempDir dir;
  const std::string file = dir.write("claims.837", kSmallInterchange);
  Separators s;
  EXPECT_EQ(NormalizeANSIFileEx(file, s.element, s.component, s.terminator), file);
  EXPECT_EQ(ReadAll(file), Expected(kSmallInterchange, "\r", "\n"));
  EXPECT_EQ(s.element, '*');
  EXPECT_EQ(s.component, ':');
  EXPECT_EQ(s.terminator, '~');
  // Normalising the result again changes nothing.
  const std::string once = ReadAll(file);
  NormalizeANSIFile(file);
  EXPECT_EQ(ReadAll(file), once);
  EXPECT_EQ(Names(dir), std::vector<std::string>{"claims.837"});  // no temporary file left
}

TEST(NormalizeANSIFile, LineBreaksAfterSegmentsGiveTheSameResult) {
  const std::string withLF = Fixture("999_rejected__imsweb.txt");
  const std::string oneLine = Without(withLF, "\r\n");
  const std::string expected = Expected(oneLine, "\r", "\n");
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"LF", withLF},
      {"CR LF", Replace(withLF, "\n", "\r\n")},
      {"one line", oneLine},
      {"blank lines first", "\r\n\r\n" + withLF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.write("ack.999", c.content);
    Separators s;
    NormalizeANSIFileEx(file, s.element, s.component, s.terminator);
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_EQ(s.component, '|');  // this 999 names "|" as its component separator
  }
}

TEST(NormalizeANSIFile, ReadsTheSeparatorsOfPublicSamples) {
  struct Case {
    const char* file;
    char component;
  } cases[] = {
      {"277CA_rejected__imsweb.txt", '|'},
      {"835_denials_PLB__moovx12.txt", '>'},
      {"835_emedny_sample__edi835parser.txt", ':'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const std::string original = Fixture(c.file);
    const std::string file = dir.write(c.file, original);
    Separators s;
    NormalizeANSIFileEx(file, s.element, s.component, s.terminator);
    EXPECT_EQ(s.element, '*');
    EXPECT_EQ(s.component, c.component);
    EXPECT_EQ(s.terminator, '~');
    EXPECT_EQ(ReadAll(file), Expected(Without(original, "\r\n"), "\r", "\n"));
  }
}

TEST(NormalizeANSIFile, ALineFeedTerminatorKeepsItsLineBreaks) {
  const std::string isa = Replace(kSmallInterchange.substr(0, 106), "~", "\n");
  const std::string content = isa + "GS*HC*S*R*20240307*0905*1*X*005010X222A1\r\nST*837*0001\r\nSE*2*0001\n";
  TempDir dir;
  const std::string file = dir.write("lf.837", content);
  Separators s;
  NormalizeANSIFileEx(file, s.element, s.component, s.terminator);
  EXPECT_EQ(s.terminator, '\n');
  EXPECT_EQ(ReadAll(file), Without(content, "\r"));  // CR dropped, no extra break after the ISA
}

TEST(NormalizeANSIFile, JoinsALineBreakInsideTheISA) {
  const std::string broken = kSmallInterchange.substr(0, 40) + "\r\n" + kSmallInterchange.substr(40);
  TempDir dir;
  const std::string file = dir.write("broken.837", broken);
  Separators s;
  NormalizeANSIFileEx(file, s.element, s.component, s.terminator);
  EXPECT_EQ(s.element, '*');
  EXPECT_EQ(s.component, ':');
  EXPECT_EQ(s.terminator, '~');
  EXPECT_EQ(ReadAll(file), Expected(kSmallInterchange, "\r", "\n"));
}

// Files as clearinghouses and mail programs pass them on: a byte-order mark, blank lines
// before the ISA, and lines wrapped at a fixed width, which may break the ISA anywhere.
TEST(NormalizeANSIFile, ReadsAnISAWrappedOrPrecededByAByteOrderMarkOrBlankLines) {
  const std::string& x = kSmallInterchange;
  std::string wrapped80;
  for (size_t at = 0; at < x.size(); at += 80) wrapped80 += x.substr(at, 80) + "\r\n";
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF" + x},
      {"byte-order mark and blank lines", "\xEF\xBB\xBF\r\n  \r\n\t\n" + x},
      {"break after ISA", x.substr(0, 3) + "\r\n" + x.substr(3)},
      {"break before ISA16", x.substr(0, 104) + "\r\n" + x.substr(104)},
      {"break before the terminator", x.substr(0, 105) + "\r\n" + x.substr(105)},
      {"LF before the terminator", x.substr(0, 105) + "\n" + x.substr(105)},
      {"wrapped at 80 columns", wrapped80},
      {"wrapped at 80 columns after a byte-order mark", "\xEF\xBB\xBF" + wrapped80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.write("wrapped.837", c.content);
    Separators s;
    NormalizeANSIFileEx(file, s.element, s.component, s.terminator);
    EXPECT_EQ(s.element, '*');
    EXPECT_EQ(s.component, ':');
    EXPECT_EQ(s.terminator, '~');
    EXPECT_EQ(ReadAll(file), Expected(x, "\r", "\n"));
  }
}

TEST(NormalizeANSIFile, ALineBreakTerminatorStillEndsTheISAWhenTheISAIsWrapped) {
  const std::string isa = kSmallInterchange.substr(0, 105);  // without its terminator
  const std::string rest = "GS*HC*S*R*20240307*0905*1*X*005010X222A1\nST*837*0001\nSE*2*0001\n";
  struct Case {
    const char* name;
    std::string content;
    char terminator;
  } cases[] = {
      {"LF after ISA16", isa + "\n" + rest, '\n'},
      {"LF after a wrapped ISA16", isa.substr(0, 104) + "\n" + isa.substr(104) + "\n" + rest, '\n'},
      {"blank line after the ISA", isa + "\n\n" + rest, '\n'},
      {"CR LF after ISA16", isa + "\r\n" + Replace(rest, "\n", "\r\n"), '\r'},
      {"blank lines between segments", isa + "\n" + Replace(rest, "\n", "\n\n"), '\n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.write("lf.837", c.content);
    Separators s;
    NormalizeANSIFileEx(file, s.element, s.component, s.terminator);
    EXPECT_EQ(s.component, ':');
    EXPECT_EQ(s.terminator, c.terminator);
    const std::string lines = c.terminator == '\n' ? rest : Replace(rest, "\n", "\r");
    EXPECT_EQ(ReadAll(file), isa + c.terminator + lines);
  }
}

// Separators that would cut the file at the wrong places: the file stays as it was.
TEST(NormalizeANSIFile, RefusesSeparatorsThatCannotBeRight) {
  const std::string isa = kSmallInterchange.substr(0, 104);  // up to the separator before ISA16
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"no terminator: the next segment follows ISA16", isa + ":GS*HC*S*R~ST*837*0001~"},
      {"ISA16 a letter", isa + "A~GS*HC*S*R~"},
      {"ISA16 the element separator", isa + "*~GS*HC*S*R~"},
      {"terminator equal to ISA16", isa + "::GS*HC*S*R:"},
      {"ISA alone", "ISA"},
      {"ISA and blank lines only", "\xEF\xBB\xBF\r\nISA\r\n"},
      {"ISA16 at the very end", isa + ":"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.write("bad.837", c.content);
    Separators s;
    EXPECT_THROW(NormalizeANSIFileEx(file, s.element, s.component, s.terminator), X12FormatError);
    EXPECT_EQ(ReadAll(file), c.content);
    EXPECT_EQ(s.element, 'x');  // not set
    EXPECT_EQ(Names(dir), std::vector<std::string>{"bad.837"});
  }
}

TEST(BeginsWithISA, passesOverAByteOrderMarkAndBlankLinesOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"ISA*00", true},
      {"\xEF\xBB\xBFISA*00", true},
      {"\r\n \t\r\nISA*00", true},
      {"\xEF\xBB\xBF\n\nISA", true},
      {"", false},
      {"IS", false},
      {"isa*00", false},
      {"ST*835*1234~", false},
      {"x\nISA*00", false},
      {"\n\xEF\xBB\xBFISA*00", false},  // a mark only at the very beginning
  };
  for (const auto& [text, isX12] : cases) EXPECT_EQ(BeginsWithISA(text), isX12) << text;
}

TEST(NormalizeANSIFile, AMissingFileIsLeftAloneAndItsNameReturned) {
  TempDir dir;
  const std::string file = dir.file("none.999");
  Separators s;
  EXPECT_EQ(NormalizeANSIFileEx(file, s.element, s.component, s.terminator), file);
  EXPECT_EQ(NewNormalizeEx(file, s.element, s.component, s.terminator), file);
  EXPECT_EQ(StripCRLF(file), file);
  EXPECT_EQ(s.element, 'x');  // not set
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(Names(dir).empty());
}

TEST(NormalizeANSIFile, AFileNamedLikeItsTemporaryFileIsRewritten) {
  TempDir dir;
  const std::string file = dir.write("report.new", kSmallInterchange);
  NormalizeANSIFile(file);
  EXPECT_EQ(ReadAll(file), Expected(kSmallInterchange, "\r", "\n"));
  EXPECT_EQ(Names(dir), std::vector<std::string>{"report.new"});
}

// Files whose ISA cannot be read: a clear error, and the file stays as it was.
TEST(NormalizeANSIFile, AnIncompleteOrMissingISAIsAnErrorAndTheFileIsKept) {
  const std::string shortISA06 =
      "ISA*00*          *00*          *ZZ*SENDER*ZZ*RECEIVER       *240307*0905*^*00501*000000001*0*P*:~"
      "GS*HC*S*R~ST*837*0001~";
  struct Case {
    const char* name;
    std::string content;
    bool fixedWidth;  // which rewriter fails: the fixed-width one, or both
  } cases[] = {
      {"truncated ISA", kSmallInterchange.substr(0, 60), false},
      {"ISA cut before its last two characters", kSmallInterchange.substr(0, 104), false},
      {"empty file", "", false},
      {"no ISA", Fixture("835_blue_cross_nc_sample__edi835parser.txt"), false},
      {"ISA06 not padded", shortISA06, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.write("bad.999", c.content);
    Separators s;
    EXPECT_THROW(NormalizeANSIFileEx(file, s.element, s.component, s.terminator), X12FormatError);
    EXPECT_EQ(ReadAll(file), c.content);
    if (!c.fixedWidth) {
      EXPECT_THROW(NewNormalizeEx(file, s.element, s.component, s.terminator), X12FormatError);
      EXPECT_EQ(ReadAll(file), c.content);
    }
    EXPECT_EQ(Names(dir), std::vector<std::string>{"bad.999"});
  }
}

TEST(NewNormalize, EndsEverySegmentWithCRIncludingTheISA) {
  TempDir dir;
  const std::string withLF = Fixture("999_rejected__imsweb.txt");
  const std::string file = dir.write("ack.999", Replace(withLF, "\n", "\r\n"));
  Separators s;
  EXPECT_EQ(NewNormalizeEx(file, s.element, s.component, s.terminator), file);
  EXPECT_EQ(s.element, '*');
  EXPECT_EQ(s.component, '|');
  EXPECT_EQ(s.terminator, '~');
  const std::string expected = Expected(Without(withLF, "\r\n"), "\r", "\r");
  EXPECT_EQ(ReadAll(file), expected);
  NewNormalize(file);
  EXPECT_EQ(ReadAll(file), expected);
}

TEST(NewNormalize, CountsSeparatorsSoAShortISA06IsReadCorrectly) {
  const std::string content =
      "ISA*00*          *00*          *ZZ*SENDER*ZZ*RECEIVER       *240307*0905*^*00501*000000001*0*P*>~"
      "GS*HC*S*R~ST*837*0001~";
  TempDir dir;
  const std::string file = dir.write("short.837", content);
  Separators s;
  NewNormalizeEx(file, s.element, s.component, s.terminator);
  EXPECT_EQ(s.element, '*');
  EXPECT_EQ(s.component, '>');
  EXPECT_EQ(s.terminator, '~');
  const size_t isaEnd = content.find('~') + 1;
  EXPECT_EQ(ReadAll(file), content.substr(0, isaEnd) + "\rGS*HC*S*R~\rST*837*0001~\r");
}

TEST(StripCRLF, JoinsAllSegmentsOnOneLine) {
  const std::string withLF = Fixture("999_rejected__imsweb.txt");
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {{"LF", withLF}, {"CR LF", Replace(withLF, "\n", "\r\n")}, {"one line", Without(withLF, "\n")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.write("ack.999", c.content);
    EXPECT_EQ(StripCRLF(file), file);
    EXPECT_EQ(ReadAll(file), Without(withLF, "\r\n"));
    EXPECT_EQ(Names(dir), std::vector<std::string>{"ack.999"});
  }
}

}  // namespace

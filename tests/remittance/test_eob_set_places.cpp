// Where the 835 reader starts reading a set. A set of a many-set file read at the place an
// earlier reading of the unchanged file found it gives the rows, and the messages, of a reading
// from the file's start; a file changed since is read right. And the stream the reader takes its
// segments from, a piece at a time, across the places where it reads the next piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "remittance/EobReaderParts.h"
#include "test_eob_reader_fixture.h"

namespace {

enum class Layout { Lines, CrLf, OneLine, NoTerminators };

const char* NameOf(Layout layout) {
  switch (layout) {
    case Layout::Lines: return "lines";
    case Layout::CrLf: return "crlf";
    case Layout::OneLine: return "one-line";
    case Layout::NoTerminators: return "no-terminators";
  }
  return "";
}

// An 835 of one interchange holding the sets (their ST02 numbers, in this order), each a check
// of its own with two claims, in the layout. Every set is as long as any other of one digit.
std::string Remittance(const std::vector<int>& sets, Layout layout) {
  const std::string end = layout == Layout::Lines           ? "~\n"
                          : layout == Layout::CrLf          ? "~\r\n"
                          : layout == Layout::OneLine       ? "~"
                                                            : "\n";
  std::string out;
  auto seg = [&](const std::string& s) { out += s + end; };
  seg("ISA*00*          *00*          *ZZ*ACMEINS        *ZZ*GOODCLINIC     *240302*0815*^*00501*000000101*0*P*:");
  seg("GS*HP*ACMEINS*GOODCLINIC*20240302*0815*101*X*005010X221A1");
  for (int s : sets) {
    const std::string n = std::to_string(s), st02 = "000" + n;
    int count = 0;
    auto body = [&](const std::string& x) {
      seg(x);
      ++count;
    };
    body("ST*835*" + st02);
    body("BPR*I*1" + n + "0.00*C*CHK************2024030" + n);
    body("TRN*1*CK100" + n + "*1512345678");
    body("N1*PR*ACME INSURANCE*XV*87726");
    body("N1*PE*GOOD CLINIC*XX*1234567893");
    body("REF*TJ*741852963");
    body("LX*1");
    for (int c = 1; c <= 2; ++c) {
      const std::string k = n + std::to_string(c);
      body("CLP*PC" + k + "*1*200*" + n + "5*20*12*CLAIM" + k + "*11*1");
      body("NM1*QC*1*DOE" + k + "*JANE****MI*W" + k);
      body("DTM*232*2024021" + std::to_string(c));
      body("SVC*HC:9921" + n + "*120*" + n + "0**1");
      body("DTM*472*2024021" + std::to_string(c));
      body("CAS*CO*45*2" + n);
      body("REF*6R*" + k);
      body("AMT*B6*10" + n);
    }
    seg("SE*" + std::to_string(count + 1) + "*" + st02);
  }
  seg("GE*" + std::to_string(sets.size()) + "*101");
  seg("IEA*1*000000101");
  return out;
}

}  // namespace

class EobSetPlacesTest : public eobtest::HandMadeTest {
 protected:
  // The sets the reading of the stored file has kept places of.
  size_t PlacesKept(const std::string& name) {
    const eobreader::SetPlaces* places = eobreader::PlacesOf(EraFolder() + name);
    return places ? places->sets.size() : 0;
  }

  // The working tables of the set st02 of the text read from its start: from a copy stored
  // under a name no reading has met. The EOB id is used for it.
  std::string FromTheStart(const std::string& text, const std::string& st02, int64_t id) {
    const std::string name = "start-" + std::to_string(id) + ".835";
    EXPECT_TRUE(ReadText(name, text, "000000101", st02, id)) << st02;
    return eobtest::Listing(Folder(id));
  }

  // The message the clerk got last, without the file's name.
  std::string LastMessage(const std::string& name) {
    if (answers.Texts().empty()) return "";
    std::string text = answers.Texts().back();
    const std::string path = EraFolder() + name;
    const size_t at = text.find(path);
    if (at != std::string::npos) text.replace(at, path.size(), "FILE");
    return text;
  }
};

// The sets are read in an order that reads beyond the places known (from the last of them) and
// among them (at their own): each gives what a reading from the file's start gives, in every
// layout, and the places found are kept.
TEST_F(EobSetPlacesTest, aSetReadAtItsPlaceGivesTheRowsOfAReadingFromTheStart) {
  struct Read {
    int set;
    size_t placesAfter;
  };
  const Read order[] = {{2, 2}, {4, 4}, {1, 4}, {5, 5}, {3, 5}};
  int64_t id = 0;
  for (Layout layout : {Layout::Lines, Layout::CrLf, Layout::OneLine, Layout::NoTerminators}) {
    const std::string text = Remittance({1, 2, 3, 4, 5}, layout);
    const std::string name = std::string("many-") + NameOf(layout) + ".835";
    Store(name, text);
    for (const Read& r : order) {
      const std::string st02 = "000" + std::to_string(r.set);
      SCOPED_TRACE(std::string(NameOf(layout)) + " " + st02);
      ASSERT_TRUE(Prepare(name, st02, "000000101", "ACME1", ++id));
      const std::string placed = eobtest::Listing(Folder(id));
      EXPECT_EQ(PlacesKept(name), r.placesAfter);
      EXPECT_EQ(placed, FromTheStart(text, st02, ++id));
      EXPECT_NE(placed.find("CK100" + std::to_string(r.set)), std::string::npos);
    }
  }
  EXPECT_TRUE(answers.Texts().empty());
}

// A bad value in a set read at its place is told with the line it is on in the file, as a
// reading from the start tells it; the places stay, and the sets after it are still read.
TEST_F(EobSetPlacesTest, aBadSegmentReadAtItsPlaceIsToldWithItsLine) {
  const std::string text =
      eobtest::Replaced(Remittance({1, 2, 3, 4}, Layout::Lines), "CLP*PC31*1*200*35*20*12*CLAIM31*11*1",
                        "CLP*PC31*1*2X0*35*20*12*CLAIM31*11*1");
  Store("bad.835", text);
  ASSERT_TRUE(Prepare("bad.835", "0004", "000000101", "ACME1", 1));
  ASSERT_EQ(PlacesKept("bad.835"), 4u);

  EXPECT_FALSE(Prepare("bad.835", "0003", "000000101", "ACME1", 2));
  const std::string placed = LastMessage("bad.835");
  const size_t line = 1 + std::count(text.begin(), text.begin() + text.find("CLP*PC31"), '\n');
  EXPECT_NE(placed.find("The CLP segment on line " + std::to_string(line) +
                        " has the total charge \"2X0\", which is no amount"),
            std::string::npos)
      << placed;
  Store("bad-copy.835", text);
  EXPECT_FALSE(Prepare("bad-copy.835", "0003", "000000101", "ACME1", 3));
  EXPECT_EQ(LastMessage("bad-copy.835"), placed);
  EXPECT_EQ(PlacesKept("bad.835"), 4u);
}

// The file is stored anew after its places were found: a reading of it reads the set the file
// now holds, or tells what is wrong with it as a reading from the start does.
TEST_F(EobSetPlacesTest, aFileChangedSinceItsPlacesWereFoundIsReadRight) {
  struct Case {
    const char* change;
    std::vector<int> now;   // the sets the file holds now
    bool sameTime;          // stored with the modification time it had
    const char* cutBefore;  // the file cut just before this segment (nullptr: whole)
    const char* read;       // the set read after the change
    const char* check;      // the check number the set read has now (nullptr: not read)
  };
  const Case cases[] = {
      {"the sets in the other order, of the same size and time", {3, 2, 1}, true, nullptr, "0003", "CK1003"},
      {"the sets in the other order, at another time", {3, 2, 1}, false, nullptr, "0001", "CK1001"},
      // Its place still holds a set 0003, but the file's first one comes before it.
      {"another set 0003 before the last, of the same size", {3, 2, 3}, false, nullptr, "0003", "CK9003"},
      {"a set more before them", {4, 1, 2, 3}, false, nullptr, "0002", "CK1002"},
      {"a set fewer", {2, 3}, true, nullptr, "0002", "CK1002"},
      {"cut short within the set", {1, 2, 3}, true, "CLP*PC22", "0002", nullptr},
      {"cut short before the set", {1, 2, 3}, true, "ST*835*0003", "0003", nullptr},
  };
  int64_t id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const std::string name = "changed-" + std::to_string(id) + ".835";
    Store(name, Remittance({1, 2, 3}, Layout::Lines));
    ASSERT_TRUE(Prepare(name, "0003", "000000101", "ACME1", ++id));
    ASSERT_EQ(PlacesKept(name), 3u);
    os::FileTime before;
    ASSERT_TRUE(os::GetFileModified(EraFolder() + name, before));

    std::string now = Remittance(c.now, Layout::Lines);
    if (c.now.front() == c.now.back()) now.replace(now.find("CK1"), 3, "CK9");  // the first set told apart
    if (c.cutBefore) now.resize(now.find(c.cutBefore));
    Store(name, now);
    if (c.sameTime) {
      ASSERT_TRUE(os::SetFileModified(EraFolder() + name, before));
    }

    const size_t shown = answers.Texts().size();
    const bool read = Prepare(name, c.read, "000000101", "ACME1", ++id);
    const std::string rows = read ? eobtest::Listing(Folder(id)) : LastMessage(name);
    const std::string copy = "copy-" + std::to_string(id) + ".835";
    Store(copy, now);
    EXPECT_EQ(Prepare(copy, c.read, "000000101", "ACME1", ++id), read);
    EXPECT_EQ(read ? eobtest::Listing(Folder(id)) : LastMessage(copy), rows);
    EXPECT_EQ(answers.Texts().size(), shown + (read ? 0 : 2));
    EXPECT_EQ(read, c.check != nullptr);
    if (c.check) {
      EXPECT_NE(rows.find(c.check), std::string::npos) << rows;
    }
  }
}

// Lines before the file's first ISA are passed over whole, whatever they hold: an ST among them
// begins no set, and one longer than the stream reads at once is passed like any other.
TEST_F(EobSetPlacesTest, linesBeforeTheFirstInterchangeAreNoSegments) {
  const std::string text = Remittance({1, 2}, Layout::Lines);
  ASSERT_TRUE(ReadText("plain.835", text, "000000101", "0002", 1));
  const std::string plain = eobtest::Listing(Folder(1));
  const std::string before[] = {
      "a line of text\n",
      "ST*835*0002~\nBPR*I*999.00*C*CHK~\nSE*3*0002~\n",
      std::string(200000, 'X') + "\n",
      "\r\n\r\n",
      "xxISA*00*" + std::string(110, ' ') + "~\n",
  };
  int64_t id = 1;
  for (const std::string& junk : before) {
    SCOPED_TRACE(junk.substr(0, 20));
    ++id;
    ASSERT_TRUE(ReadText("junk-" + std::to_string(id) + ".835", junk + text, "000000101", "0002", id));
    EXPECT_EQ(eobtest::Listing(Folder(id)), plain);
  }
}

// ---- The segment stream ----

namespace {

struct Piece {
  std::string text;
  size_t line;
  uint64_t offset;
  bool beginsLine;
  std::string ahead;  // Peek(106) before it
  bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.text.size() << " chars \"" << p.text.substr(0, 20) << "\", line " << p.line << ", at "
             << p.offset << (p.beginsLine ? ", begins its line" : "") << "}";
}

// The segments of text as the reader takes them: its lines (ending at LF, CR or CR LF), each
// split after every terminator followed by more of the line.
std::vector<Piece> Expected(const std::string& text, char terminator) {
  std::vector<Piece> out;
  size_t at = 0, line = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    bool begins = true;
    while (true) {
      const std::string rest = text.substr(at, end - at);
      size_t cut = rest.find(terminator);
      cut = cut == std::string::npos || cut + 1 >= rest.size() ? rest.size() : cut + 1;
      out.push_back({rest.substr(0, cut), line, at, begins, rest.substr(0, 106)});
      at += cut;
      begins = false;
      if (at == end) break;
    }
    at = end;
    if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    ++line;
  }
  return out;
}

// The segments as the source gives them; passing: only those it stops at when it passes over
// every segment that does not begin with "ST" or "ISA".
std::vector<Piece> Streamed(const std::string& text, char terminator, bool passing = false) {
  std::istringstream in(text);
  eobreader::SegmentSource source(in);
  std::vector<Piece> out;
  while (!source.AtEnd()) {
    if (passing) {
      source.PassUntilSetOrInterchange(true, terminator);
      if (source.AtEnd()) break;
    }
    const std::string ahead(source.Peek(106));
    const std::string segment(source.Next(true, terminator));
    out.push_back({segment, source.line(), source.offset(), source.beginsLine(), ahead});
  }
  return out;
}

}  // namespace

// A segment, a line end (CR LF too) or the text a segment begins with lies across the end of
// what the stream read so far, or a segment is longer than all it read at once: the segments,
// their lines and places are those of the text taken whole, and passing over segments stops at
// each that begins a set or an interchange, with its line and place.
TEST(SegmentSource, segmentsAcrossThePiecesOfTheStream) {
  const size_t piece = size_t{1} << 16;
  std::vector<size_t> lengths;
  for (size_t n = piece - 130; n <= piece + 4; ++n) lengths.push_back(n);
  lengths.push_back(3 * piece + 17);
  for (const char* end : {"\n", "\r\n", "\r", ""}) {
    for (size_t length : lengths) {
      SCOPED_TRACE(std::to_string(length) + " " + (std::string(end) == "\r\n" ? "CR LF" : end));
      const std::string text = "REF*XX*" + std::string(length, 'A') + "~" + end + "ISA*00*" + std::string(120, 'B') +
                               "~" + end + "AB*1~ST*2~" + end + end + "EF*3~~" + end + "ST*835*9~" + end + "GH*4";
      const std::vector<Piece> expected = Expected(text, '~');
      ASSERT_EQ(Streamed(text, '~'), expected);
      std::vector<Piece> starts;
      for (const Piece& p : expected) {
        if (p.text.starts_with("ST") || p.text.starts_with("ISA")) starts.push_back(p);
      }
      ASSERT_EQ(starts.size(), 3u);
      ASSERT_EQ(Streamed(text, '~', true), starts);
    }
  }
}

// The stream goes on at a place read before, within what it holds and before it: the segment
// there comes again with its line.
TEST(SegmentSource, goesOnAtAPlaceReadBefore) {
  const std::string text = std::string("AB*1~\n") + "REF*XX*" + std::string(200000, 'A') + "~\nCD*2~EF*3~\nGH*4~\n";
  std::istringstream in(text);
  eobreader::SegmentSource source(in);
  std::vector<Piece> first;
  while (!source.AtEnd()) {
    const std::string segment(source.Next(true, '~'));
    first.push_back({segment, source.line(), source.offset(), source.beginsLine(), ""});
  }
  ASSERT_EQ(first.size(), 5u);
  for (size_t k : {4u, 2u, 0u, 3u}) {
    SCOPED_TRACE(k);
    source.MoveTo(first[k].offset, first[k].line);
    ASSERT_FALSE(source.AtEnd());
    EXPECT_EQ(std::string(source.Next(true, '~')), first[k].text);
    EXPECT_EQ(source.line(), first[k].line);
    EXPECT_EQ(source.offset(), first[k].offset);
  }
  source.MoveTo(text.size() + 10, 9);
  EXPECT_TRUE(source.AtEnd());
}

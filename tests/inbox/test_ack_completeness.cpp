// "Process this report" on a 997 or 999 that did not arrive whole or is not its own: only
// transaction sets whose SE counts their segments and names them, in functional groups whose GE
// counts their sets and names them, in interchanges whose IEA counts their groups and names them,
// in a file that ends with an IEA, change claims; the clerk is told why the others mark nothing.
// White space after a terminator and padding after the last IEA are no segments. Over the claim file the 837P builder wrote and
// intake took in, acknowledgments taken in the same way, and the inbox's catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "inbox/AckFixture.h"
#include "platform/db/Query.h"

namespace {

using acktest::AckTest;
using acktest::Interchange;
using acktest::Rows;

namespace fs = std::filesystem;

constexpr const char* kNoSE = "-";  // a set cut before its SE

Rows Cat(std::initializer_list<Rows> parts) {
  Rows out;
  for (const Rows& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

class AckCompleteness : public AckTest {
 protected:
  AckCompleteness() { inbox->connPostTransmit.SetConnectPath(gReportDir); }
  ~AckCompleteness() override { inbox->tblReports.Close(); }

  // The answer to one set of the sent claim file: rejected, with an error in the claim's CLM.
  Rows Rejecting(const std::string& kind, char claim) const {
    const std::string ak = kind == "997" ? "AK" : "IK";
    return {"AK2*837*" + SetOf(claim) + "*005010X222A1",
            ak + "3*CLM*" + std::to_string(ClmPosition(claim)) + "*2300*8", ak + "5*R*5"};
  }
  // An acknowledgment transaction set for the sent claim file; se: "right" for its right
  // count, kNoSE for none, else SE01 as given.
  static Rows Set(const std::string& kind, const std::string& st02, const Rows& body,
                  const std::string& se = "right") {
    Rows segments{"ST*" + kind + "*" + st02, std::string("AK1*HC*") + kControl + "*005010X222A1"};
    segments.insert(segments.end(), body.begin(), body.end());
    segments.push_back("AK9*R*1*1*0");
    if (se == "right")
      segments.push_back("SE*" + std::to_string(segments.size() + 1) + "*" + st02);
    else if (se != kNoSE)
      segments.push_back("SE*" + se + "*" + st02);
    return segments;
  }
  static Rows Gs(const std::string& kind) {
    return {"GS*FA*CLEARINGHOUSE*SUB001*20240202*0905*777*X*005010X23" +
            std::string(kind == "997" ? "0" : "1A1")};
  }
  // A file that ends properly: the functional group of the sets, then GE (counting them) and IEA.
  static std::string Ended(const std::string& kind, std::initializer_list<Rows> sets) {
    const Rows segments = Cat(sets);
    const auto count = std::count_if(segments.begin(), segments.end(),
                                     [](const std::string& s) { return s.rfind("ST*", 0) == 0; });
    return Interchange(Cat({Gs(kind), segments, {"GE*" + std::to_string(count) + "*777"}}));
  }
  // A file cut short: the ISA and the segments, without GE or IEA after them.
  static std::string Cut(const Rows& segments) {
    std::string out = acktest::Isa();
    for (const std::string& s : segments) out += s + "~";
    return out;
  }
  static std::string CutShort(const std::string& kind, std::initializer_list<Rows> sets) {
    return Cut(Cat({Gs(kind), Cat(sets)}));
  }

  // Focuses the catalogue row of the name, not yet processed (intake ticks some partners'
  // acknowledgments processed as they come), and runs "Process this report".
  void ProcessThisReport(const std::string& name) {
    Unprocess(name);
    inbox->tblReports.Close();
    inbox->tblReports.Open();
    inbox->cxGrid1DBTableView1->Reload();
    ASSERT_TRUE(inbox->tblReports.FindKey({name})) << name;
    inbox->cxGrid1DBTableView1->SyncToTable();
    inbox->ToolButton1->trigger();
  }
  Rows MessagesSince(std::size_t mark) const {
    const Rows all = answers.Texts();
    return Rows(all.begin() + static_cast<std::ptrdiff_t>(std::min(mark, all.size())), all.end());
  }
  bool Processed(const std::string& name) {
    db::Connection connection(gReportDir);
    db::Query q(&connection);
    q.SQL.Add("Select Processed From ediFiles Where FileName = :fil");
    q.ParamByName("fil").SetString(name);
    q.Open();
    EXPECT_FALSE(q.IsEmpty()) << name;
    return !q.IsEmpty() && q.FieldByName("Processed").AsBoolean();
  }

  struct Case {
    std::string name;
    // The acknowledgment of the kind: its whole text.
    std::function<std::string(const std::string& kind)> file;
    std::string statuses;  // "Claim Status 1" of A to E afterwards
    // What the clerk is told, after "The acknowledgment NAME is incomplete: " (or "is damaged: ").
    std::string message;
    bool processed;
    bool damaged = false;
  };
  // Each case as a 997 and as a 999: taken in, processed as the clerk does, then the claims, the
  // messages and the catalogue's Processed mark.
  void Run(const std::vector<Case>& cases) {
    for (const std::string kind : {"997", "999"}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(kind + ": " + c.name);
        ResetStatuses();
        const std::string name = "ACK" + std::to_string(++taken_) + "." + kind;
        const std::size_t mark = answers.Texts().size();
        TakeIn(name, c.file(kind));
        ProcessThisReport(name);
        EXPECT_EQ(ClaimRows(), Expected(c.statuses));
        const std::string said = "The acknowledgment " + name + (c.damaged ? " is damaged: " : " is incomplete: ");
        EXPECT_EQ(MessagesSince(mark), c.message.empty() ? Rows{} : Rows{said + c.message});
        EXPECT_EQ(Processed(name), c.processed);
      }
    }
  }

 private:
  int taken_ = 0;
};

TEST_F(AckCompleteness, onlyWholeSetsOfAFileThatEndsMarkClaimsAndTheClerkIsToldWhy) {
  const std::string notEnded = "it does not end with an IEA segment. No claim is marked for it.";
  const std::string ta1 = std::string("TA1*") + kControl + "*240201*0000*R*022";
  using K = const std::string&;
  const std::vector<Case> cases = {
      {"a whole set rejecting the first 837 set",
       [&](K k) { return Ended(k, {Set(k, "0001", Rejecting(k, 'B'))}); }, "13122", "", true},
      {"the set answering both 837 sets cut after its last answer: no SE, GE or IEA",
       [&](K k) {
         return CutShort(k, {Set(k, "0001", Cat({Rejecting(k, 'B'), Rejecting(k, 'D')}), kNoSE)});
       },
       "22222", notEnded, false},
      {"a set without its SE in a file that ends",
       [&](K k) {
         return Ended(k, {Set(k, "0001", Cat({Rejecting(k, 'B'), Rejecting(k, 'D')}), kNoSE)});
       },
       "22222", "transaction set 0001 ends without an SE segment. No claim is marked for it.", true},
      {"an SE that counts one segment too few",
       [&](K k) { return Ended(k, {Set(k, "0001", Rejecting(k, 'B'), "6")}); }, "22222",
       "transaction set 0001 holds 7 segments, but its SE segment gives 6. No claim is marked for it.", true},
      {"an SE without a count", [&](K k) { return Ended(k, {Set(k, "0001", Rejecting(k, 'B'), "")}); },
       "22222",
       "transaction set 0001 holds 7 segments, but its SE segment gives no count. No claim is marked for it.",
       true},
      {"a whole set, then a set cut short with the file",
       [&](K k) {
         return CutShort(k, {Set(k, "0001", Rejecting(k, 'B')), Set(k, "0002", Rejecting(k, 'D'), kNoSE)});
       },
       "22222", notEnded, false},
      {"a whole set, then a set without its SE, in a file that ends: the whole one marks",
       [&](K k) {
         return Ended(k, {Set(k, "0001", Rejecting(k, 'B')), Set(k, "0002", Rejecting(k, 'D'), kNoSE)});
       },
       "13122", "transaction set 0002 ends without an SE segment. No claim is marked for it.", true},
      {"two sets passed over",
       [&](K k) {
         return Ended(k, {Set(k, "0001", Rejecting(k, 'B'), "9"), Set(k, "0002", Rejecting(k, 'D'), kNoSE)});
       },
       "22222",
       "transaction set 0001 holds 7 segments, but its SE segment gives 9; "
       "transaction set 0002 ends without an SE segment. No claim is marked for them.",
       true},
      {"acknowledgment segments outside every transaction set",
       [&](K k) {
         return Ended(k, {{std::string("AK1*HC*") + kControl}, Rejecting(k, 'B')});
       },
       "22222", "it names a claim file outside every transaction set. No claim is marked for it.", true},
      {"a rejecting TA1 in a whole file", [&](K) { return Interchange({ta1}); }, "11111", "", true},
      {"a rejecting TA1 in a file cut short", [&](K) { return Cut({ta1}); }, "22222", notEnded, false},
  };
  Run(cases);
}

// The text with the first from replaced by to.
std::string Edited(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
// The text with fill after every segment terminator.
std::string FilledAfterTerminators(const std::string& text, const std::string& fill) {
  std::string out;
  for (const char c : text) out += c == '~' ? "~" + fill : std::string(1, c);
  return out;
}

TEST_F(AckCompleteness, eachInterchangeGroupAndSetIsJudgedOnItsOwnTrailerAndWhiteSpaceIsNoSegment) {
  const std::string ta1 = std::string("TA1*") + kControl + "*240201*0000*R*022";
  using K = const std::string&;
  // The whole acknowledgment rejecting B (an error in its CLM) and so A and C of its set.
  auto rejectingB = [&](K k) { return Ended(k, {Set(k, "0001", Rejecting(k, 'B'))}); };
  auto rejectingD = [&](K k) { return Ended(k, {Set(k, "0002", Rejecting(k, 'D'))}); };
  const std::vector<Case> cases = {
      {"an SE that names another transaction set",
       [&](K k) { return Edited(rejectingB(k), "SE*7*0001", "SE*7*0009"); }, "22222",
       "the SE segment of transaction set 0001 names transaction set 0009. No claim is marked for it.", true, true},
      {"an SE without a control number", [&](K k) { return Edited(rejectingB(k), "SE*7*0001", "SE*7"); },
       "22222", "the SE segment of transaction set 0001 names no transaction set. No claim is marked for it.", true,
       true},
      {"a GE that names another functional group",
       [&](K k) { return Edited(rejectingB(k), "GE*1*777", "GE*1*778"); }, "22222",
       "the GE segment of functional group 777 names functional group 778. No claim is marked for it.", true, true},
      {"a GE that counts a set too many", [&](K k) { return Edited(rejectingB(k), "GE*1*777", "GE*2*777"); },
       "22222", "functional group 777 holds 1 transaction set, but its GE segment gives 2. No claim is marked for it.",
       true},
      {"an IEA that names another interchange",
       [&](K k) { return Edited(rejectingB(k), "IEA*1*000000777", "IEA*1*000000778"); }, "22222",
       "the IEA segment of interchange 000000777 names interchange 000000778. No claim is marked for it.", true,
       true},
      {"an IEA that counts no functional group",
       [&](K k) { return Edited(rejectingB(k), "IEA*1*000000777", "IEA*0*000000777"); }, "22222",
       "interchange 000000777 holds 1 functional group, but its IEA segment gives 0. No claim is marked for it.",
       true},
      {"a rejecting TA1 in an interchange whose IEA names another",
       [&](K) { return Edited(Interchange({ta1}), "IEA*0*000000777", "IEA*0*000000778"); }, "22222",
       "the IEA segment of interchange 000000777 names interchange 000000778. No claim is marked for it.", true,
       true},
      {"a group without its GE", [&](K k) { return Edited(rejectingB(k), "GE*1*777~", ""); }, "22222",
       "functional group 777 ends without a GE segment. No claim is marked for it.", true},
      {"a set without GS and GE, in an interchange that counts no group",
       [&](K k) {
         return Edited(Edited(Edited(rejectingB(k), "GE*1*777~", ""), Gs(k)[0] + "~", ""), "IEA*1*", "IEA*0*");
       },
       "22222",
       "it names a claim file outside every functional group. No claim is marked for it.", true},
      {"a first interchange cut after its set (no GE, no IEA), then a whole one: only the whole one marks",
       [&](K k) { return CutShort(k, {Set(k, "0001", Rejecting(k, 'B'))}) + rejectingD(k); }, "22231",
       "interchange 000000777 ends without an IEA segment. No claim is marked for it.", true},
      {"a whole interchange, then one whose IEA names another: only the whole one marks",
       [&](K k) { return rejectingB(k) + Edited(rejectingD(k), "IEA*1*000000777", "IEA*1*000000001"); }, "13122",
       "the IEA segment of interchange 000000777 names interchange 000000001. No claim is marked for it.", true,
       true},
      {"two whole interchanges: both mark", [&](K k) { return rejectingB(k) + rejectingD(k); }, "13131", "", true},
      {"a space after every terminator", [&](K k) { return FilledAfterTerminators(rejectingB(k), " "); }, "13122",
       "", true},
      {"a tab after every terminator", [&](K k) { return FilledAfterTerminators(rejectingB(k), "\t"); }, "13122", "",
       true},
      {"a NUL after every terminator",
       [&](K k) { return FilledAfterTerminators(rejectingB(k), std::string(1, '\0')); }, "13122", "", true},
      {"a line break and blanks after every terminator",
       [&](K k) { return FilledAfterTerminators(rejectingB(k), "\r\n  \t"); }, "13122", "", true},
      {"NUL padding after the IEA", [&](K k) { return rejectingB(k) + std::string(512, '\0'); }, "13122", "", true},
      {"a Ctrl-Z after the IEA", [&](K k) { return rejectingB(k) + "\x1A"; }, "13122", "", true},
      {"a line of white space after the IEA", [&](K k) { return rejectingB(k) + "\r\n \t \r\n"; }, "13122", "",
       true},
      {"padding after an IEA that does not end a file cut short",
       [&](K k) { return rejectingB(k) + CutShort(k, {Set(k, "0002", Rejecting(k, 'D'))}) + std::string(8, '\0'); },
       "22222", "it does not end with an IEA segment. No claim is marked for it.", false},
  };
  Run(cases);
}

// Each envelope: its control number, its lines "first-end", and "whole", or its trailer's count
// ("none" without a trailer).
std::string Described(const std::vector<claimmap::Envelope>& envelopes) {
  std::string text;
  for (const claimmap::Envelope& e : envelopes) {
    if (!text.empty()) text += ", ";
    text += e.control + " " + std::to_string(e.firstLine) + "-" + std::to_string(e.endLine) + " " +
            (e.whole ? "whole" : e.count ? *e.count : "none");
  }
  return text;
}

TEST(AcknowledgmentClosing, eachEnvelopeRunsToItsTrailerOrToTheNextThatOpensOrClosesItsLevelOrAnOuter) {
  struct Case {
    const char* name;
    std::string text;
    std::string interchanges, groups, sets;  // as Described gives them
  };
  using namespace std::string_literals;
  const std::string isa = acktest::Isa();  // ISA13 000000777
  const Case cases[] = {
      {"a whole interchange of two groups, the second of two sets",
       isa + "\nGS*FA*S*R*20240202*0905*1~\nST*999*1~\nSE*2*1~\nGE*1*1~\nGS*FA*S*R*20240202*0905*2~\n"
             "ST*999*2~\nSE*2*2~\nST*999*3~\nSE*2*3~\nGE*2*2~\nIEA*2*000000777~",
       "000000777 0-12 whole", "1 1-5 whole, 2 5-11 whole", "1 2-4 whole, 2 6-8 whole, 3 8-10 whole"},
      {"trailers that name others: each level is judged on its own",
       isa + "\nGS*FA*S*R*20240202*0905*1~\nST*999*1~\nSE*2*2~\nGE*1*2~\nIEA*1*000000778~",
       "000000777 0-6 1", "1 1-5 1", "1 2-4 2"},
      {"an IEA closes the group and set it holds; what follows is outside every interchange",
       isa + "\nGS*FA*S*R*20240202*0905*1~\nST*999*1~\nIEA*1*000000777~\nGS*FA*S*R*20240202*0905*2~\n"
             "ST*999*2~\nSE*2*2~",
       "000000777 0-4 whole", "1 1-3 none, 2 4-7 none", "1 2-3 none, 2 5-7 whole"},
      {"an ISA ends the interchange before it, which has no IEA",
       isa + "\nGS*FA*S*R*20240202*0905*1~\n" + isa + "\nIEA*0*000000777~", "000000777 0-2 none, 000000777 2-4 whole",
       "1 1-2 none", ""},
      {"trailers without headers close nothing", isa + "\nSE*1*1~\nGE*0*1~\nIEA*0*000000777~\nIEA*0*000000777~",
       "000000777 0-4 whole", "", ""},
      {"white space, NULs and Ctrl-Z before segments and as lines of their own",
       isa + "\n GS*FA*S*R*20240202*0905*1~\n\tST*999*1~\n\0\0\0\n\x1A\x1ASE*2*1~\n\0GE*1*1~\n \t\x0B\x0C\n"s +
           "\x1A\0IEA*1*000000777~\n\0\0\0\n\x1A"s,
       "000000777 0-8 whole", "1 1-6 whole", "1 2-5 whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const claimmap::Closing closing = claimmap::ReadClosing(claimmap::TextLines(c.text));
    EXPECT_EQ(Described(closing.interchanges), c.interchanges);
    EXPECT_EQ(Described(closing.groups), c.groups);
    EXPECT_EQ(Described(closing.sets), c.sets);
  }
}

TEST(AcknowledgmentClosing, whereEachSetRunsWhetherItIsWholeAndWhetherTheFileEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::string sets;  // each set: ST02, its lines "first-end", and "whole" or its SE01 ("none")
    bool ended;
  };
  const std::string isa = acktest::Isa();
  const Case cases[] = {
      {"nothing", "", "", false},
      {"a whole file, CR LF and blank lines after the IEA",
       isa + "\r\nGS*FA~\r\nST*999*1~\r\nAK1*HC*5~\r\nSE*3*1~\r\nGE*1*1~\r\nIEA*1*1~\r\n\r\n  \r\n",
       "1 2-5 whole", true},
      {"a blank line inside a set is no segment", isa + "\nST*999*1~\n\nSE*2*1~\nIEA*1*1~", "1 1-4 whole",
       true},
      {"a segment after the IEA", isa + "\nST*999*1~\nSE*2*1~\nIEA*1*1~\nGS*FA~", "1 1-3 whole", false},
      {"an ST before the SE of the set before it; an SE of the wrong count",
       isa + "\nST*999*1~\nAK1*HC*5~\nST*999*2~\nSE*3*2~\nIEA*1*1~", "1 1-3 none, 2 3-5 3", true},
      {"a set closed by the GE, then a second interchange with other separators",
       isa + "\nST*999*1~\nGE*1*1~\nIEA*1*1~\n" + acktest::Isa('|', ':', '!') +
           "\nST|999|2!\nSE|2|2!\nIEA|1|1!",
       "1 1-2 none, 2 5-7 whole", true},
      {"segments before the first ISA are none", "ST*999*1~\nSE*5*1~\n" + isa + "\nIEA*1*1~", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows lines = claimmap::TextLines(c.text);
    const claimmap::Closing closing = claimmap::ReadClosing(lines);
    for (const claimmap::Envelope& set : closing.sets)
      for (std::size_t line = set.firstLine; line < set.endLine; ++line) EXPECT_EQ(closing.SetAt(line), &set);
    EXPECT_EQ(Described(closing.sets), c.sets);
    EXPECT_EQ(closing.ended, c.ended);
    // Every other line is in no set.
    std::size_t inSets = 0, found = 0;
    for (const claimmap::Envelope& set : closing.sets) inSets += set.endLine - set.firstLine;
    for (std::size_t line = 0; line < lines.size() + 2; ++line) found += closing.SetAt(line) != nullptr;
    EXPECT_EQ(found, inSets);
  }
}

// The public 997 and 999 samples kept beside the repository, their claim file the sent one
// under the control number they acknowledge.
TEST_F(AckCompleteness, thePublicAcknowledgmentSamplesProcessAsBefore) {
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  const std::string folder =
      source && *source ? std::string(source) + "/../shared/x12-samples/" : std::string();
  if (folder.empty() || !fs::is_directory(folder))
    GTEST_SKIP() << "The public X12 samples are not beside the repository (" << folder << ").";
  for (const std::string control : {"000001", "17456", "28", "101"})
    ASSERT_TRUE(os::CopyFile(sentFile, gReportDir + control + ".837"));
  // The sample rejects the sent file's second set (D and E get '1') with an IK3 at position 22:
  // the claim of that set whose lines hold it gets '3'.
  std::string partial = "22211";
  const int64_t d = PositionOf(sentFile, "0002", "HL*2*1*22*"),
                e = PositionOf(sentFile, "0002", "HL*3*1*22*");
  if (d <= 22 && 22 < e) partial[3] = '3';
  if (e <= 22 && 22 < PositionOf(sentFile, "0002", "SE*")) partial[4] = '3';

  struct Case {
    std::string sample;
    std::string statuses;
    std::string message = {};  // what the clerk is told, after "The acknowledgment NAME "
  };
  const std::vector<Case> cases = {
      {"997_rejected__staedi.edi", "22222"},             // its AK2 answers a set the file does not hold
      // Set 0001 accepted, in an interchange whose IEA is not its own.
      {"999_accepted__imsweb.txt", "22222",
       "is damaged: the IEA segment of interchange 000000286 names interchange 000000001. No claim is marked for it."},
      {"999_partial_IK3_IK4_CTX__staedi.edi", partial},  // set 0002 rejected, an IK3 at 22
      {"999_rejected__imsweb.txt", "22222"},             // set 0028
      {"TA1_plus_999_rejected__imsweb.txt", "22222"},    // an accepting TA1; set 101
      {"835_mult_loops__pyx12.997", "22222"},            // cut short, but it answers no claim file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    ResetStatuses();
    ASSERT_TRUE(os::CopyFile(folder + c.sample, gWorkDir + c.sample));
    const std::string stored = TakeIn(gWorkDir + c.sample);
    const std::string name = stored.substr(gReportDir.size());
    const std::size_t mark = answers.Texts().size();
    ProcessThisReport(name);
    EXPECT_EQ(ClaimRows(), Expected(c.statuses));
    EXPECT_EQ(MessagesSince(mark), c.message.empty() ? Rows{} : Rows{"The acknowledgment " + name + " " + c.message});
    EXPECT_TRUE(Processed(name));
  }
}

}  // namespace

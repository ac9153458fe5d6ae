// "Process this report" on a 997 or 999 that did not arrive whole: only transaction sets that
// have their SE, with the right segment count, in a file that ends with its IEA change claims;
// the clerk is told why the others mark nothing. Over the claim file the 837P builder wrote and
// intake took in, acknowledgments taken in the same way, and the inbox's catalogue.
#include <gtest/gtest.h>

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
  // A file that ends properly: the functional group of the sets, then GE and IEA.
  static std::string Ended(const std::string& kind, std::initializer_list<Rows> sets) {
    return Interchange(Cat({Gs(kind), Cat(sets), {"GE*1*777"}}));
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
};

TEST_F(AckCompleteness, onlyWholeSetsOfAFileThatEndsMarkClaimsAndTheClerkIsToldWhy) {
  struct Case {
    std::string name;
    // The acknowledgment of the kind: its whole text.
    std::function<std::string(const std::string& kind)> file;
    std::string statuses;  // "Claim Status 1" of A to E afterwards
    std::string message;   // what the clerk is told, after "The acknowledgment NAME is incomplete: "
    bool processed;
  };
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
  int taken = 0;
  for (const std::string kind : {"997", "999"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(kind + ": " + c.name);
      ResetStatuses();
      const std::string name = "ACK" + std::to_string(++taken) + "." + kind;
      const std::size_t mark = answers.Texts().size();
      TakeIn(name, c.file(kind));
      ProcessThisReport(name);
      EXPECT_EQ(ClaimRows(), Expected(c.statuses));
      EXPECT_EQ(
          MessagesSince(mark),
          c.message.empty() ? Rows{} : Rows{"The acknowledgment " + name + " is incomplete: " + c.message});
      EXPECT_EQ(Processed(name), c.processed);
    }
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
    std::string sets;
    for (const claimmap::TransactionSet& set : closing.sets) {
      if (!sets.empty()) sets += ", ";
      sets += set.control + " " + std::to_string(set.firstLine) + "-" + std::to_string(set.endLine) + " " +
              (set.whole   ? "whole"
               : set.count ? *set.count
                           : "none");
      for (std::size_t line = set.firstLine; line < set.endLine; ++line) EXPECT_EQ(closing.SetAt(line), &set);
    }
    EXPECT_EQ(sets, c.sets);
    EXPECT_EQ(closing.ended, c.ended);
    // Every other line is in no set.
    std::size_t inSets = 0, found = 0;
    for (const claimmap::TransactionSet& set : closing.sets) inSets += set.endLine - set.firstLine;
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
  };
  const std::vector<Case> cases = {
      {"997_rejected__staedi.edi", "22222"},             // its AK2 answers a set the file does not hold
      {"999_accepted__imsweb.txt", "22222"},             // set 0001 accepted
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
    EXPECT_EQ(MessagesSince(mark), Rows{});
    EXPECT_TRUE(Processed(name));
  }
}

}  // namespace

#pragma once
// A practice that has sent a claim file and gets acknowledgments back: claims of two EDI
// receivers built by the 837P builder into one claim file of two transaction sets, taken in by
// the report inbox's intake under its control number (partner CLAIMMD names claim files so),
// the claims then marked sent ('2') with a comment and a user stamp of their own; and the means
// to write acknowledgments that point into the file and take them in as intake does.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ClaimBuildFixture.h"
#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "shell/PracticeContext.h"
#include "x12/ClaimMap.h"

namespace acktest {

using Rows = std::vector<std::string>;

// The claims of the sent file: A, B and C in the first transaction set (the fixture's receiver),
// D and E in the second (a second receiver). A, C and E have charts of 8 characters, B and D
// shorter ones.
struct SentClaim {
  char name;
  std::string chart;
  int64_t number = 0;
};

class AckTest : public fixtures::ClaimBuildTest {
 protected:
  static constexpr const char* kControl = "603200005";

  AckTest() {
    gPartner = "CLAIMMD";
    gUserCode = "BOB";
    inbox = std::make_unique<TfrmPostTransmit>();
    frmPostTransmit = inbox.get();

    Claim('A', "SMITHJO0");
    Claim('B', "LEE");
    Claim('C', "WONGAL00");
    practice.AddReceiver();
    Claim('D', "KIM42");
    Claim('E', "PARKJI00");
    const std::string built = Build(*frm837p);
    EXPECT_FALSE(built.empty()) << frm837p->errString;
    sentFile = TakeIn(built);
    EXPECT_EQ(sentFile, gReportDir + kControl + ".837");
    // Sent: status '2'; the comment and user stamp show that acknowledgments leave them alone.
    practice.Db().Execute("Update MWCLA Set [Claim Status 1] = '2', Comment = 'sent ' || [Chart Number], "
                          "[User Code] = 'ANN'");
  }

  ~AckTest() override {
    frmPostTransmit = nullptr;
    gUserCode.clear();
  }

  void Claim(char name, const std::string& chart) {
    practice.AddPatient({{"Chart Number", chart}});
    practice.AddCase();
    claims.push_back({name, chart, practice.AddClaim()});
    practice.AddCharge();
  }

  const SentClaim& Of(char name) const {
    return *std::find_if(claims.begin(), claims.end(), [&](const SentClaim& c) { return c.name == name; });
  }
  std::string Number(char name) const { return std::to_string(Of(name).number); }
  // CLM01 of a claim: its chart, "-" and its number.
  std::string Clm01(char name) const { return Of(name).chart + "-" + Number(name); }

  // Takes a file of the work folder in as intake does; the path it is stored under.
  std::string TakeIn(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    inbox->AddFile(path, false, false, "");
    EXPECT_FALSE(os::FileExists(path)) << path << " was not taken in";
    return gReportDir + os::UpperAscii(name);
  }
  // Writes a file into the work folder and takes it in.
  std::string TakeIn(const std::string& name, const std::string& content) {
    os::WriteFileAtomic(gWorkDir + name, content);
    return TakeIn(gWorkDir + name);
  }

  // The lines of a stored file.
  static Rows Lines(const std::string& path) { return claimmap::TextLines(fixtures::ReadAll(path)); }

  // The position in its transaction set (ST is 1) of the first line of the file that begins
  // with prefix, at or after the set whose ST02 is set.
  static int64_t PositionOf(const std::string& path, const std::string& set, const std::string& prefix) {
    int64_t position = 0;
    bool inSet = false;
    for (const std::string& line : Lines(path)) {
      if (line.rfind("ST*837*", 0) == 0) {
        position = 0;
        inSet = inSet || line.rfind("ST*837*" + set + "*", 0) == 0;
      }
      ++position;
      if (inSet && line.rfind(prefix, 0) == 0) return position;
    }
    ADD_FAILURE() << "no line " << prefix << " in set " << set << " of " << path;
    return -1;
  }
  // ST02 of the transaction set that holds the claim.
  static std::string SetOf(char name) { return name <= 'C' ? "0001" : "0002"; }
  // The position of a claim's CLM segment in the sent file (or another).
  int64_t ClmPosition(char name, const std::string& path = "") const {
    return PositionOf(path.empty() ? sentFile : path, SetOf(name), "CLM*" + Clm01(name) + "*");
  }

  // Every claim's "Claim Status 1", "Comment" and "User Code" after processing: statuses gives
  // the status of A to E in order; the others are as sent.
  Rows Expected(const std::string& statuses) const {
    Rows rows;
    for (std::size_t i = 0; i < claims.size(); ++i)
      rows.push_back(Number(claims[i].name) + "|" + statuses[i] + "|sent " + claims[i].chart + "|ANN");
    return rows;
  }
  Rows ClaimRows() {
    return Select("Select [Claim Number], [Claim Status 1], Comment, [User Code] From MWCLA Order By [Claim Number]");
  }
  void ResetStatuses() { practice.Db().Execute("Update MWCLA Set [Claim Status 1] = '2'"); }
  // The catalogue row of the report marked not yet processed.
  void Unprocess(const std::string& name) {
    db::Connection connection(gReportDir);
    db::Query q(&connection);
    q.SQL.Assign(catalogue::SetMarkStatement("Processed"));
    q.ParamByName("mark").SetBoolean(false);
    q.ParamByName("fil").SetString(name);
    q.ExecSQL();
  }

  std::unique_ptr<TfrmPostTransmit> inbox;
  std::vector<SentClaim> claims;
  std::string sentFile;
};

// Another user editing a claim: its row locked through a connection of its own until Release.
class HeldClaim {
 public:
  HeldClaim(const std::string& dictionary, int64_t claim) : connection_(dictionary), row_(&connection_, "MWCLA") {
    row_.IndexName = "Claim Number";
    row_.Open();
    EXPECT_TRUE(row_.FindKey({db::Value(claim)}));
    row_.Edit();
  }
  void Release() { row_.Cancel(); }

 private:
  db::Connection connection_;
  db::Table row_;
};

// The ISA of acknowledgments, standard width, with the separators given.
inline std::string Isa(char element = '*', char component = ':', char terminator = '~') {
  std::string isa =
      "ISA*00*          *00*          *ZZ*CLEARINGHOUSE  *ZZ*SUB001         *240202*0905*^*00501*000000777*0*P*:~";
  std::replace(isa.begin(), isa.end(), '*', element);
  isa[104] = component;
  isa[105] = terminator;
  return isa;
}

// An acknowledgment on one line as a clearinghouse sends it: the ISA, the segments (written
// with "*" and ":", which become the separators given) and the IEA, which counts the functional
// groups and repeats ISA13.
inline std::string Interchange(const Rows& segments, char element = '*', char component = ':',
                               char terminator = '~') {
  std::string out = Isa(element, component, terminator);
  int groups = 0;
  for (std::string s : segments) {
    groups += s.rfind("GS*", 0) == 0 ? 1 : 0;
    for (char& c : s) {
      if (c == '*') c = element;
      else if (c == ':') c = component;
    }
    out += s + terminator;
  }
  std::string iea = std::string("IEA") + element + std::to_string(groups) + element + "000000777";
  return out + iea + terminator;
}

}  // namespace acktest

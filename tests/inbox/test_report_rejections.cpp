// Clearinghouse reports that list a batch's claims: the IBR, EBR and DPR readers write each listed
// claim's messages in front of its Comment (with the user stamp) and set "Claim Status 1" '3' on
// the rejected ones; the CAREVU response report goes through the scratch table Rejectionstmp,
// which one workstation holds from reading the report to applying it. Run over the claims of a
// practice that sent them (charts of 8 characters and shorter ones).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/ReleasingAnswerer.h"
#include "inbox/AckFixture.h"
#include "inbox/ReportRejectionReaders.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/os/InstanceLock.h"

namespace {

using acktest::AckTest;
using acktest::Rows;

// A "|"-separated record: each field followed by "|".
std::string Bar(const Rows& fields) {
  // The closing bar matters: the readers take a field only when a bar follows it, so {"3", "x"}
  // has to become "3|x|". Written as "3|x", the x would be lost.
  std::string record;
  for (const std::string& field : fields) record += field + "|";
  return record;
}
// IBR and EBR records: a claim (PCN field 4, claim number field 7, status field 11) and an error
// of it (severity field 1, message field 4).
std::string Claim3(const std::string& pcn, const std::string& number, const std::string& status = "A") {
  // Counting from 0, pcn lands at 4, number at 7 and status at 11. The fillers between them hold
  // those places, so adding or dropping one shifts what the readers see.
  return Bar({"3", "DOE, JANE", "20240105", "", pcn, "100.00", "SMITH", number, "OTHER", "TRACE", "", status, "x"});
}
std::string Error3e(const std::string& severity, const std::string& message) {
  return Bar({"3e", severity, "E123", "", message, "2300", "CLM", "01"});
}
// A DPR claim: CLM01 field 2, message field 9, status field 11, claim number field 16.
std::string Cst(const std::string& clm01, const std::string& message, const std::string& status,
                const std::string& number) {
  // These are sixteen fields, 0 to 15, so that the claim number appended below becomes field 16.
  Rows fields{"CST", "AV1", clm01, "", "", "DOE, JANE", "20240105", "100", "20240110", message, "", status,
              "PAYERCLM", "BILLING", "RENDERING", "PAYER"};
  // An empty number is left out rather than added as an empty field. The record then ends after 16
  // fields, which the DPR reader does not take as a claim.
  if (!number.empty()) fields.push_back(number);
  return Bar(fields);
}

// Tests write a report with Report(), run a reader over it and compare ClaimRows() with After(),
// which names only the claims expected to differ. Claims that should stay untouched are thereby
// checked as well.
class ReportRejections : public AckTest {
 protected:
  // The scratch table lives in the folder the reports are written to. The instance locks and the
  // second connection used further down name this same folder, otherwise they would look at
  // another table.
  ReportRejections() { module.connPostTransmit.SetConnectPath(gReportDir); }

  void ResetClaims() {
    // Puts each claim back to status 2, user ANN and a Comment made from its chart. Tests that
    // loop over several cases call it each round, because the readers write in front of what is
    // there and the text of one round would show up in the next.
    practice.Db().Execute("Update MWCLA Set [Claim Status 1] = '2', Comment = 'sent ' || [Chart Number], "
                          "[User Code] = 'ANN'");
  }
  // A report written into the receiver data folder; its full path.
  std::string Report(const std::string& name, const Rows& lines) {
    std::string text;
    // Each line ends in CR LF, the last one included.
    for (const std::string& line : lines) text += line + "\r\n";
    os::WriteFileAtomic(gReportDir + name, text);
    return gReportDir + name;
  }
  // Any kind other than IBR or EBR goes to the DPR reader, so a misspelt kind in a case would be
  // read as DPR.
  void Process(const std::string& kind, const std::string& path) {
    if (kind == "IBR") module.ProcessRejectsIBR(path);
    else if (kind == "EBR") module.ProcessRejectsEBR(path);
    else module.ProcessRejectsDPR(path);
  }
  // The Comment as ResetClaims writes it. The readers put their text in front, so in the expected
  // values this comes last.
  std::string Sent(char name) const { return "sent " + Of(name).chart; }

  // The claims A to E as sent, with the changes given: claim, status, Comment, User Code.
  struct Change {
    // The letter is also the row index in After: 'A' is row 0 and 'C' is row 2.
    char name;
    std::string status, comment, user = "BOB";
  };
  Rows After(const std::vector<Change>& changes) const {
    // Starts from five claims of status 2, one digit for each of A to E, and replaces only the
    // rows named. With an empty list it expects that nothing was written.
    Rows rows = Expected("22222");
    for (const Change& c : changes)
      rows[static_cast<std::size_t>(c.name - 'A')] = Number(c.name) + "|" + c.status + "|" + c.comment + "|" + c.user;
    return rows;
  }
};

// ---------------------------------------------------------------------------------------------
// IBR, EBR and DPR reports

TEST_F(ReportRejections, eachListedClaimGetsTheReportsMessagesAndTheRejectedOnesStatus3) {
  struct Case {
    std::string name, kind, partner;
    Rows lines;
    std::vector<Change> changes;
  };
  // The report's own name opens the text put in front of the Comment, without its folder. The
  // extension is added per case, as in "file: REPORT.IBR".
  const std::string f = "file: REPORT.";
  // The separators differ by kind and are compared exactly. IBR ends the file line and each
  // message with CR LF, then adds one LF before the old Comment. EBR puts two LF and then CR LF
  // after each message. DPR uses a single LF throughout. What rejects differs too: for IBR it is
  // status R, or for CLAIMMD also severity R; for EBR any error at all, while a claim record with
  // status R and no error stays at 2; for DPR it is REJ.
  const std::vector<Case> cases = {
      {"IBR: an accepted claim with two messages keeps its status", "IBR", "AVAILITY",
       {Bar({"1", "20240110", "0905"}), Claim3(Clm01('A'), Number('A'), "A"), Error3e("", "FIRST MESSAGE"),
        Error3e("W", "SECOND MESSAGE")},
       {{'A', "2", f + "IBR\r\nFIRST MESSAGE\r\nSECOND MESSAGE\r\n\n" + Sent('A')}}},
      {"IBR: status R rejects the claim", "IBR", "AVAILITY",
       {Claim3(Clm01('A'), Number('A'), "R"), Error3e("R", "BAD ID")},
       {{'A', "3", f + "IBR\r\nBAD ID\r\n\n" + Sent('A')}}},
      {"IBR: an error of severity R rejects the claim for CLAIMMD", "IBR", "CLAIMMD",
       {Claim3(Clm01('A'), Number('A'), "A"), Error3e("R", "BAD ID"), Claim3(Clm01('C'), Number('C'), "A"),
        Error3e("W", "WARNED")},
       {{'A', "3", f + "IBR\r\nBAD ID\r\n\n" + Sent('A')}, {'C', "2", f + "IBR\r\nWARNED\r\n\n" + Sent('C')}}},
      {"IBR: ... and not for AVAILITY", "IBR", "AVAILITY",
       {Claim3(Clm01('A'), Number('A'), "A"), Error3e("R", "BAD ID")},
       {{'A', "2", f + "IBR\r\nBAD ID\r\n\n" + Sent('A')}}},
      {"IBR: charts shorter than 8 characters are written; an error before the first claim is nobody's",
       "IBR", "CLAIMMD",
       {Error3e("R", "STRAY"), Claim3(Clm01('B'), Number('B'), "R"), Claim3(Clm01('D'), Number('D'), "A")},
       {{'B', "3", f + "IBR\r\n\n" + Sent('B')}, {'D', "2", f + "IBR\r\n\n" + Sent('D')}}},
      {"IBR: claim numbers NA or not numbers, another chart, short records and an unclosed last field", "IBR",
       "CLAIMMD",
       {Claim3(Clm01('A'), "NA", "R"), Error3e("R", "LOST"), Claim3(Clm01('C'), Number('C') + "X", "R"),
        Claim3("SMITHJO0-" + Number('E'), Number('E'), "R"), "3|", "3", "3e|R",
        "3|DOE|20240105||" + Clm01('D') + "|100|SMITH|" + Number('D'), Claim3(Clm01('B'), Number('B'), "A")},
       {{'B', "2", f + "IBR\r\n\n" + Sent('B')}}},
      {"EBR: a claim without errors gets the file line only", "EBR", "AVAILITY",
       {Claim3(Clm01('A'), Number('A'), "R")},
       {{'A', "2", f + "EBR\r\n\n" + Sent('A')}}},
      {"EBR: every error rejects its claim and is followed by two line feeds", "EBR", "AVAILITY",
       {Claim3(Clm01('A'), Number('A')), Error3e("W", "BAD ID"), Error3e("", "BAD DOB"),
        Claim3(Clm01('D'), Number('D'))},
       {{'A', "3", f + "EBR\r\nBAD ID\n\n\r\nBAD DOB\n\n\r\n\n" + Sent('A')}, {'D', "2", f + "EBR\r\n\n" + Sent('D')}}},
      {"DPR: REJ rejects; every claim gets the file and its status message; 16 fields are no claim", "DPR",
       "AVAILITY",
       {Bar({"DPR", "20240110", "777", "FCN", "CUST", "x", "NAME"}), Cst(Clm01('A'), "MISSING NPI", "REJ", Number('A')),
        Cst(Clm01('B'), "ACCEPTED", "ACK", Number('B')), Cst(Clm01('C'), "NO NUMBER", "REJ", ""),
        Cst(Clm01('E'), "NOT A NUMBER", "REJ", "NA"), "CST|1|" + Clm01('E'), "MSG|free text|"},
       {{'A', "3", f + "DPR\nMISSING NPI\n" + Sent('A')}, {'B', "2", f + "DPR\nACCEPTED\n" + Sent('B')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetClaims();
    // Set before the report is read, since the IBR result depends on it: the same error of
    // severity R gives status 3 for CLAIMMD and 2 for AVAILITY.
    gPartner = c.partner;
    Process(c.kind, Report("REPORT." + c.kind, c.lines));
    EXPECT_EQ(ClaimRows(), After(c.changes));
    // No message is shown, even for the records that are skipped: bad numbers, wrong charts and
    // short lines are passed over silently.
    EXPECT_EQ(answers.Texts(), Rows{});
  }
}

TEST_F(ReportRejections, theUserStampIsTheLoggedInUserAndWithoutOneTheCommentWriterLeavesItAlone) {
  const std::string path = Report("STAMP.IBR", {Claim3(Clm01('B'), Number('B'), "R")});
  for (const std::string user : {"BOB", ""}) {
    SCOPED_TRACE("user '" + user + "'");
    // Restores ANN, so that the round with an empty user can show the old stamp surviving while
    // the status and the Comment are still written.
    ResetClaims();
    gUserCode = user;
    module.ProcessRejectsIBR(path);
    EXPECT_EQ(ClaimRows(), After({{'B', "3", "file: STAMP.IBR\r\n\n" + Sent('B'), user.empty() ? "ANN" : user}}));
  }
}

TEST_F(ReportRejections, aReportReadTwicePutsItsMessagesInFrontTwice) {
  const std::string path = Report("TWICE.DPR", {Cst(Clm01('D'), "CHECK DOB", "REJ", Number('D'))});
  module.ProcessRejectsDPR(path);
  // Nothing marks a report as done. The second run finds the Comment left by the first and puts
  // the same two lines in front again; the status simply stays 3.
  module.ProcessRejectsDPR(path);
  const std::string once = "file: TWICE.DPR\nCHECK DOB\n";
  EXPECT_EQ(ClaimRows(), After({{'D', "3", once + once + Sent('D')}}));
}

TEST_F(ReportRejections, aMissingReportIsSaidAndChangesNothing) {
  module.ProcessRejectsEBR(gReportDir + "GONE.EBR");
  // The message carries the full path that was passed in, not the bare file name.
  EXPECT_EQ(answers.Texts(), Rows{"Could not find " + gReportDir + "GONE.EBR"});
  EXPECT_EQ(ClaimRows(), After({}));
}

TEST_F(ReportRejections, aClaimAnotherUserHoldsIsTriedThreeTimesAndTheOthersAreStillWritten) {
  const std::string path =
      Report("HELD.IBR", {Claim3(Clm01('A'), Number('A'), "R"), Claim3(Clm01('B'), Number('B'), "R"),
                          Claim3(Clm01('C'), Number('C'), "A")});
  // 0 keeps claim B locked for the whole run; 1 lets it go after the first message, so that the
  // second try succeeds.
  for (const int releaseAfter : {0, 1}) {
    SCOPED_TRACE(releaseAfter ? "released after the first message" : "held throughout");
    ResetClaims();
    fixtures::ReleasingAnswerer clerk;
    // B is the middle one of the three listed claims, so the test sees both a claim written before
    // the lock is met and one written after it.
    acktest::HeldClaim claim(practice.DictionaryPath(), Of('B').number);
    clerk.releaseAfter = releaseAfter;
    clerk.release = [&] { claim.Release(); };

    module.ProcessRejectsIBR(path);

    const std::string locked = "Claim " + Number('B') + " Record locked. Another user is editing this claim. ";
    const std::string retry = locked + "Click OK to try again.";
    const Change a{'A', "3", "file: HELD.IBR\r\n\n" + Sent('A')}, c{'C', "2", "file: HELD.IBR\r\n\n" + Sent('C')};
    if (releaseAfter) {
      EXPECT_EQ(clerk.Texts(), Rows{retry});
      EXPECT_EQ(ClaimRows(), After({a, {'B', "3", "file: HELD.IBR\r\n\n" + Sent('B')}, c}));
    } else {
      // Neither the status nor the Comment of B is written, and the claim after it still is.
      EXPECT_EQ(clerk.Texts(), (Rows{retry, retry, locked + "Claim Status and Comment not set."}));
      EXPECT_EQ(ClaimRows(), After({a, c}));
      claim.Release();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// CAREVU response reports

// The printed layout: a header, one block per claim from its PATIENT ... PCN line.
Rows CareVuHeader() {
  // Of the RESPONSE DATE line only the date reaches the messages, with the space after it; the
  // time 10:22 AM is dropped. MessageA and MessageB rely on this.
  return {"CareVu Claim Response Report", "RESPONSE DATE: 03/15/2024 10:22 AM",
          "SUBMITTER    ID: SUB001          FILE ID: 4411", "BATCH ID: 777        TOTAL  CLAIMS: 4",
          "CLAIM REJECTS: 1", "------------------------------------------------------------"};
}
std::string OtherLine(const std::string& number) {
  // Pads the number to 15 columns to keep the printed layout: a 3 digit number gets 12 spaces. The
  // number may have at most 15 characters, because the pad length is unsigned and would wrap round
  // to a huge count.
  return "PAYER CLAIM: 99    OTHER: " + number + std::string(15 - number.size(), ' ') + "REPRICED: N";
}
Rows Join(Rows a, const Rows& b) {
  // The first list is taken by value, so the caller's list is unchanged and calls can be nested.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pairs each printed block with the text the reader should make of it. BlockA goes with MessageA
// and BlockB with MessageB, so a change to a block's message lines needs the same change in its
// partner.
class CareVuRejections : public ReportRejections {
 protected:
  Rows BlockA() const {
    // The word at the end of the PATIENT line decides Rejected, the OTHER line gives the claim
    // number and MEDRECNO the SecondId. The indented lines are the message, including one that
    // continues over a second line.
    return {"PATIENT: SMITH, JOHN          PCN: " + Clm01('A') + "      REJECTED", OtherLine(Number('A')),
            "FIRST DOS: 01/05/2024   MEDRECNO: MR-1001        CHARGES: 100.00",
            "   R MSG-0042 Subscriber ID is invalid", "      please correct and resubmit",
            "   I MESSAGE: payer will respond in 30 days",
            "------------------------------------------------------------"};
  }
  Rows BlockB() const {
    // Unlike BlockA this has no dashed line after it. It counts as finished only when something
    // follows that closes it, such as the next PATIENT line or END OF REPORT.
    return {"PATIENT: LEE, ANN    PCN: " + Clm01('B') + "     ACCEPTED", OtherLine(Number('B')),
            "FIRST DOS: 01/06/2024   MEDRECNO: MR-1002        CHARGES: 50.00", "   A MSG-0001 Accepted for processing"};
  }
  // The blocks that add no row: B again without its OTHER line, A listed a second time, and a
  // claim number that is not one.
  Rows Repeats() const {
    // The texts and verdicts differ from the first blocks on purpose: if a repeat replaced or
    // extended the first row, "Only in the second block" or a changed status would show. The WONG
    // block does give a scratch row, numbered "X" and the number, but that row matches no claim
    // when applied.
    return {"PATIENT: LEE, ANN    PCN: " + Clm01('B') + "     REJECTED", "   R MSG-0100 Only in the second block",
            "PATIENT: SMITH, JOHN   PCN: " + Clm01('A') + "   ACCEPTED", OtherLine(Number('A')),
            "   A MSG-0002 Only in the second block",
            "PATIENT: WONG, AL   PCN: " + Clm01('C') + "   REJECTED", OtherLine("X" + Number('C')),
            "   R MSG-0003 Not a claim number"};
  }
  std::string MessageA(const std::string& path) const {
    // Message lines are trimmed on the left and put in upper case, while the file path keeps its
    // case. Two empty lines close the text, and the old Comment follows directly.
    return " RESPONSE DATE: 03/15/2024 \r\n RESPONSE FILE: " + path +
           "\r\nR MSG-0042 SUBSCRIBER ID IS INVALID\r\nPLEASE CORRECT AND RESUBMIT\r\n"
           "I MESSAGE: PAYER WILL RESPOND IN 30 DAYS\r\n\r\n\r\n";
  }
  std::string MessageB(const std::string& path) const {
    return " RESPONSE DATE: 03/15/2024 \r\n RESPONSE FILE: " + path + "\r\nA MSG-0001 ACCEPTED FOR PROCESSING\r\n\r\n\r\n";
  }
  // The scratch rows as another connection sees them: ClaimNumber, Rejected, SecondId, Message.
  Rows ScratchRows() {
    // A connection of its own shows what is really in the table on disk, not what the module holds
    // in memory.
    db::Connection folder(gReportDir);
    db::Query q(&folder);
    q.SQL.Assign({"Select ClaimNumber, Rejected, SecondId, Message From Rejectionstmp Order By ClaimNumber"});
    q.Open();
    Rows rows;
    for (; !q.Eof(); q.Next())
      rows.push_back(q.FieldByName("ClaimNumber").AsString() + "|" + q.FieldByName("Rejected").AsString() + "|" +
                     q.FieldByName("SecondId").AsString() + "|" + q.FieldByName("Message").AsString());
    return rows;
  }
};

TEST_F(CareVuRejections, theReportIsReadIntoTheScratchTableAndAppliedToItsClaimsByCheckRejects) {
  const std::string path =
      Report("CAREVU1.RSP", Join(Join(Join(CareVuHeader(), BlockA()), Join(BlockB(), Repeats())), {"END OF REPORT"}));
  module.ProcessRejectsCareVu(path);
  // Read, not yet applied: one row per claim number, the first block of each.
  EXPECT_EQ(ScratchRows(), (Rows{Number('A') + "|True|MR-1001|" + MessageA(path),
                                 Number('B') + "|False|MR-1002|" + MessageB(path),
                                 "X" + Number('C') + "|True|MR-1002|" + " RESPONSE DATE: 03/15/2024 \r\n RESPONSE FILE: " +
                                     path + "\r\nR MSG-0003 NOT A CLAIM NUMBER\r\n\r\n\r\n"}));
  // Reading alone leaves the claims as they were; only CheckRejects writes to them.
  EXPECT_EQ(ClaimRows(), After({}));

  module.CheckRejects();
  EXPECT_EQ(ClaimRows(), After({{'A', "3", MessageA(path) + Sent('A')}, {'B', "2", MessageB(path) + Sent('B')}}));
  // The row whose number is not a claim number is passed over without a message.
  EXPECT_EQ(answers.Texts(), Rows{});
  // Applied and closed: a second CheckRejects has nothing to apply.
  module.CheckRejects();
  EXPECT_EQ(ClaimRows(), After({{'A', "3", MessageA(path) + Sent('A')}, {'B', "2", MessageB(path) + Sent('B')}}));
}

TEST_F(CareVuRejections, aBlockThatNoLaterLineClosesIsNotReadAndEachReportEmptiesTheTableFirst) {
  // This report is read but never applied, so its row for B is still in the table when the next
  // report is read.
  module.ProcessRejectsCareVu(Report("FIRST.RSP", Join(Join(CareVuHeader(), BlockB()), {"END OF REPORT"})));
  // B comes last here with no line after it to close it. Were the open block read, or the row left
  // by the first report kept, B would change below; only A may.
  const std::string path = Report("OPEN.RSP", Join(Join(CareVuHeader(), BlockA()), BlockB()));
  module.ProcessRejectsCareVu(path);
  module.CheckRejects();
  EXPECT_EQ(ClaimRows(), After({{'A', "3", MessageA(path) + Sent('A')}}));
}

TEST_F(CareVuRejections, withoutAReportReadCheckRejectsDoesNothing) {
  module.CheckRejects();
  // A report that is not found leaves nothing to apply either, so the CheckRejects after it
  // changes nothing.
  module.ProcessRejectsCareVu(gReportDir + "GONE.RSP");
  module.CheckRejects();
  EXPECT_EQ(answers.Texts(), Rows{"Could not find " + gReportDir + "GONE.RSP"});
  EXPECT_EQ(ClaimRows(), After({}));
}

TEST_F(CareVuRejections, theTableIsHeldFromReadingToApplyingAndAnotherWorkstationWaitsForIt) {
  const std::string path = Report("HOLD.RSP", Join(Join(CareVuHeader(), BlockA()), {"END OF REPORT"}));
  module.connPostTransmit.BusyTimeoutMs = 0;  // ask at once rather than wait
  // Uses the same name and folder as the module's own hold, so the two exclude each other just as
  // two workstations would.
  os::InstanceLock otherWorkstation("Rejectionstmp", gReportDir);
  const std::string busy = "Another workstation is reading a report into Rejectionstmp. ";

  // Held elsewhere throughout: asked three times, nothing read, nothing applied.
  ASSERT_TRUE(otherWorkstation.Acquire());
  {
    fixtures::ReleasingAnswerer clerk;
    module.ProcessRejectsCareVu(path);
    // Has to do nothing here: the read gave up, and the table may hold another workstation's rows.
    module.CheckRejects();
    EXPECT_EQ(clerk.Texts(), (Rows{busy + "Click OK to try again.", busy + "Click OK to try again.",
                                   busy + "The report's rejections were not read."}));
    EXPECT_EQ(ClaimRows(), After({}));
  }
  // Let go after the first question: read, and held here until applied.
  {
    fixtures::ReleasingAnswerer clerk;
    clerk.releaseAfter = 1;
    clerk.release = [&] { otherWorkstation.Release(); };
    module.ProcessRejectsCareVu(path);
    EXPECT_EQ(clerk.Texts(), Rows{busy + "Click OK to try again."});
    // Proves the hold outlasts the read: the other side cannot get the table until CheckRejects
    // has run, and gets it straight after.
    EXPECT_FALSE(otherWorkstation.Acquire());
    module.CheckRejects();
    EXPECT_TRUE(otherWorkstation.Acquire());
    EXPECT_EQ(ClaimRows(), After({{'A', "3", MessageA(path) + Sent('A')}}));
  }
}

TEST_F(CareVuRejections, aHoldThatCannotBeMadeIsSaidAsSuchAndReadsNothing) {
  const std::string path = Report("NOLOCK.RSP", Join(Join(CareVuHeader(), BlockA()), {"END OF REPORT"}));
  // A folder where the lock file would be: the file cannot be made, whoever runs the test.
  const std::string lockFile = os::InstanceLock("Rejectionstmp", gReportDir).FileName();
  // Without this folder in the way the lock would be made normally and the report would be read.
  ASSERT_TRUE(std::filesystem::create_directory(lockFile));
  module.ProcessRejectsCareVu(path);
  module.CheckRejects();
  // Stops the test if there is no message, since the lines below index the first one.
  ASSERT_EQ(answers.Texts().size(), 1u);
  // The message has to name the lock file and must not blame another workstation, because trying
  // again later would not help here.
  EXPECT_NE(answers.Texts()[0].find(lockFile), std::string::npos) << answers.Texts()[0];
  EXPECT_EQ(answers.Texts()[0].find("Another workstation"), std::string::npos) << answers.Texts()[0];
  EXPECT_EQ(ClaimRows(), After({}));
}

// Two workstations with overlapping reports, the second starting while the first is between
// reading its report and applying it: the second reads nothing until the first has applied its
// own rows, so that each claim gets its own reports' messages once each, the later in front.
TEST_F(CareVuRejections, aSecondWorkstationWaitsWhileTheFirstHoldsTheTableBetweenReadingAndApplying) {
  // 90 claims more: the first report lists 0-59, the second 30-89.
  constexpr int kClaims = 90;
  // Position i ties everything together: the claim number, the "old i" Comment, the verdict in the
  // reports and the rows compared at the end.
  std::vector<int64_t> numbers;
  for (int i = 0; i < kClaims; ++i) {
    practice.AddPatient();
    practice.AddCase();
    numbers.push_back(practice.AddClaim({{"Comment", "old " + std::to_string(i)}, {"Claim Status 1", "2"}}));
  }
  auto report = [&](const std::string& name, int from, int to, const std::string& ws) {
    Rows lines = CareVuHeader();
    // The range is half open: 0 to 60 lists claims 0 to 59. Odd positions are rejected in both
    // reports, so the claims listed twice have one expected status whichever report is applied
    // last.
    for (int i = from; i < to; ++i) {
      const std::string n = std::to_string(numbers[static_cast<std::size_t>(i)]);
      lines.push_back("PATIENT: DOE, JANE   PCN: PAT-" + n + (i % 2 ? "   REJECTED" : "   ACCEPTED"));
      lines.push_back(OtherLine(n));
      lines.push_back("   A MSG-0001 Seen by " + ws);
    }
    // Closes the last claim's block; without it the report would give 59 rows instead of 60.
    lines.push_back("END OF REPORT");
    return Report(name, lines);
  };
  const std::string paths[2] = {report("WS1.RSP", 0, 60, "WS1"), report("WS2.RSP", 30, 90, "WS2")};
  auto start = [&](int w) {
    // The last argument, WS1 or WS2, is also the user stamp expected on the claims. Waiting for
    // READY keeps the worker's start-up time out of the timing checks below.
    auto worker = std::make_unique<fixtures::ChildProcess>(Rows{
        REJECTIONS_WORKER, practice.DictionaryPath(), gReportDir, paths[w], "WS" + std::to_string(w + 1)});
    EXPECT_EQ(worker->ReadLine(), "READY");
    return worker;
  };

  // The first has read its report and holds the table until the test lets it apply.
  const auto first = start(0);
  ASSERT_EQ(first->ReadLine(), "READ");
  const auto second = start(1);
  // An empty line here means nothing came within the second. READ would mean that the second
  // worker had got at the table while the first still had rows to apply.
  EXPECT_EQ(second->ReadLine(1000), "")
      << "the second workstation read its report into the first one's table";
  // Closing its input is the signal for the worker to apply its rows, after which it releases the
  // table.
  first->CloseInput();
  EXPECT_EQ(first->ReadAllLines(120000), Rows{"DONE"});
  EXPECT_EQ(first->Wait(), 0);
  EXPECT_EQ(second->ReadLine(), "READ");
  second->CloseInput();
  // The second worker may have reported the busy table while it waited, so only its last line has
  // to be DONE. What it must not have said is that its report was not read.
  const Rows said = second->ReadAllLines(120000);
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "DONE");
  for (const std::string& line : said) EXPECT_EQ(line.find("were not read"), std::string::npos) << line;
  EXPECT_EQ(second->Wait(), 0);

  std::vector<rejections::ScratchRow> read[2];
  // Reads both reports again in this process to get the expected messages. The rows come in report
  // order, so claim i is row i of the first report and row i - 30 of the second.
  for (int w = 0; w < 2; ++w) read[w] = rejections::ReadCareVuReport(fixtures::ReadAll(paths[w]), paths[w]);
  ASSERT_EQ(read[0].size(), 60u);
  ASSERT_EQ(read[1].size(), 60u);
  for (int i = 0; i < kClaims; ++i) {
    SCOPED_TRACE(i);
    db::Query q(&practice.Db());
    q.SQL.Assign({"Select Comment, [User Code], [Claim Status 1] From MWCLA Where [Claim Number] = :clm"});
    q.ParamByName("clm").SetInteger(numbers[static_cast<std::size_t>(i)]);
    q.Open();
    // Claim 10 gets only the first report's message, claim 80 only the second's. Claim 45 is in
    // both: row 15 of the second, then row 45 of the first, then "old 45", stamped WS2.
    const std::string fromFirst = i < 60 ? read[0][static_cast<std::size_t>(i)].message : "";
    const std::string fromSecond = i >= 30 ? read[1][static_cast<std::size_t>(i - 30)].message : "";
    EXPECT_EQ(q.FieldByName("Comment").AsString(), fromSecond + fromFirst + "old " + std::to_string(i));
    EXPECT_EQ(q.FieldByName("User Code").AsString(), i < 30 ? "WS1" : "WS2");
    EXPECT_EQ(q.FieldByName("Claim Status 1").AsString(), i % 2 ? "3" : "2");
  }
}

// ---------------------------------------------------------------------------------------------
// Untrusted reports

TEST(ReportRejectionReaders, splittingARecordTakesThePiecesBeforeEachBarWithNAEmpty) {
  // "3" gives no field because no bar follows it, and the x of "3|NA|x" is dropped for the same
  // reason. Only a field that is exactly NA becomes empty; "NA " with a space and "NAN" stay as
  // they are.
  const std::vector<std::pair<std::string, Rows>> cases = {
      {"", {}}, {"3", {}}, {"|", {""}}, {"3|NA|x", {"3", ""}}, {"3||NA |NAN|", {"3", "", "NA ", "NAN"}}};
  for (const auto& [line, fields] : cases) EXPECT_EQ(rejections::SplitBarRecord(line), fields) << line;
}

TEST(ReportRejectionReaders, anyBytesAreReadWithoutFailingAndNameOnlyClaimsWithChartAndNumber) {
  // Reports cut and changed byte by byte at random (a fixed seed), read by every reader.
  const std::string sample = Claim3("SMITHJO0-12", "12", "R") + "\n" + Error3e("R", "BAD") + "\n" +
                             Cst("LEE-7", "MSG", "REJ", "7") + "\r\nPATIENT X PCN Y REJECTED\nZ OTHER: 5   REPRICED\n"
                             "FIRST DOS: 1 MEDRECNO: 9 CHARGES: 1\n R MSG 1\n  more\nRESPONSE DATE: \nEND OF REPORT\n";
  // A fixed seed makes a failing round come back the same on the next run.
  std::mt19937 rng(20240315);
  for (int round = 0; round < 2000; ++round) {
    // The cut may fall anywhere from an empty text to the whole sample.
    std::string text = sample.substr(0, rng() % (sample.size() + 1));
    // Up to five bytes are changed. An empty text is skipped, as there is no position to pick and
    // the remainder would divide by zero.
    for (int edits = rng() % 6; edits > 0 && !text.empty(); --edits)
      text[rng() % text.size()] = static_cast<char>(rng() % 256);
    for (const auto& claims : {rejections::ReadIbr(text, "F", true), rejections::ReadEbr(text, "F"),
                               rejections::ReadDpr(text, "F")})
      for (const rejections::ReportClaim& claim : claims) {
        // Whatever the bytes were, a claim that is returned has a positive number and a chart of 1
        // to 8 characters.
        EXPECT_GT(claim.claimNumber, 0);
        EXPECT_FALSE(claim.chartNumber.empty());
        EXPECT_LE(claim.chartNumber.size(), 8u);
      }
    // Scratch rows promise less: their claim number is text that only has to be present, as with
    // the X row above, and need not be a number.
    for (const rejections::ScratchRow& row : rejections::ReadCareVuReport(text, "F"))
      EXPECT_FALSE(row.claimNumber.empty());
  }
}

}  // namespace

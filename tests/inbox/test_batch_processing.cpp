// The inbox commands that process returned reports for rejections, over a catalogue that intake
// filled and a test practice's claims: which reader each partner and kind gets from each
// command, and when a row counts as processed (only when its reader ran to its end, or when its
// kind has no reader for the partner).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "claims/BatchIndex.h"
#include "claims/EmcTables.h"
#include "inbox/AckFixture.h"
#include "inbox/ReportCatalogue.h"
#include "platform/db/Query.h"

namespace {

using acktest::AckTest;
using acktest::Interchange;
using acktest::Rows;

// A functional group of a 997 or 999 acknowledging the claim file of the control number.
Rows AckGroup(const std::string& kind, const std::string& control, const Rows& body) {
  Rows segments{
      "GS*FA*CLEARINGHOUSE*SUB001*20240202*0905*777*X*005010X23" + std::string(kind == "997" ? "0" : "1A1"),
      "ST*" + kind + "*0001", "AK1*HC*" + control + "*005010X222A1"};
  segments.insert(segments.end(), body.begin(), body.end());
  segments.push_back("AK9*R*1*1*0");
  segments.push_back("SE*" + std::to_string(segments.size()) + "*0001");
  segments.push_back("GE*1*777");
  return segments;
}

class BatchProcessing : public AckTest {
 protected:
  BatchProcessing() {
    inbox->connPostTransmit.SetConnectPath(gReportDir);
    module.connPostTransmit.SetConnectPath(gReportDir);  // where the scratch table lies
    // A 997 rejecting the first transaction set of the sent file: A, B and C get '1'.
    ack997 =
        TakeIn("REJ.997", Interchange(AckGroup("997", kControl, {"AK2*837*0001*005010X222A1", "AK5*R*5"})));
  }
  ~BatchProcessing() override { inbox->tblReports.Close(); }

  // A catalogue row of the kind whose file is missing (its reader says so when it runs).
  void MissingRow(const std::string& name, const std::string& ext, int type = 10) {
    db::Connection connection(gReportDir);
    catalogue::Row row;
    row.fileName = name;
    row.kind = ext;
    row.type = type;
    row.date = db::Date(2026, 1, 1);
    row.processed = false;
    catalogue::Replace(connection, row);
  }
  std::map<std::string, bool> Processed() {
    std::map<std::string, bool> marks;
    db::Connection connection(gReportDir);
    db::Query q(&connection);
    q.SQL.Add("Select FileName, Processed From ediFiles");
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) marks[q.FieldByName("FileName").AsString()] = q.FieldByName("Processed").AsBoolean();
    return marks;
  }
  void OpenInbox() {
    inbox->tblReports.Close();
    inbox->tblReports.Open();
    inbox->cxGrid1DBTableView1->Reload();
  }
  void Focus(const std::string& name) {
    ASSERT_TRUE(inbox->tblReports.FindKey({name})) << name;
    inbox->cxGrid1DBTableView1->SyncToTable();
  }
  std::string Statuses() {
    std::string s;
    for (const auto& row : ClaimRows()) s += row.substr(row.find('|') + 1, 1);
    return s;
  }
  std::string Missing(const std::string& name) const { return "Could not find " + gReportDir + name; }
  // A CAREVU response report that rejects claim A with one message.
  std::string CareVuReport() const {
    return "CareVu Claim Response Report\nRESPONSE DATE: 03/15/2024 10:22 AM\n"
           "PATIENT: SMITH, JOHN          PCN: " +
           Clm01('A') + "      REJECTED\n" + "PAYER CLAIM: 99    OTHER: " + Number('A') +
           std::string(15 - Number('A').size(), ' ') +
           "REPRICED: N\n"
           "FIRST DOS: 01/05/2024   MEDRECNO: MR-1001        CHARGES: 100.00\n"
           "   R MSG-0042 Subscriber ID is invalid\n"
           "------------------------------------------------------------\nEND OF REPORT\n";
  }
  // The texts shown since the first `before` of them.
  Rows ShownSince(std::size_t before) const {
    const Rows all = answers.Texts();
    return Rows(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }

  std::string ack997;
};

TEST_F(BatchProcessing, processThisReportRunsTheReaderOfTheKindForThePartnerAndMarksWhatItRan) {
  struct Case {
    std::string partner, name, ext;
    Rows messages;   // the reader that ran says the file is missing
    bool processed;  // afterwards
  };
  const std::vector<Case> cases = {
      {"AVAILITY", "A.IBR", "IBR", {Missing("A.IBR")}, true},
      {"CLAIMMD", "A.IBR", "IBR", {Missing("A.IBR")}, true},
      {"CLAIMMD", "A.DPR", "DPR", {Missing("A.DPR")}, true},
      {"CLAIMMD", "A.EBR", "EBR", {}, false},  // no EBR reader for CLAIMMD: nothing happens
      {"AVAILITY", "A.EBR", "EBR", {Missing("A.EBR")}, true},
      {"OFFICEALLY", "A.IBR", "IBR", {}, false},
      {"OFFICEALLY", "A.999", "999", {Missing("A.999")}, true},
      {"OFFICEALLY", "A.RSP", "RSP", {}, false},
      {"OFFICEALLY", "A.837", "837", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partner + " " + c.name);
    gPartner = c.partner;
    MissingRow(c.name, c.ext);
    OpenInbox();
    Focus(c.name);
    const std::size_t before = answers.Texts().size();
    inbox->ToolButton1->trigger();
    EXPECT_EQ(ShownSince(before), c.messages);
    EXPECT_EQ(Processed()[c.name], c.processed);
    for (QAction* item : inbox->MainMenu1->actions()) EXPECT_TRUE(item->isEnabled());
    Unprocess(c.name);
  }
}

TEST_F(BatchProcessing, aRowWhoseNameLeadsOutOfItsFolderIsReadByNoReader) {
  // Another program wrote rows whose names hold a folder step; files of those names lie one
  // folder up.
  os::CopyFile(ack997, gReportRoot + "OUTSIDE.997");
  os::WriteFileAtomic(gReportRoot + "OUTSIDE.IBR", "not the inbox's");
  MissingRow("../OUTSIDE.997", "997");
  MissingRow("../OUTSIDE.IBR", "IBR");
  gPartner = "AVAILITY";
  for (const std::string name : {"../OUTSIDE.997", "../OUTSIDE.IBR"}) {
    SCOPED_TRACE(name);
    OpenInbox();
    Focus(name);
    inbox->ToolButton1->trigger();
    EXPECT_TRUE(answers.Saw(Missing(name)));
  }
  EXPECT_EQ(Statuses(), "22222");
  EXPECT_EQ(fixtures::ReadAll(gReportRoot + "OUTSIDE.IBR"), "not the inbox's");
}

TEST_F(BatchProcessing, aSelected997IsReadThroughBatchAndClaimStepAndMarkedOnlyWhenTheyRanToTheirEnd) {
  const std::string name = "REJ.997";
  OpenInbox();
  Focus(name);
  inbox->N9972->trigger();
  EXPECT_EQ(Statuses(), "11122");
  EXPECT_TRUE(Processed()[name]);

  // "Process Selected 999" on a 997 does nothing and marks nothing.
  ResetStatuses();
  Unprocess(name);
  OpenInbox();
  Focus(name);
  inbox->ProcessSelected9991->trigger();
  EXPECT_EQ(Statuses(), "22222");
  EXPECT_FALSE(Processed()[name]);

  // A database error inside the step: said, and the row waits to be processed again.
  const std::string trigger =
      "Create Trigger refuse Before Update On MWCLA Begin Select Raise(Abort, 'the disk is full'); End";
  ASSERT_EQ(sqlite3_exec(practice.Db().Handle(), trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  const std::size_t before = answers.Texts().size();
  inbox->N9972->trigger();
  EXPECT_GT(answers.Texts().size(), before);
  EXPECT_NE(answers.Texts().back().find("the disk is full"), std::string::npos);
  EXPECT_FALSE(Processed()[name]);
}

TEST_F(BatchProcessing, processAllUnprocessedReadsWhatTheBatchReadsAndLeavesTheOthersWaiting) {
  MissingRow("B.IBR", "IBR");
  MissingRow("C.999", "999");
  MissingRow("D.RSP", "RSP");
  struct Case {
    std::string partner;
    std::map<std::string, bool> processed;
    std::string statuses;
  };
  const std::vector<Case> cases = {
      // CLAIMMD: the batch has no IBR reader, but "Process this report" has: the IBR waits. A
      // 999 is never in the batch. The RSP has no reader for CLAIMMD.
      {"CLAIMMD", {{"B.IBR", false}, {"C.999", false}, {"D.RSP", true}, {"REJ.997", true}}, "11122"},
      {"AVAILITY", {{"B.IBR", true}, {"C.999", false}, {"D.RSP", true}, {"REJ.997", true}}, "11122"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partner);
    gPartner = c.partner;
    for (const auto& [name, _] : c.processed) Unprocess(name);
    ResetStatuses();
    OpenInbox();
    answers.Answer(ui::Button::Yes);
    inbox->ToolButton2->trigger();
    std::map<std::string, bool> after = Processed();
    for (const auto& [name, processed] : c.processed) EXPECT_EQ(after[name], processed) << name;
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_EQ(answers.Texts().back(), "Complete.");
    EXPECT_EQ(inbox->cxGrid1DBTableView1->Filter().displayText, "All Reports");
  }
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(BatchProcessing, processAllUnprocessedWithNothingWaitingOrAnsweredNo) {
  OpenInbox();
  Focus("REJ.997");
  inbox->N9972->trigger();
  ResetStatuses();
  const std::size_t before = answers.Texts().size();
  inbox->ToolButton2->trigger();
  EXPECT_EQ(ShownSince(before), (Rows{"There are no unprocessed reports.", "Complete."}));

  Unprocess("REJ.997");
  answers.Answer(ui::Button::No);
  inbox->ToolButton2->trigger();
  EXPECT_EQ(answers.Texts().back(), "Complete.");
  EXPECT_FALSE(Processed()["REJ.997"]);
  EXPECT_EQ(Statuses(), "22222");
}

TEST_F(BatchProcessing, processUnprocessedInThisListTakesTheRowsTheFilterShows) {
  gPartner = "CLAIMMD";
  MissingRow("C.999", "999");
  Unprocess("603200005.837");
  Unprocess("REJ.997");
  OpenInbox();
  inbox->ShowOnly837ClaimFiles1->trigger();
  answers.Answer(ui::Button::Yes);
  inbox->Processunprocessedinthislist1->trigger();
  std::map<std::string, bool> after = Processed();
  // The claim file has no reader: marked. The 997 and the 999 were not in the list.
  EXPECT_TRUE(after["603200005.837"]);
  EXPECT_FALSE(after["REJ.997"]);
  EXPECT_FALSE(after["C.999"]);
  EXPECT_EQ(Statuses(), "22222");

  inbox->AllFiles1->trigger();
  answers.Answer(ui::Button::Yes);
  inbox->Processunprocessedinthislist1->trigger();
  after = Processed();
  EXPECT_TRUE(after["REJ.997"]);
  EXPECT_TRUE(after["C.999"]);  // marked, not read: its missing file is never looked for
  EXPECT_FALSE(answers.Saw(Missing("C.999")));
  EXPECT_EQ(Statuses(), "11122");
  EXPECT_EQ(answers.Texts().back(), "Complete.");
}

TEST_F(BatchProcessing, processUnprocessedInThisListMarksA999ProcessedWithoutReadingIt) {
  // A 999 rejecting the second transaction set: D and E get '1' when it is read.
  TakeIn("REJ.999", Interchange(AckGroup("999", kControl, {"AK2*837*0002*005010X222A1", "IK5*R*5"})));
  for (const char* partner : {"CLAIMMD", "AVAILITY", "CAREVU", "ZIRMED"}) {
    SCOPED_TRACE(partner);
    gPartner = partner;
    Unprocess("REJ.997");
    Unprocess("REJ.999");
    ResetStatuses();
    OpenInbox();
    inbox->AllFiles1->trigger();
    const std::size_t before = answers.Texts().size();
    answers.Answer(ui::Button::Yes);
    inbox->Processunprocessedinthislist1->trigger();
    EXPECT_EQ(ShownSince(before),
              (Rows{"Would you like to process all unprocessed files for rejects?", "Complete."}));
    const std::map<std::string, bool> after = Processed();
    EXPECT_TRUE(after.at("REJ.999"));
    EXPECT_TRUE(after.at("REJ.997"));
    EXPECT_EQ(Statuses(), "11122");  // the 997 was read, the 999 was not
  }

  // "Process this report" reads it.
  Unprocess("REJ.999");
  OpenInbox();
  Focus("REJ.999");
  inbox->ToolButton1->trigger();
  EXPECT_EQ(Statuses(), "11111");
  EXPECT_TRUE(Processed().at("REJ.999"));
}

TEST_F(BatchProcessing, aCareVuBatchLoadsEveryRowAndReadsOnlyCareVuResponseReports) {
  gPartner = "CAREVU";
  // A report whose first line is not CAREVU's: loaded, not read, and (an RSP has the CAREVU
  // reader) counted as dealt with.
  TakeIn("OTHER.RSP", "Some other clearinghouse\nclaim 1 rejected\n");
  // A "CareVu" report on a row that is not an RSP.
  TakeIn("ODD.TXT", "CareVu report\n");
  Unprocess("ODD.TXT");
  Unprocess("REJ.997");
  OpenInbox();
  answers.Answer(ui::Button::Yes);
  inbox->ToolButton2->trigger();
  std::map<std::string, bool> after = Processed();
  EXPECT_TRUE(after["OTHER.RSP"]);
  EXPECT_TRUE(after["REJ.997"]);  // the CAREVU step found no "CareVu", then the 997 step ran
  EXPECT_EQ(Statuses(), "11122");
  EXPECT_FALSE(answers.Saw("ODD.TXT is not an rsp file."));  // not in the batch's query
  EXPECT_EQ(answers.Texts().back(), "Complete.");

  OpenInbox();
  Focus("ODD.TXT");
  answers.Answer(ui::Button::Yes);
  inbox->AllFiles1->trigger();
  inbox->Processunprocessedinthislist1->trigger();
  EXPECT_TRUE(answers.Saw("ODD.TXT is not an rsp file."));
  EXPECT_TRUE(Processed()["ODD.TXT"]);
}

TEST_F(BatchProcessing, processThisCareVuReportAppliesItsRejectionsBeforeItsRowCountsAsProcessed) {
  gPartner = "CAREVU";
  const std::string name = "CAREVU1.RSP";
  TakeIn(name, CareVuReport());
  EXPECT_FALSE(Processed()[name]);  // a CAREVU report waits to be processed
  OpenInbox();
  Focus(name);
  answers.Answer(ui::Button::No);
  inbox->ToolButton1->trigger();
  EXPECT_FALSE(Processed()[name]);
  EXPECT_EQ(Statuses(), "22222");

  OpenInbox();
  Focus(name);
  answers.Answer(ui::Button::Yes);
  inbox->ToolButton1->trigger();
  EXPECT_TRUE(answers.Saw("Would you like to process the current file for rejections?"));
  EXPECT_EQ(answers.Texts().back(), "Complete.");
  EXPECT_EQ(Statuses(), "32222");
  EXPECT_NE(ClaimRows()[0].find("R MSG-0042 SUBSCRIBER ID IS INVALID"), std::string::npos);
  EXPECT_TRUE(Processed()[name]);
}

TEST_F(BatchProcessing, list837ClaimsShowsTheMapOfA997sClaimFileAndMarksNothing) {
  Unprocess("REJ.997");
  OpenInbox();
  Focus("REJ.997");
  inbox->reFile->Clear();
  inbox->List837Claims1->trigger();
  EXPECT_EQ(inbox->reFile->Count(), 5);  // five claims, none marked
  for (int i = 0; i < inbox->reFile->Count(); ++i) EXPECT_NE(inbox->reFile->Line(i).find("**~"), std::string::npos);
  EXPECT_EQ(Statuses(), "22222");
  EXPECT_FALSE(Processed()["REJ.997"]);

  MissingRow("X.999", "999");
  OpenInbox();
  Focus("X.999");
  inbox->reFile->Clear();
  inbox->List837Claims1->trigger();  // not a 997: nothing
  EXPECT_EQ(inbox->reFile->Count(), 0);
}

TEST_F(BatchProcessing, aCareVuReportWithALineOfMegabytesIsReadAsAnyOther) {
  gPartner = "CAREVU";
  const std::string name = "CAREVU2.RSP";
  TakeIn(name, "CareVu Claim Response Report\nREMARKS: " + std::string(2u << 20, 'x') +
                   "\nRESPONSE DATE: 03/15/2024 10:22 AM\n"
                   "PATIENT: SMITH, JOHN          PCN: " + Clm01('A') + "      REJECTED\n"
                   "PAYER CLAIM: 99    OTHER: " + Number('A') + std::string(15 - Number('A').size(), ' ') +
                   "REPRICED: N\n"
                   "   R MSG-0042 Subscriber ID is invalid\nEND OF REPORT\n");
  OpenInbox();
  Focus(name);
  answers.Answer(ui::Button::Yes);
  inbox->ToolButton1->trigger();
  EXPECT_EQ(answers.Texts().back(), "Complete.");
  EXPECT_EQ(Statuses(), "32222");
  EXPECT_TRUE(Processed()[name]);
}

// ---------------------------------------------------------------------------------------------
// Claims another user holds while a report is read

// An IBR "3" record: a claim with its CLM01, number and status.
std::string Ibr3(const std::string& clm01, const std::string& number, const std::string& status) {
  std::string record;
  for (const std::string& field :
       {std::string("3"), std::string("DOE, JANE"), std::string("20240105"), std::string(), clm01,
        std::string("100.00"), std::string("SMITH"), number, std::string("OTHER"), std::string("TRACE"),
        std::string(), status, std::string("x")})
    record += field + "|";
  return record;
}

TEST_F(BatchProcessing, aReportWhoseRejectionsAnotherUserKeptFromAClaimStaysUnprocessedUntilReadAgain) {
  const std::string ibr =
      Ibr3(Clm01('A'), Number('A'), "R") + "\n" + Ibr3(Clm01('B'), Number('B'), "R") + "\n";
  const std::string ik3 = "IK3*CLM*" + std::to_string(ClmPosition('B')) + "*2300*8";
  TakeIn("REJ.999", Interchange(AckGroup("999", kControl, {"AK2*837*0001*005010X222A1", ik3, "IK5*R*5"})));
  struct Case {
    std::string name;
    std::string partner;
    std::string report;   // the row read, taken in before (the 997 and 999) or by the case
    std::string content;  // the report's text, when the case takes it in
    QAction* command;
    bool asks;                     // the command asks before it reads
    std::string held;              // the claims another user holds through every try
    std::string whileHeld, after;  // "Claim Status 1" of A to E
  };
  const std::vector<Case> cases = {
      {"Process this report on a 997", "CLAIMMD", "REJ.997", "", inbox->ToolButton1, false, "B", "12122",
       "11122"},
      {"Process Selected 997", "CLAIMMD", "REJ.997", "", inbox->N9972, false, "B", "12122", "11122"},
      {"Process Selected 999, batch and claim step", "ZIRMED", "REJ.999", "", inbox->ProcessSelected9991,
       false, "B", "12122", "13122"},
      {"Process all unprocessed reports on a 997", "CLAIMMD", "REJ.997", "", inbox->ToolButton2, true, "B",
       "12122", "11122"},
      {"Process this report on an AVAILITY IBR, two claims held", "AVAILITY", "HELD1.IBR", ibr,
       inbox->ToolButton1, false, "AB", "22222", "33222"},
      {"Process all unprocessed reports on an AVAILITY IBR", "AVAILITY", "HELD2.IBR", ibr, inbox->ToolButton2,
       true, "B", "32222", "33222"},
      {"Process unprocessed in this list on an AVAILITY IBR", "AVAILITY", "HELD3.IBR", ibr,
       inbox->Processunprocessedinthislist1, true, "B", "32222", "33222"},
      {"Process this report on a CAREVU report", "CAREVU", "HELD1.RSP", CareVuReport(), inbox->ToolButton1,
       true, "A", "22222", "32222"},
      {"Process all unprocessed reports on a CAREVU report", "CAREVU", "HELD2.RSP", CareVuReport(),
       inbox->ToolButton2, true, "A", "22222", "32222"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gPartner = c.partner;
    if (!c.content.empty()) TakeIn(c.report, c.content);
    Unprocess(c.report);
    ResetStatuses();
    auto run = [&] {
      OpenInbox();
      inbox->AllFiles1->trigger();
      Focus(c.report);
      if (c.asks) answers.Answer(ui::Button::Yes);
      c.command->trigger();
    };

    std::vector<std::unique_ptr<acktest::HeldClaim>> held;
    for (char name : c.held)
      held.push_back(std::make_unique<acktest::HeldClaim>(practice.DictionaryPath(), Of(name).number));
    const std::size_t before = answers.Texts().size();
    run();
    const std::string unmarked = c.held.size() == 1 ? "Claim " + Number(c.held[0]) + " of " + c.report +
                                                          " was not marked: another user was editing it. The "
                                                          "report stays unprocessed; process it again "
                                                          "when the claim is free."
                                                    : "Claims " + Number(c.held[0]) + ", " +
                                                          Number(c.held[1]) + " of " + c.report +
                                                          " were not marked: another user was editing them. "
                                                          "The report stays unprocessed; process it again "
                                                          "when the claims are free.";
    const Rows shown = ShownSince(before);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), unmarked), 1) << ::testing::PrintToString(shown);
    EXPECT_EQ(Statuses(), c.whileHeld);
    EXPECT_FALSE(Processed()[c.report]);  // back in every "unprocessed" list
    for (const auto& claim : held) claim->Release();
    held.clear();

    // Read again once the claims are free: marked, and the report processed.
    const std::size_t again = answers.Texts().size();
    run();
    for (const std::string& text : ShownSince(again))
      EXPECT_EQ(text.find("not marked"), std::string::npos) << text;
    EXPECT_EQ(Statuses(), c.after);
    EXPECT_TRUE(Processed()[c.report]);
  }
  EXPECT_EQ(answers.Pending(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Claim files named otherwise than by their control number

TEST_F(BatchProcessing, anAcknowledgmentFindsItsClaimFileUnderTheNameTheSendFlowRecordedForItsControlNumber) {
  gPartner = "ZIRMED";
  const std::string ik3 = "IK3*CLM*" + std::to_string(ClmPosition('B')) + "*2300*8";
  const std::string ack =
      Interchange(AckGroup("999", kControl, {"AK2*837*0001*005010X222A1", ik3, "IK5*R*5"}));
  const std::string sent = fixtures::ReadAll(sentFile);
  ASSERT_TRUE(os::DeleteFile(sentFile));
  os::ForceDirectories(emc::TablesFolder());
  struct Case {
    std::string name;
    Rows recorded;  // BatchIndex rows, in the order sent
    Rows stored;    // claim files taken in (the sent file's text)
    std::string statuses;
    Rows messages;
  };
  const std::vector<Case> cases = {
      {"the control number and .CLP", {"603200005.CLP"}, {"603200005.CLP"}, "13122", {}},
      {"the receiver's file name, _, the control number, as recorded in lower case",
       {"acme_603200005.CLP"},
       {"acme_603200005.CLP"},
       "13122",
       {}},
      {"the old name still, beside a recorded file that is gone",
       {"603200005.CLP"},
       {"603200005.837"},
       "13122",
       {}},
      {"a recorded file that is gone, beside files of other numbers ending in the same digits",
       {"603200005.CLP", "9603200005.CLP", "X9603200005.CLP"},
       {"9603200005.CLP", "X9603200005.CLP"},
       "22222",
       {Missing("603200005.CLP")}},
  };
  int taken = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetStatuses();
    {
      db::Connection tables(emc::TablesFolder());
      if (tables.TableExists("BatchIndex")) tables.Execute("Delete From BatchIndex");
    }
    for (const std::string& name : c.recorded) batchindex::AddBatchIndex(*frm837p, gWorkDir + name);
    std::vector<std::string> paths;
    for (const std::string& name : c.stored) paths.push_back(TakeIn(name, sent));
    const std::string report = "Z" + std::to_string(++taken) + ".999";
    TakeIn(report, ack);
    OpenInbox();
    Focus(report);
    const std::size_t before = answers.Texts().size();
    inbox->ToolButton1->trigger();
    EXPECT_EQ(ShownSince(before), c.messages);  // a missing claim file is said once
    EXPECT_EQ(Statuses(), c.statuses);
    EXPECT_TRUE(Processed()[report]);
    for (const std::string& path : paths) os::DeleteFile(path);
  }
}

}  // namespace

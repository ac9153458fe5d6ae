// The demo's claim traffic: the demo tool, run as scripts/demo runs it, sends claim files of the
// demo practice and leaves what came back for them in the work folder; the program started on
// that practice takes them in, its acknowledgment processing marks the rejected claim, and its
// 835 reader and review find every remitted claim and charge of the practice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "fixtures/ChildProcess.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraCodeTables.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/PostingStatus.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "x12/X12Text.h"

namespace {

using apptest::StartupTest;
using Rows = std::vector<std::string>;

// Every row of the statement on the connection, its columns joined by "|".
Rows Select(db::Connection& connection, const std::string& sql) {
  db::Query q(&connection);
  q.SQL.Add(sql);
  q.Open();
  Rows rows;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string row;
    for (int i = 0; i < q.FieldCount(); ++i) row += (i ? "|" : "") + q.Fields(i).AsString();
    rows.push_back(row);
  }
  return rows;
}

class DemoClaimTraffic : public StartupTest {
 protected:
  // Makes the demo practice below the root with the demo tool, as scripts/demo does, and starts
  // the program on it.
  void MakeDemoAndStart() {
    fixtures::ChildProcess tool({QUORVANE_DEMO_PRACTICE, "--force", "--registry", registry.file(), "--root",
                                 root.dir(), "--returned-files", root.dir() + "PRACTICE"});
    for (const std::string& line : tool.ReadAllLines(180000)) {
      if (line.rfind("Sent: ", 0) == 0) sent.push_back(line.substr(6));
      if (line.rfind("Returned: ", 0) == 0) returned.push_back(line.substr(10));
    }
    ASSERT_EQ(tool.Wait(), 0);
    // The ERA code tables the 835 reader needs, as the demo's update service last delivered
    // them: the workstation's start stores them from its download folder.
    codetables::WriteSet(appData.dir() + "Quorvane/temp/", codetables::SampleTables());
    ASSERT_TRUE(Start({"R1", root.dir() + "PRACTICE/"}));
    ASSERT_TRUE(WaitForStartup());
    practiceDb = std::make_unique<db::Connection>(gDataPath);
  }

  // Claim number | "Claim Status 1" of the first five claims.
  Rows Statuses() {
    return Select(*practiceDb,
                  "Select [Claim Number], [Claim Status 1] From MWCLA Where [Claim Number] <= 5 Order By [Claim Number]");
  }

  // Takes a file of the work folder in as the report inbox does; the path it is stored under.
  static std::string TakeIn(const std::string& path) {
    frmPostTransmit->AddFile(path, false, false, "");
    return gReportDir + os::UpperAscii(path.substr(ExtractPathOf(path).size()));
  }

  Rows sent, returned;
  std::unique_ptr<db::Connection> practiceDb;
};

TEST_F(DemoClaimTraffic, theFilesWaitInTheWorkFolderForClaimsMarkedSent) {
  MakeDemoAndStart();
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(returned.size(), 4u);
  for (const std::string& file : sent) {
    EXPECT_EQ(ExtractPathOf(file), gWorkDir);
    EXPECT_TRUE(os::FileExists(file)) << file;
  }
  for (const std::string& file : returned) {
    EXPECT_EQ(ExtractPathOf(file), gWorkDir);
    EXPECT_TRUE(os::FileExists(file)) << file;
  }
  // The four claims sent are billed under a batch; the others still wait to be sent.
  EXPECT_EQ(Statuses(), (Rows{"1|2", "2|2", "3|2", "4|2", "5|1"}));
  EXPECT_EQ(Select(*practiceDb, "Select Count(*) From MWCLA Where [Claim Number] <= 4 And [Batch Number 1] > 0"),
            Rows{"4"});
}

TEST_F(DemoClaimTraffic, theAcknowledgmentsMarkTheRejectedClaimAlone) {
  MakeDemoAndStart();
  ASSERT_EQ(returned.size(), 4u);
  for (const std::string& file : sent) TakeIn(file);
  for (const std::string& file : {returned[0], returned[1]}) {
    const std::string stored = TakeIn(file);
    ASSERT_TRUE(os::FileExists(stored)) << stored;
    EXPECT_TRUE(frmPracticeManagement->Process999BatchRej(stored).ran) << stored;
    EXPECT_TRUE(frmPracticeManagement->Process999ClaimRej(stored).ran) << stored;
  }
  EXPECT_EQ(Statuses(), (Rows{"1|2", "2|2", "3|2", "4|3", "5|1"}));
  EXPECT_EQ(answers.Texts(), Rows{});
}

TEST_F(DemoClaimTraffic, theEobsPayTheSentClaimsWithEveryClaimAndChargeFound) {
  MakeDemoAndStart();
  ASSERT_EQ(returned.size(), 4u);
  for (const std::string& file : sent) TakeIn(file);
  TakeIn(returned[3]);

  // The carrier of each payer the claims were sent to.
  std::map<std::string, std::string> carrierOf;
  for (const std::string& row :
       Select(*practiceDb, "Select Distinct i.[PrimaryClaimsPayerID], i.Code From MWCLA c, MWINS i Where "
                           "i.Code = c.[Insurance Carrier 1] And c.[Claim Number] <= 3")) {
    const std::size_t bar = row.find('|');
    carrierOf[row.substr(0, bar)] = row.substr(bar + 1);
  }

  db::Connection era(Tfrm835View::EraFolder());
  const Rows eobs = Select(era, "Select ID, FileName, InterchangeControl, TransactionSetControl, PayerID From EOBS");
  ASSERT_EQ(eobs.size(), carrierOf.size());
  // The practice of the review, as the ERA options point the auto-post window at it.
  frm835Autopost->conn835APMedisoft.SetConnectPath(gDataPath);
  Rows claims, lines;
  for (const std::string& eob : eobs) {
    std::vector<std::string> v;
    SplitByChar(eob, '|', v);
    ASSERT_EQ(v.size(), 5u) << eob;
    ASSERT_TRUE(carrierOf.count(v[4])) << "no carrier for the payer of " << eob;
    const int64_t id = std::stoll(v[0]);
    // The carrier gets its posting policy row, as the viewer's Apply gives it.
    frm835View->SaveInsuranceDef(carrierOf[v[4]]);
    ASSERT_TRUE(frm835View->PrepareEob(id, v[1], v[2], v[3], carrierOf[v[4]]))
        << eob << ": " << (answers.Texts().empty() ? "" : answers.Texts().back());
    frm835Autopost->CloseEob();
    frm835Autopost->connAutopostDir.Disconnect();
    frm835Autopost->connAutopostDir.SetConnectPath(frm835View->EobWorkingFolder(id));
    frm835Autopost->OpenEob();
    frm835Autopost->ReviewData();
    frm835Autopost->CloseEob();
    db::Connection working(frm835View->EobWorkingFolder(id));
    for (const std::string& row : Select(working, "Select Medisoft_ClaimNumber, Status From ERA2100")) claims.push_back(row);
    for (const std::string& row : Select(working, "Select Status, Charge_EntryNumber > 0 From ERA2110"))
      lines.push_back(row);
  }
  std::sort(claims.begin(), claims.end());
  const std::string posted = posting::kCanBePosted;
  EXPECT_EQ(claims, (Rows{"1|" + posted, "2|" + posted, "3|" + posted}));
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) EXPECT_EQ(line, posted + "|1");
  EXPECT_EQ(answers.Texts(), Rows{});
}

}  // namespace

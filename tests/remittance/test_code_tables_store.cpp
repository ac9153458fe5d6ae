// Storing the code tables in the shared code tables folder, and the start-up copy that supplies
// missing tables from the download folder's last good set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "test_code_tables_fixture.h"

using codetables::CodeTable;
using codetabletest::CodeTablesTest;
using codetabletest::TablesOf;

namespace {

using StoreTest = CodeTablesTest;

TEST_F(StoreTest, storedTablesAnswerTheirCodesExactlyThroughTheInboxLookups) {
  std::vector<CodeTable> tables = TablesOf("v1");
  // The quote belongs to the code itself, so storing and looking up must both treat it as data.
  // Pasted bare into a statement it would end the string early.
  tables[0].rows.push_back({"CO'45", "a code with a quote"});
  // N130 is in the set as well, with another description. Both rows must be stored and each must
  // answer only its own spelling, so neither step may fold letter case.
  tables[1].rows.push_back({"n130", "the same code in small letters"});
  Install(tables);

  struct Case {
    std::string code;
    std::string adjustment;  // ERAadjReasons
    std::string remark;      // ERAMOAREMARKS
    std::string status;      // ClaimStatusCodes
  };
  const std::vector<Case> cases{
      {"45", "v1: charge exceeds fee schedule", "", ""},
      {"N130", "", "v1: consult plan benefits", ""},
      {"n130", "", "the same code in small letters", ""},
      {"20", "", "", "v1: accepted for processing"},
      {"CO'45", "a code with a quote", "", ""},
      {"45 ", "", "", ""},  // trailing blank: another code
      {"045", "", "", ""},  // leading zero: another code
      {"20 ", "", "", ""},
      {"", "", "", ""},
      {"' or '1'='1", "", "", ""},
  };
  // Every code is put to all three lookups, so an empty expectation also shows that a code does
  // not answer from a table it is not in: 20 has a claim status but no adjustment reason and no
  // remark.
  for (const Case& c : cases) {
    EXPECT_EQ(CodeDescription(inbox.qryAdjReason, c.code), c.adjustment) << "[" << c.code << "]";
    EXPECT_EQ(CodeDescription(inbox.qryMOAREMARKS, c.code), c.remark) << "[" << c.code << "]";
    EXPECT_EQ(CodeDescription(inbox.tblClaimStatusCode, c.code), c.status) << "[" << c.code << "]";
  }
}

TEST_F(StoreTest, theClaimStatusTablesHaveAnIndexOnCode) {
  Install(TablesOf("v1"));
  for (const char* table : {kClaimStatusCategoryCodes, kClaimStatusCodes}) {
    db::Query q(&inbox.connRepRoot);
    // In sqlite_master an index that SQLite makes by itself for a key has a null sql, which Like
    // never matches. Only an index made by its own statement is counted.
    q.SQL.Assign({"Select Count(*) n From sqlite_master",
                  "Where type = 'index' And tbl_name = :t And sql Like '%Code%'"});
    q.ParamByName("t").SetString(table);
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1) << table;
  }
}

TEST_F(StoreTest, aFailureHalfWayThroughLeavesEveryTableAsItWas) {
  Install(TablesOf("old"));
  // The last table cannot be replaced: something that is not a table holds its name.
  Drop(kEDICodeDescriptions);
  db::Connection c(gReportRoot);
  // SQLite will neither drop a view as a table nor create a table under its name, so storing fails
  // here. The view can still be read, and its description makes the fifth place read "old".
  c.Execute("Create View EDICodeDescriptions As Select '41' As Code, 'old: submitter' As Description");

  EXPECT_THROW(codetables::StoreTables(c, TablesOf("new"), false), db::DbError);
  // If each table were committed by itself, the places before the failing one would read "new".
  EXPECT_EQ(InUse(), (std::vector<std::string>{"old", "old", "old", "old", "old"}));
}

TEST_F(StoreTest, onlyMissingStoresTheMissingTablesAndLeavesTheOthers) {
  Install(TablesOf("kept"));
  Drop(kERAMOAREMARKS);
  Drop(kEDICodeDescriptions);
  db::Connection c(gReportRoot);
  EXPECT_EQ(codetables::MissingTables(c), (std::vector<std::string>{kERAMOAREMARKS, kEDICodeDescriptions}));

  // With true as the last argument only absent tables are written; the result names the ones
  // stored, here the same two that MissingTables reported.
  const auto stored = codetables::StoreTables(c, TablesOf("saved"), true);
  EXPECT_EQ(stored, (std::vector<std::string>{kERAMOAREMARKS, kEDICodeDescriptions}));
  EXPECT_EQ(InUse(), (std::vector<std::string>{"kept", "saved", "kept", "kept", "saved"}));
}

TEST_F(StoreTest, atStartTheLastGoodSetSuppliesOnlyTheMissingTables) {
  codetables::WriteSet(Downloads(), TablesOf("saved"));
  Install(TablesOf("kept"));
  Drop(kClaimStatusCategoryCodes);
  Drop(kClaimStatusCodes);

  viewer.CopyERASupport(true);
  // The third and fourth places are the two dropped tables; "kept" elsewhere shows that the saved
  // set did not overwrite tables in use.
  EXPECT_EQ(InUse(), (std::vector<std::string>{"kept", "kept", "saved", "saved", "kept"}));
  EXPECT_TRUE(answers.AllShown().empty());
  EXPECT_TRUE(server.Requests().empty());

  // All present: nothing is replaced.
  viewer.CopyERASupport(true);
  EXPECT_EQ(InUse(), (std::vector<std::string>{"kept", "kept", "saved", "saved", "kept"}));
}

TEST_F(StoreTest, atStartAnEmptyCodeTablesFolderGetsAllFive) {
  codetables::WriteSet(Downloads(), TablesOf("saved"));
  viewer.CopyERASupport(true);
  EXPECT_EQ(InUse(), All("saved"));
}

TEST_F(StoreTest, atStartWithoutDownloadsNothingHappensAndNothingIsShown) {
  viewer.CopyERASupport(true);
  EXPECT_TRUE(answers.AllShown().empty());
  // Without a set to copy, the run must not leave even an empty database behind.
  EXPECT_FALSE(std::filesystem::exists(gReportRoot + "tables.sqlite"));
  EXPECT_EQ(InUse(), All("missing"));
}

TEST_F(StoreTest, atStartADamagedSetIsToldAboutAndChangesNothing) {
  codetables::WriteSet(Downloads(), TablesOf("saved"));
  std::filesystem::resize_file(Downloads() + "ERAMOAREMARKS.tsv", 12);
  Install(TablesOf("kept"));

  // Nothing missing: the set is not even read.
  viewer.CopyERASupport(true);
  EXPECT_TRUE(answers.AllShown().empty());

  // The dropped table is not the one whose file was cut. One bad file refuses the whole set, so
  // ClaimStatusCodes stays missing although its own file was left alone.
  Drop(kClaimStatusCodes);
  // The start-up copy reports a failure as a message and carries on, whereas the overwriting copy
  // throws to its caller.
  EXPECT_NO_THROW(viewer.CopyERASupport(true));
  ASSERT_EQ(answers.Texts().size(), 1u);
  const std::string text = answers.Texts()[0];
  EXPECT_NE(text.find("The ERA code tables could not be copied into " + gReportRoot), std::string::npos)
      << text;
  EXPECT_NE(text.find("ERAMOAREMARKS.tsv has 12 bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("The code tables in use were not changed."), std::string::npos) << text;
  EXPECT_EQ(InUse(), (std::vector<std::string>{"kept", "kept", "kept", "missing", "kept"}));
}

TEST_F(StoreTest, copyingWithOverwriteReplacesAllFiveOrSaysWhyNot) {
  Install(TablesOf("old"));
  // The inner catch checks the wording and rethrows, so that EXPECT_THROW can still check the
  // type.
  EXPECT_THROW(
      {
        try {
          viewer.CopyERASupport(false);
        } catch (const std::runtime_error& e) {
          EXPECT_NE(std::string(e.what()).find("There are no downloaded ERA code tables in " + Downloads()),
                    std::string::npos)
              << e.what();
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(InUse(), All("old"));

  codetables::WriteSet(Downloads(), TablesOf("saved"));
  viewer.CopyERASupport(false);
  EXPECT_EQ(InUse(), All("saved"));
  EXPECT_TRUE(answers.AllShown().empty());
}

}  // namespace

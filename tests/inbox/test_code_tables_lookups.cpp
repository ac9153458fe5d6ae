// The inbox window's lookups of the ERA code tables on connRepRoot: texts of known codes, ""
// for unknown ones, a clear error for a missing table, and answers that follow a replacement
// of the tables by another connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/TempDir.h"
#include "inbox/CodeTableLookups.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Errors.h"
#include "shell/PracticeContext.h"

namespace {

// Gives each test a data root of its own and a window whose lookups are pointed at it. No code
// table exists until a test calls CreateAll, so a lookup made earlier would meet missing tables.
class CodeLookupsTest : public ::testing::Test {
 protected:
  CodeLookupsTest() {
    // gRootDataPath and gReportRoot are globals that outlive the fixture, so the context is reset
    // here before they are set, and again in the destructor for whichever test runs next.
    ResetPracticeContext();
    gRootDataPath = root.dir();
    gReportRoot = root.dir() + "Quorvane/";
    std::filesystem::create_directories(gReportRoot);
    // The window member is built before this constructor body runs, when the paths are not set
    // yet. Its code tables therefore have to be pointed afterwards, once gReportRoot names an
    // existing folder.
    window.PointCodeTables();
  }
  ~CodeLookupsTest() override { ResetPracticeContext(); }

  // Creates a code table with its rows through a connection of its own, as another
  // workstation storing the tables would.
  static void Create(const std::string& table, const std::vector<std::pair<std::string, std::string>>& rows) {
    db::Connection c(gReportRoot);
    // Dropping first lets a test call CreateAll twice with different rows. On the first call the
    // table does not exist yet, so DropTable has to accept that.
    c.DropTable(table);
    c.Execute("Create Table " + table + " (Code Memo, Description Memo)");
    db::Query insert(&c);
    // Only values can be parameters, so the table name is joined into the SQL text while code and
    // description go through :c and :d. That is how a code with a quote, such as CO'1, is stored
    // unchanged.
    insert.SQL.Assign({"Insert Into " + table + " (Code, Description) Values (:c, :d)"});
    for (const auto& [code, text] : rows) {
      insert.ParamByName("c").SetString(code);
      insert.ParamByName("d").SetString(text);
      insert.ExecSQL();
    }
  }
  void CreateAll(const std::string& generation) {
    Create(kERAadjReasons, {{"45", generation + " fee schedule"}, {"CO'1", generation + " quoted"}});
    Create(kERAMOAREMARKS,
           {{"N130", generation + " plan benefits"}, {"n130", generation + " small letters"}});
    Create(kClaimStatusCategoryCodes, {{"A1", generation + " receipt"}, {"A7", generation + " invalid"}});
    Create(kClaimStatusCodes, {{"20", generation + " accepted"}, {"21", generation + " missing"}});
  }

  // What each of the four lookups answers for code.
  std::vector<std::string> Lookups(const std::string& code) {
    // The order is fixed, because tests pick answers by index: 0 is the adjustment reason, 1 the
    // remark, 2 the status category and 3 the status code.
    return {CodeDescription(window.qryAdjReason, code), CodeDescription(window.qryMOAREMARKS, code),
            CodeDescription(window.tblClaimStatusCatCode, code),
            CodeDescription(window.tblClaimStatusCode, code)};
  }

  // Declared before window and so destroyed after it: the folder outlasts the window that has
  // connections into it.
  fixtures::TempDir root;
  TfrmPostTransmit window;
};

TEST_F(CodeLookupsTest, eachLookupGivesTheTextOfItsCodeAndEmptyTextForAnUnknownOne) {
  CreateAll("v1");
  struct Case {
    std::string code;
    std::vector<std::string> texts;  // ERAadjReasons, ERAMOAREMARKS, category, status
  };
  // Each known code stands in one table, so the other three answers must be empty. "a7" and "45 "
  // show that letter case and a trailing space count. The code with Or in it would match rows if
  // it were pasted into the SQL text instead of being compared as a value.
  const std::vector<Case> cases{
      {"45", {"v1 fee schedule", "", "", ""}},
      {"N130", {"", "v1 plan benefits", "", ""}},
      {"n130", {"", "v1 small letters", "", ""}},
      {"A7", {"", "", "v1 invalid", ""}},
      {"20", {"", "", "", "v1 accepted"}},
      {"CO'1", {"v1 quoted", "", "", ""}},
      {"a7", {"", "", "", ""}},
      {"45 ", {"", "", "", ""}},
      {"", {"", "", "", ""}},
      {"999", {"", "", "", ""}},
      {"' Or '1' = '1", {"", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookups(c.code), c.texts) << "[" << c.code << "]";
}

TEST_F(CodeLookupsTest, aMissingTableIsNamedWithWhereItShouldBe) {
  CreateAll("v1");
  // The tables vanish through a second connection, after the window was pointed. One belongs to a
  // qry lookup and one to a tbl lookup, so both kinds are tried.
  db::Connection other(gReportRoot);
  other.DropTable(kClaimStatusCodes);
  other.DropTable(kERAMOAREMARKS);
  for (const auto& [lookup, table] : std::vector<std::pair<std::function<void()>, std::string>>{
           {[this] { CodeDescription(window.qryMOAREMARKS, "N130"); }, kERAMOAREMARKS},
           {[this] { CodeDescription(window.tblClaimStatusCode, "20"); }, kClaimStatusCodes}}) {
    try {
      lookup();
      // Reached only when the lookup returned normally. Without it, a lookup that gave "" for a
      // missing table would pass unnoticed.
      ADD_FAILURE() << table << " answered";
    } catch (const db::DbError& e) {
      EXPECT_EQ(std::string(e.what()), MissingCodeTableText(table, gReportRoot));
    }
  }
  // The other lookups go on answering.
  EXPECT_EQ(CodeDescription(window.qryAdjReason, "45"), "v1 fee schedule");
  EXPECT_EQ(CodeDescription(window.tblClaimStatusCatCode, "A1"), "v1 receipt");
}

TEST_F(CodeLookupsTest, lookupsFollowTablesReplacedByAnotherConnection) {
  CreateAll("old");
  // These lookups make the window read the old tables before they are replaced; otherwise an
  // answer kept from the first round could not show up below.
  EXPECT_EQ(Lookups("45")[0], "old fee schedule");
  EXPECT_EQ(Lookups("20")[3], "old accepted");

  CreateAll("new");
  EXPECT_EQ(Lookups("45")[0], "new fee schedule");
  EXPECT_EQ(Lookups("20")[3], "new accepted");
  EXPECT_EQ(Lookups("A1")[2], "new receipt");
}

TEST_F(CodeLookupsTest, aTableTheCallerHoldsOpenStaysOpenForTheWholeConversion) {
  CreateAll("v1");
  // The caller opens the table, so the lookups must leave it open. Asking for 21 and then 20 also
  // goes back to an earlier row, which a search running on from the current position would miss.
  window.tblClaimStatusCode.Open();
  EXPECT_EQ(CodeDescription(window.tblClaimStatusCode, "21"), "v1 missing");
  EXPECT_EQ(CodeDescription(window.tblClaimStatusCode, "20"), "v1 accepted");
  EXPECT_TRUE(window.tblClaimStatusCode.Active());
  window.tblClaimStatusCode.Close();

  EXPECT_EQ(CodeDescription(window.tblClaimStatusCatCode, "A1"), "v1 receipt");
  // Here the caller had not opened the table, so the lookup has to leave it closed.
  EXPECT_FALSE(window.tblClaimStatusCatCode.Active());
}

TEST_F(CodeLookupsTest, theConnectionFollowsTheCodeTablesFolderWhenPointedAgain) {
  CreateAll("first");
  EXPECT_EQ(Lookups("45")[0], "first fee schedule");  // connected now

  fixtures::TempDir otherRoot;
  // Only the global changes here. The window stays on the first folder until PointCodeTables is
  // called again, while CreateAll already writes to the second.
  gReportRoot = otherRoot.dir() + "Quorvane/";
  std::filesystem::create_directories(gReportRoot);
  CreateAll("second");
  window.tblClaimStatusCode.Open();  // open lookups are closed by the repointing
  window.PointCodeTables();
  EXPECT_FALSE(window.tblClaimStatusCode.Active());
  EXPECT_EQ(window.connRepRoot.ConnectPath, gReportRoot);
  EXPECT_EQ(Lookups("45")[0], "second fee schedule");
  EXPECT_EQ(Lookups("20")[3], "second accepted");
}

}  // namespace

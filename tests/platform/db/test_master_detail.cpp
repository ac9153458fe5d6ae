// Tables linked as master and detail: the detail shows the master's current record's rows and
// follows the master as it moves, reads anew and posts; unlinking shows every row again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "platform/db/Table.h"

using db::Table;

namespace {

// Claims, their lines (two-field index) and the lines' adjustments (three-field index).
struct Linked : dbtest::PracticeDb {
  Linked() {
    conn.Execute(
        "Create Table Claims( ID2100 Integer, Patient Char(8) );"
        "Create Table Lines( ID2100 Integer, ID2110 Integer, Code Char(5), ChargeEntry Integer );"
        "Create Table Adjs( ID2100 Integer, ID2110 Integer, Reason Char(5) );"
        "Create Table Charges( Entry Integer, Chart Char(8) );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Claims', 'Claims.adi', 'PRIMARY', 'ID2100', '', 2, 512, NULL );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Lines', 'Lines.adi', 'PRIMARY', 'ID2100;ID2110', '', 2, 512, NULL );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Adjs', 'Adjs.adi', 'PRIMARY', 'ID2100;ID2110', '', 2, 512, NULL );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Charges', 'Charges.adi', 'ENTRY', 'Entry', '', 2, 512, NULL );"
        "Insert Into Claims Values (1, 'AAA'), (2, 'BBB'), (3, 'CCC');"
        "Insert Into Lines Values (1, 1, 'L11', 10), (1, 2, 'L12', 11), (2, 1, 'L21', 0), (3, 1, 'L31', 99);"
        "Insert Into Adjs Values (1, 1, 'A111'), (1, 1, 'A112'), (1, 2, 'A121'), (2, 1, 'A211');"
        "Insert Into Charges Values (10, 'AAA'), (11, 'AAA'), (12, 'BBB');");
    claims.IndexName = "PRIMARY";
    lines.IndexName = "PRIMARY";
    adjs.IndexName = "PRIMARY";
    charges.IndexName = "ENTRY";
  }
  void OpenAll() {
    for (Table* t : {&claims, &lines, &adjs, &charges}) t->Open();
  }
  void LinkAll() {
    lines.SetMaster(&claims, {"ID2100"});
    adjs.SetMaster(&lines, {"ID2100", "ID2110"});
    charges.SetMaster(&lines, {"ChargeEntry"});
  }
  static std::vector<std::string> Texts(Table& t, const char* field) {
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field).AsString());
    return out;
  }
  Table claims{&conn, "Claims"}, lines{&conn, "Lines"}, adjs{&conn, "Adjs"}, charges{&conn, "Charges"};
};

using Strings = std::vector<std::string>;

class MasterDetail : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(MasterDetail);

TEST_P(MasterDetail, detailsFollowTheMasterThroughTwoLevelsAndAKeyOfOneField) {
  Linked t;
  t.OpenAll();
  t.LinkAll();
  struct Case {
    int claim;
    Strings lines, firstLineAdjs, firstLineCharge;
  };
  const Case cases[] = {
      {1, {"L11", "L12"}, {"A111", "A112"}, {"AAA"}},
      {2, {"L21"}, {"A211"}, {}},   // charge entry 0: no charge
      {3, {"L31"}, {}, {}},         // an entry no charge has
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.claim);
    ASSERT_TRUE(t.claims.FindKey({c.claim}));
    EXPECT_EQ(t.Texts(t.lines, "Code"), c.lines);
    t.lines.First();
    EXPECT_EQ(t.Texts(t.adjs, "Reason"), c.firstLineAdjs);
    EXPECT_EQ(t.Texts(t.charges, "Chart"), c.firstLineCharge);
  }
  // Walking the claims with Next moves the lines too; the second line has adjustments of its own.
  t.claims.First();
  t.lines.Last();
  EXPECT_EQ(t.Texts(t.adjs, "Reason"), Strings{"A121"});
  t.claims.Next();
  EXPECT_EQ(t.lines.FieldByName("Code").AsString(), "L21");
}

// The same outside a transaction and inside one (where the server is not waited for at each
// Post).
TEST_P(MasterDetail, postingADetailKeepsItsPlaceAndPostingAMasterKeyMovesTheDetail) {
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "inside a transaction" : "outside a transaction");
    Linked t;
    t.OpenAll();
    t.LinkAll();
    std::optional<db::Connection::Transaction> tx;
    if (inTransaction) tx.emplace(t.conn);
    t.claims.FindKey({1});
    t.lines.Last();  // L12, charge 11
    t.lines.Edit();
    t.lines.FieldByName("Code").SetString("X12");
    t.lines.Post();
    // The line's keys did not change: the line stays current and its adjustments stay.
    EXPECT_EQ(t.lines.FieldByName("Code").AsString(), "X12");
    EXPECT_EQ(t.Texts(t.adjs, "Reason"), Strings{"A121"});
    // A posted master value the detail is linked by moves the detail at once.
    t.lines.Edit();
    t.lines.FieldByName("ChargeEntry").SetInteger(12);
    t.lines.Post();
    EXPECT_EQ(t.Texts(t.charges, "Chart"), Strings{"BBB"});
    // A detail being edited when its master posts is posted with it.
    t.adjs.First();
    t.adjs.Edit();
    t.adjs.FieldByName("Reason").SetString("R9");
    t.lines.Edit();
    t.lines.FieldByName("Code").SetString("Y12");
    t.lines.Post();
    EXPECT_EQ(t.adjs.GetState(), Table::State::Browse);
    // Editing the claim while walking its lines leaves the walk where it was.
    t.lines.First();
    t.claims.Edit();
    t.claims.FieldByName("Patient").SetString("ZZZ");
    t.claims.Post();
    EXPECT_EQ(t.lines.FieldByName("Code").AsString(), "L11");
    t.lines.Next();
    EXPECT_EQ(t.lines.FieldByName("Code").AsString(), "Y12");
    if (tx) tx->Commit();
    EXPECT_EQ(dbtest::StoredText(t.conn, "SELECT Reason FROM Adjs WHERE ID2100 = 1 AND ID2110 = 2"), "R9");
    EXPECT_EQ(dbtest::StoredText(t.conn, "SELECT Code FROM Lines WHERE ID2100 = 1 AND ID2110 = 2"), "Y12");
  }
}

TEST_P(MasterDetail, unlinkingShowsEveryRowAndALinkWaitsForBothTablesToOpen) {
  Linked t;
  t.LinkAll();  // closed tables: the link takes effect when they open
  t.OpenAll();
  t.claims.FindKey({2});
  EXPECT_EQ(t.Texts(t.lines, "Code"), Strings{"L21"});
  t.lines.ClearMaster();
  t.adjs.ClearMaster();
  t.charges.ClearMaster();
  EXPECT_EQ(t.Texts(t.lines, "Code"), (Strings{"L11", "L12", "L21", "L31"}));
  EXPECT_EQ(t.Texts(t.adjs, "Reason").size(), 4u);
  // Moving the master no longer moves the former detail.
  t.claims.FindKey({3});
  EXPECT_EQ(t.Texts(t.lines, "Code").size(), 4u);
  // A closed and reopened detail is unlinked still.
  t.lines.Close();
  t.lines.Open();
  EXPECT_EQ(t.Texts(t.lines, "Code").size(), 4u);
}

TEST_P(MasterDetail, anEmptyMasterShowsNoDetailAndAMasterThatEndsUnlinksItsDetails) {
  Linked t;
  t.conn.Execute("Delete From Claims");
  t.OpenAll();
  t.lines.SetMaster(&t.claims, {"ID2100"});
  EXPECT_TRUE(t.lines.IsEmpty());
  {
    Table other(&t.conn, "Claims");
    other.IndexName = "PRIMARY";
    t.lines.SetMaster(&other, {"ID2100"});
    EXPECT_EQ(t.lines.Master(), &other);
  }
  EXPECT_EQ(t.lines.Master(), nullptr);
  t.lines.ClearMaster();  // nothing to unlink: no error
  // The range of the ended link stays until it is cleared or the table reopens.
  t.lines.Close();
  t.lines.Open();
  EXPECT_EQ(t.Texts(t.lines, "Code").size(), 4u);
}

}  // namespace

namespace {

TEST_P(MasterDetail, aDetailOpenedBeforeItsMasterShowsNothingUntilTheMasterOpens) {
  Linked t;
  t.LinkAll();
  t.charges.Open();  // its master, the lines, is closed
  EXPECT_TRUE(t.charges.IsEmpty());
  t.lines.Open();    // the lines' master is closed too
  EXPECT_TRUE(t.lines.IsEmpty());
  t.claims.Open();   // claim 1 current: its lines, and the first line's charge
  EXPECT_EQ(t.Texts(t.lines, "Code"), (Strings{"L11", "L12"}));
  t.lines.First();
  EXPECT_EQ(t.Texts(t.charges, "Chart"), Strings{"AAA"});
}

}  // namespace

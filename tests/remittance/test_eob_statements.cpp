// The catalogue statements other commands run: the status carried over from older catalogues,
// the rows of one file, the printed and archived marks, and the index rebuild.
#include <gtest/gtest.h>

#include "EobTestSupport.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

using eobtest::Grid;
using eobtest::Interchange;
using eobtest::SetSpec;

namespace {

// The query comes back bound to conn but not yet run, so the caller can set its parameters first;
// conn has to outlive it.
db::Query Statement(db::Connection& conn, const std::vector<std::string>& lines) {
  db::Query q(&conn);
  q.SQL.Assign(lines);
  return q;
}

}  // namespace

// Starts each test with three rows from two files, which the tests tell apart by control numbers,
// amount and date. The order of arrival matters: the row of b.835 comes last and is addressed
// below as ID 3.
class EobStatementsTest : public eobtest::EraFolderTest {
 protected:
  EobStatementsTest() {
    Catalogue(Arrive(
        "A.835", Interchange("000000001", {SetSpec{.st02 = "0001", .amount = "1922.86", .date = "20240115"},
                                           SetSpec{.st02 = "0002", .amount = "0.30", .date = "20230903"}})));
    Catalogue(Arrive(
        "b.835", Interchange("000000002", {SetSpec{.st02 = "0001", .amount = "0.30", .date = "20230902"}})));
  }
  // As a member it is constructed before the constructor's body runs, so it already exists while
  // the two files are catalogued.
  db::Connection conn{era};
};

// Each row is found by control numbers, amount and date; an amount that differs by a cent is
// another EOB.
TEST_F(EobStatementsTest, convertedStatusReachesOnlyTheSameEob) {
  struct Case {
    const char* ic;
    const char* tsc;
    const char* amount;
    db::Date date;
    int changed;
  };
  // The first two cases match a row each, "0.3" finding the amount that arrived as "0.30". The
  // others miss by one value: a cent, a day, and a set number 0002 that interchange 000000002 does
  // not have.
  const Case cases[] = {
      {"000000001", "0001", "1922.86", {2024, 1, 15}, 1}, {"000000001", "0002", "0.3", {2023, 9, 3}, 1},
      {"000000001", "0001", "1922.85", {2024, 1, 15}, 0}, {"000000001", "0001", "1922.86", {2024, 1, 16}, 0},
      {"000000002", "0002", "0.3", {2023, 9, 2}, 0},
  };
  db::Query updtConv = Statement(conn, eobs::ConvStatement());
  for (const Case& c : cases) {
    // One query serves all the cases, so the values of the case before are dropped and all eight
    // parameters set again.
    updtConv.ClearParams();
    updtConv.ParamByName("prn").SetBoolean(true);
    updtConv.ParamByName("app").SetBoolean(true);
    updtConv.ParamByName("rec").SetBoolean(false);
    updtConv.ParamByName("arch").SetBoolean(true);
    updtConv.ParamByName("ic").SetString(c.ic);
    updtConv.ParamByName("tsc").SetString(c.tsc);
    updtConv.ParamByName("pay").SetCurrency(*db::Currency::Parse(c.amount));
    updtConv.ParamByName("dat").SetDate(c.date);
    EXPECT_EQ(updtConv.ExecSQL(), c.changed) << c.ic << " " << c.tsc << " " << c.amount;
  }
  // The third row is the set of b.835, which no case matches, so its marks stay as catalogued.
  EXPECT_EQ(Rows({"Printed", "Applied", "Recorded", "Archived"}),
            (Grid{{"True", "True", "False", "True"},
                  {"True", "True", "False", "True"},
                  {"False", "False", "False", "False"}}));
}

// The second file arrived as b.835 but is listed as B.835, so a name has to be given in upper case
// to match. Both sets of A.835 go with one call.
TEST_F(EobStatementsTest, deletingTheChecksOfAFileComparesTheNameInUpperCase) {
  db::Query delChecks = Statement(conn, eobs::DeleteChecksStatement());
  delChecks.ParamByName("fil").SetString("A.835");
  EXPECT_EQ(delChecks.ExecSQL(), 2);
  EXPECT_EQ(Rows({"FileName"}), (Grid{{"B.835"}}));
}

TEST_F(EobStatementsTest, marksPrintedAndArchivedByTheDayOfRunning) {
  Statement(conn, eobs::AllPrintedStatement()).ExecSQL();
  // Today is 3/1/2024: 9/3/2023 is 180 days back and stays; 9/2/2023 is archived.
  Statement(conn, eobs::ArchiveMarksStatement()).ExecSQL();
  EXPECT_EQ(
      Rows({"PaymentDate", "Printed", "Archived"}),
      (Grid{{"1/15/2024", "True", "False"}, {"9/3/2023", "True", "False"}, {"9/2/2023", "True", "True"}}));

  // ID 3 is the row just archived. Its mark becomes False, not True again: the statement fills in
  // the missing value without looking at the date.
  conn.Execute("Update EOBS Set Archived = Null Where ID = 3");
  Statement(conn, eobs::FixArchivedStatement()).ExecSQL();
  EXPECT_EQ(Rows({"Archived"}), (Grid{{"False"}, {"False"}, {"False"}}));
}

TEST_F(EobStatementsTest, theIndexScriptRebuildsTheIndexesOfAnExistingCatalogue) {
  // With both indexes gone, the first run of the script has to create them and the second has to
  // replace them.
  conn.Execute("Drop Index EOBS$IDXFILENAME; Drop Index EOBS$IDXDATE");
  Statement(conn, eobs::IndexScript()).ExecSQL();
  Statement(conn, eobs::IndexScript()).ExecSQL();  // run on a catalogue that has them: replaced
  db::Table byDate(&conn, "EOBS");
  byDate.IndexName = "IDXDATE";
  byDate.Open();
  // The earliest payment date belongs to the row catalogued last, so finding it first shows that
  // the table is read in index order.
  EXPECT_EQ(byDate.FieldByName("PaymentDate").AsString(), "9/2/2023");
  // The first set of A.835 already has these three values, so the rebuilt indexes must refuse a
  // second one.
  EXPECT_THROW(conn.Execute("Insert Into EOBS (FileName, InterchangeControl, TransactionSetControl)"
                            " Values ('A.835', '000000001', '0001')"),
               db::DbError);
}

TEST_F(EobStatementsTest, theArchiveHasTheSameColumnsAndAUniqueId) {
  eobs::CreateArchiveWhenMissing(conn);
  EXPECT_EQ(conn.TableColumns("EOB_ARCHIVE"), conn.TableColumns("EOBS"));
  conn.Execute("Insert Into EOB_ARCHIVE (ID, FileName) Values (7, 'A.835')");
  EXPECT_THROW(conn.Execute("Insert Into EOB_ARCHIVE (ID, FileName) Values (7, 'B.835')"), db::DbError);
  // Its ID is the archived row's own number, not one the table assigns.
  conn.Execute("Insert Into EOB_ARCHIVE (ID, FileName) Values (3, 'B.835')");
  EXPECT_EQ(eobtest::Catalogue(era, {"ID"}, "EOB_ARCHIVE"), (Grid{{"3"}, {"7"}}));
  // An archive made before IDXID gets it again.
  conn.Execute("Drop Index EOB_ARCHIVE$IDXID");
  Statement(conn, eobs::ArchiveIdIndexStatement()).ExecSQL();
  // The row with ID 3 is still there, so this insert fails only if the index is back.
  EXPECT_THROW(conn.Execute("Insert Into EOB_ARCHIVE (ID) Values (3)"), db::DbError);
}

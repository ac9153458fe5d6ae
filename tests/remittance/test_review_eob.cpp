// The review of EOBs read from the hand-written 835 files by the 835 reader, on a practice that
// holds their patients, claims and charges.
#include <gtest/gtest.h>

#include "ReviewFixture.h"
#include "test_eob_reader_fixture.h"

namespace eobtest {
namespace {

using db::Currency;

class ReviewEob : public ReviewTest {
 protected:
  // Stores the hand-written file, reads its first set into the EOB 1 for the carrier ACME1 and
  // reviews that EOB from now on.
  void Read(const std::string& name, const std::string& isa13) {
    os::ForceDirectories(EraFolder());
    os::WriteFileAtomic(EraFolder() + name, HandMade(name));
    ASSERT_TRUE(frm835View->PrepareEob(1, name, isa13, "0001", "ACME1"));
    UseFolder(frm835View->EobWorkingFolder(1));
  }
  // The EOB's mappings as the adjustment code review leaves them, for the carrier ACME1; CO 45
  // posted with the write-off code, for reversals too.
  void MapContractualWriteOff() {
    db::Connection conn(folder);
    conn.Execute(
        "Update ADJCODES Set InsuranceCode = 'ACME1';"
        "Update REMCODES Set InsuranceCode = 'ACME1';"
        "Update ADJCODES Set Apply = True, ApplyReversal = True, AdjustmentCode = 'INSWO' "
        "Where GroupCode = 'CO' And ReasonCode = '45'");
  }
  Grid Lines() { return Rows("ERA2110", {"ID2100", "ID2110", "Status", "PostingReason", "Apply"}); }
  Grid Adjustments() {
    return Rows("CAS2110", {"ID2100", "ID2110", "GroupCode", "ReasonCode", "Status", "PostingReason", "Apply"});
  }
};

TEST_F(ReviewEob, officeVisitsOfTwoPatientsArePostableLineByLine) {
  PatientClaim("GC24001", {acme});
  const int64_t visit = Charge({{"Entry Number", 1001}, {"Procedure Code", "99214"}, {"Modifier 1", "25"},
                                {"Date From", db::Date(2024, 2, 12)}, {"Amount", Currency::FromUnits(200)}});
  Charge({{"Entry Number", 1002}, {"Procedure Code", "36415"}, {"Date From", db::Date(2024, 2, 12)},
          {"Amount", Currency::FromUnits(20)}});
  const int64_t second = PatientClaim("GC24002", {acme}, {{"Print Patient Statements", true}});
  Charge({{"Entry Number", 1003}, {"Procedure Code", "71046"}, {"Date From", db::Date(2024, 2, 15)},
          {"Amount", Currency::FromUnits(300)}});
  Read("office-visits.835", "000000101");
  MapContractualWriteOff();
  Review();
  EXPECT_EQ(Rows("ERA2100", {"PatientControl", "Status", "PostingReason", "ClmSeq", "Medisoft_ChartNumber",
                             "Medisoft_ClaimNumber", "CasePrintStatement"}),
            (Grid{{"GC24001", posting::kCanBePosted, "", "1", "GC24001", "1", "False"},
                  {"GC24002", posting::kCanBePosted, "", "1", "GC24002", std::to_string(second), "True"}}));
  EXPECT_EQ(Lines(), (Grid{{"1", "1", posting::kCanBePosted, "", "True"},
                           {"1", "2", posting::kCanBePosted, "", "True"},
                           {"2", "1", posting::kCanBePosted, "", "True"}}));
  EXPECT_EQ(Adjustments(),
            (Grid{{"1", "1", "CO", "45", posting::kCanBePosted, "", "True"},
                  {"1", "1", "PR", "3", posting::kWillNotBePosted, posting::kNotApplyPrimary, "False"},
                  {"1", "2", "CO", "45", posting::kCanBePosted, "", "True"},
                  {"2", "1", "CO", "45", posting::kCanBePosted, "", "True"}}));

  // Posted once (the visit's payment stands in the ledger and the line names it), reviewed
  // again: the posted line keeps its marks, and nothing else changes.
  const int64_t payment = practice.AddPayment(visit, Currency::FromUnits(120));
  {
    db::Connection conn(folder);
    db::Query q(&conn);
    q.SQL.Add("Update ERA2110 Set Payment_EntryNumber = :p Where ID2100 = 1 And ID2110 = 1");
    q.ParamByName("p").SetInteger(payment);
    q.ExecSQL();
  }
  Review();
  EXPECT_EQ(Lines(), (Grid{{"1", "1", posting::kCanBePosted, "", "True"},
                           {"1", "2", posting::kCanBePosted, "", "True"},
                           {"2", "1", posting::kCanBePosted, "", "True"}}));
  // The same payment without the line naming it is another posting of it: refused.
  {
    db::Connection conn(folder);
    conn.Execute("Update ERA2110 Set Payment_EntryNumber = 0");
  }
  Review();
  EXPECT_EQ(Lines()[0], (std::vector<std::string>{"1", "1", posting::kCanNotBePosted, posting::kSimilarPayment, "False"}));
  EXPECT_EQ(ClaimValue(1, "PostingReason"), posting::kNotCompletelyPosted);
}

TEST_F(ReviewEob, aReversalAndItsCorrectedClaimPostAgainOnlyWhenTheCarrierAppliesReversals) {
  // The charge was paid 120.00 with a write-off of 50.00; the payer takes both back and pays
  // 165.00 with a write-off of 5.00.
  PatientClaim("GC23117", {acme});
  const int64_t charge = Charge({{"Entry Number", 874}, {"Procedure Code", "99214"},
                                 {"Date From", db::Date(2023, 11, 20)}, {"Amount", Currency::FromUnits(200)},
                                 {"Insurance 1 Paid", true}});
  practice.AddPayment(charge, Currency::FromUnits(120));
  practice.AddPayment(charge, Currency::FromUnits(50), {{"Transaction Type", "T"}, {"Procedure Code", "INSWO"}});
  Read("reversal-and-correction.835", "000000202");
  MapContractualWriteOff();
  struct Case {
    bool applyReversals;
    Grid claims, lines, adjustments;
  };
  const Case cases[] = {
      {true,
       {{posting::kCanBePosted, "", "1"}, {posting::kCanBePosted, "", "1"}},
       {{"1", "1", posting::kCanBePosted, "", "True"}, {"2", "1", posting::kCanBePosted, "", "True"}},
       {{"1", "1", "CO", "45", posting::kCanBePosted, "", "True"},
        {"1", "1", "PR", "3", posting::kWillNotBePosted, posting::kNotApplyPrimary, "False"},
        {"2", "1", "CO", "45", posting::kCanBePosted, "", "True"},
        {"2", "1", "PR", "3", posting::kWillNotBePosted, posting::kNotApplyPrimary, "False"}}},
      // Without reversals the corrected claim meets a charge its payer has completed.
      {false,
       {{posting::kCanNotBePosted, posting::kNonPayment, "1"},
        {posting::kCanBePosted, posting::kNotCompletelyPosted, "1"}},
       {{"1", "1", posting::kCanNotBePosted, "", "False"},
        {"2", "1", posting::kCanNotBePosted, posting::kCompleteForPayer, "False"}},
       {{"1", "1", "CO", "45", posting::kCanNotBePosted, "", "False"},
        {"1", "1", "PR", "3", posting::kCanNotBePosted, "", "False"},
        {"2", "1", "CO", "45", posting::kCanNotBePosted, "", "False"},
        {"2", "1", "PR", "3", posting::kCanNotBePosted, "", "False"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.applyReversals ? "reversals applied" : "reversals not applied");
    {
      // Every review starts from the reading.
      db::Connection conn(folder);
      conn.Execute("Update ERA2110 Set Status = 'Can not be posted', PostingReason = '', Apply = False;"
                   "Update CAS2110 Set Status = 'Can not be posted', PostingReason = '', Apply = False;"
                   "Update ERA2100 Set Status = 'Can not be posted', PostingReason = '', ClmSeq = 0");
    }
    Policy("ACME1", {{"ApplyReversals", c.applyReversals}});
    Review();
    EXPECT_EQ(Rows("ERA2100", {"Status", "PostingReason", "ClmSeq"}), c.claims);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(Adjustments(), c.adjustments);
  }
}

}  // namespace
}  // namespace eobtest

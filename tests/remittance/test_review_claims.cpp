// The review of an EOB, claim by claim: the chart prefix, the patient, the claim status code and
// the payer sequence it gives, claim-level adjustments, the carrier's payer ID against the claim's
// carriers, the crossover flag and the case details; the run's links, Progress window and errors.
#include <gtest/gtest.h>

#include "ReviewFixture.h"
#include "remittance/EraOptionsWindow.h"

namespace eobtest {
namespace {

using db::Currency;

class ReviewClaims : public ReviewTest {};

TEST_F(ReviewClaims, theClaimStatusCodeGivesThePayerSequenceOrRefusesTheClaim) {
  struct Case {
    const char* clp02;
    bool applyReversals;
    const char* status;
    const char* reason;
    const char* clmSeq;
  };
  const Case cases[] = {
      {"1", false, posting::kCanBePosted, "", "1"},
      {"2", false, posting::kCanBePosted, "", "2"},
      {"3", false, posting::kCanBePosted, "", "3"},
      {"19", false, posting::kCanBePosted, "", "1"},
      {"20", false, posting::kCanBePosted, "", "2"},
      {"21", false, posting::kCanBePosted, "", "3"},
      {"22", false, posting::kCanNotBePosted, posting::kNonPayment, "0"},
      {"22", true, posting::kCanBePosted, "", "0"},
      {"4", false, posting::kCanNotBePosted, posting::kNonPayment, "0"},
      {"4", true, posting::kCanNotBePosted, posting::kNonPayment, "0"},
      {"23", false, posting::kCanNotBePosted, posting::kNonPayment, "0"},
  };
  practice.AddPatient({{"Chart Number", "SMITH001"}});
  for (const Case& c : cases) {
    // A claim without lines: nothing links it, so the code alone decides.
    Claim("SMITH0011", c.clp02, {{"ClmSeq", 7}});
  }
  // Every case shares the EOB: the policy row is changed between two reviews.
  for (bool reversals : {false, true}) {
    Policy("ACME1", {{"ApplyReversals", reversals}});
    Review();
    // The Progress window counted the claims under its caption.
    EXPECT_EQ(frmProgress->Label1->text().toStdString(), "Reviewing 835 Content.");
    EXPECT_EQ(frmProgress->gCurrent->MaxValue(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(frmProgress->gCurrent->Progress(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      if (c.applyReversals != reversals && std::string(c.clp02) == "22") continue;
      SCOPED_TRACE(std::string("CLP02 ") + c.clp02 + (reversals ? " with reversals" : ""));
      const int id = static_cast<int>(i) + 1;
      EXPECT_EQ(ClaimValue(id, "Status"), c.status);
      EXPECT_EQ(ClaimValue(id, "PostingReason"), c.reason);
      EXPECT_EQ(ClaimValue(id, "ClmSeq"), c.clmSeq);
    }
  }
}

TEST_F(ReviewClaims, aPatientNotInMedisoftRefusesTheClaimAndTheLinesItWouldHaveApplied) {
  Claim("NOBODY001", "1");
  Line(0, {{"Apply", true}, {"Status", posting::kCanBePosted}, {"PostingReason", "earlier"}});
  Line(0, {{"Apply", false}, {"Status", posting::kCanBePosted}, {"PostingReason", "kept"}});
  Review();
  EXPECT_EQ(ClaimValue(1, "Status"), posting::kCanNotBePosted);
  EXPECT_EQ(ClaimValue(1, "PostingReason"), posting::kChartNotFound);
  EXPECT_EQ(Rows("ERA2110", {"Apply", "Status", "PostingReason"}),
            (Grid{{"False", posting::kCanNotBePosted, "earlier"}, {"False", posting::kCanBePosted, "kept"}}));
}

TEST_F(ReviewClaims, theChartPrefixRefusesOtherClaimsWithoutLookingAtTheirLines) {
  practice.AddPatient({{"Chart Number", "AB000001"}});
  practice.AddPatient({{"Chart Number", "XY000001"}});
  Claim("AB0000011", "1");
  Claim("XY0000011", "1", {{"ClmSeq", 1}});
  Line(0, {{"Apply", true}, {"Status", posting::kCanBePosted}, {"PostingReason", "earlier"}});
  frm835Setup->cbUsePrefix->setChecked(true);
  struct Case {
    const char* prefix;
    const char* secondStatus;
    const char* secondReason;
    const char* secondClmSeq;
    Grid line;
  };
  // Refused by the prefix, the claim's line is not looked at; reviewed, its line, which names no
  // charge, is withdrawn.
  for (const Case& c : {Case{"AB", posting::kCanNotBePosted, posting::kPrefixMismatch, "0",
                             {{"True", posting::kCanBePosted, "earlier"}}},
                        Case{"", posting::kCanBePosted, posting::kNotCompletelyPosted, "1",
                             {{"False", posting::kCanNotBePosted, posting::kChargeNotFound}}}}) {
    SCOPED_TRACE(std::string("prefix ") + c.prefix);
    frm835Setup->edtPrefix->setText(c.prefix);
    Review();
    EXPECT_EQ(ClaimValue(1, "Status"), posting::kCanBePosted);
    EXPECT_EQ(ClaimValue(2, "Status"), c.secondStatus);
    EXPECT_EQ(ClaimValue(2, "PostingReason"), c.secondReason);
    EXPECT_EQ(ClaimValue(2, "ClmSeq"), c.secondClmSeq);
    EXPECT_EQ(Rows("ERA2110", {"Apply", "Status", "PostingReason"}), c.line);
  }
}

TEST_F(ReviewClaims, claimLevelAdjustmentsRefuseAClaimOfSeveralLinesUnlessTheOptionAllowsThem) {
  struct Case {
    int lines;
    bool option;
    const char* status;
    const char* reason;
  };
  const Case cases[] = {
      {1, false, posting::kCanBePosted, ""},
      {2, false, posting::kCanNotBePosted, posting::kClaimLevelAdjustments},
      {2, true, posting::kCanBePosted, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + (c.option ? " lines, option on" : " lines"));
    const std::string chart = "CLA" + std::to_string(c.lines) + (c.option ? "1" : "0") + "000";
    PatientClaim(chart, {acme});
    Claim(chart + "1", "1");
    ClaimAdjustment("CO", "45", Currency::FromUnits(20));
    for (int i = 0; i < c.lines; ++i) Line(Charge({{"Procedure Code", i ? "99214" : "99213"}}),
                                           {{"ProcedureCode", i ? "99214" : "99213"}});
    frm835Setup->cbApplyPaymentWithLevelAdjs->setChecked(c.option);
    Review();
    EXPECT_EQ(ClaimValue(claims_, "Status"), c.status);
    EXPECT_EQ(ClaimValue(claims_, "PostingReason"), c.reason);
    // The linked charges give the claim its sequence back, refused or not.
    EXPECT_EQ(ClaimValue(claims_, "ClmSeq"), "1");
  }
}

// The EOB's carrier ACME1 has the payer ID 11111, BETA1 22222, GAMA1 33333, NOID1 none.
TEST_F(ReviewClaims, theCarriersPayerIdAmongTheClaimsCarriersCorrectsThePayerSequence) {
  struct Case {
    std::vector<std::string> carriers;  // the Medisoft claim's carriers 1 to 3
    const char* clp02;
    bool mismatchOption;
    const char* clmSeq;
    const char* claimStatus;  // CLP02 as the review leaves it
  };
  const Case cases[] = {
      {{"ACME1"}, "1", false, "1", "1"},
      {{"BETA1", "ACME1"}, "1", false, "2", "1"},
      {{"BETA1", "ACME1"}, "1", true, "2", "2"},  // then posted as a secondary payment
      {{"BETA1", "GAMA1", "ACME1"}, "1", true, "3", "1"},
      {{"ACME1", "BETA1"}, "2", false, "1", "2"},
      {{"BETA1", "ACME1"}, "2", false, "2", "2"},
      {{"GAMA1", "BETA1", "ACME1"}, "2", false, "3", "2"},
      {{"ACME1", "BETA1", "GAMA1"}, "3", false, "1", "3"},
      {{"BETA1", "GAMA1", "ACME1"}, "21", false, "3", "21"},
      {{"BETA1", "GAMA1"}, "1", false, "1", "1"},     // no carrier of the claim matches
      {{"BETA1", "ACME1"}, "4", false, "2", "4"},     // denied: refused, with the matching carrier
      {{"GAMA1"}, "4", false, "0", "4"},
      {{"ACME1", "BETA1"}, "19", false, "1", "19"},
      {{"BETA1", "ACME1"}, "20", true, "2", "20"},
  };
  Policy("ACME1", {{"ApplyReversals", true}});
  for (const Case& c : cases) {
    const std::string chart = NewPatient(c.carriers);
    Claim(chart + "1", c.clp02);
    Line(Charge());
  }
  for (bool option : {false, true}) {
    frm835Setup->cbApplyMMAdjPay->setChecked(option);
    // Each review starts from the reader's claim status codes.
    for (size_t i = 0; i < std::size(cases); ++i) {
      db::Connection conn(folder);
      db::Query q(&conn);
      q.SQL.Add("Update ERA2100 Set ClaimStatus = :s, ClmSeq = 0 Where ID2100 = :id");
      q.ParamByName("s").SetString(cases[i].clp02);
      q.ParamByName("id").SetInteger(static_cast<int64_t>(i) + 1);
      q.ExecSQL();
    }
    Review();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      if (c.mismatchOption != option) continue;
      SCOPED_TRACE("case " + std::to_string(i + 1) + (option ? ", mismatch option on" : ""));
      const int id = static_cast<int>(i) + 1;
      EXPECT_EQ(ClaimValue(id, "ClmSeq"), c.clmSeq);
      EXPECT_EQ(ClaimValue(id, "ClaimStatus"), c.claimStatus);
    }
  }
}

TEST_F(ReviewClaims, anEmptyPayerIdNeverMovesThePayerSequence) {
  // The EOB's carrier NOID1 has no payer ID; the claims' empty slots and NOID1 itself must not
  // count as a match.
  Header("NOID1");
  Policy("NOID1", {});
  struct Case {
    std::vector<std::string> carriers;
    const char* clp02;
    const char* clmSeq;
  };
  const Case cases[] = {
      {{"BETA1"}, "1", "1"},            // slot 2 empty
      {{"NOID1", "BETA1"}, "2", "2"},   // carrier 1 without payer ID
      {{"BETA1", "GAMA1"}, "3", "3"},   // slot 3 empty
      {{"BETA1", "NOID1", ""}, "4", "0"},
  };
  for (const Case& c : cases) {
    const std::string chart = NewPatient(c.carriers);
    Claim(chart + "1", c.clp02);
    Line(Charge());
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i + 1));
    EXPECT_EQ(ClaimValue(static_cast<int>(i) + 1, "ClmSeq"), cases[i].clmSeq);
  }
  // The other way round: the EOB's carrier has a payer ID and the claim's carrier 2 has none.
  Header("ACME1");
  PatientClaim("EMP20000", {"BETA1", "NOID1"});
  Claim("EMP200001", "1");
  Line(Charge());
  Review();
  EXPECT_EQ(ClaimValue(claims_, "ClmSeq"), "1");
}

TEST_F(ReviewClaims, theLinkedChargeNamesTheMedisoftClaimAndTheCaseDetailsAndSetsTheCrossoverFlag) {
  struct Case {
    const char* clp02;
    bool modifyCrossover;
    std::vector<std::string> carriers;
    bool crossoverBefore;
    bool crossoverAfter;
    const char* secondaryInsurance;  // stored for a primary payment only
  };
  const Case cases[] = {
      {"19", true, {"ACME1", "BETA1"}, false, true, "BETA1"},
      {"1", true, {"ACME1", "BETA1"}, true, false, "BETA1"},
      {"19", false, {"ACME1", "BETA1"}, false, false, "BETA1"},
      {"2", true, {"BETA1", "ACME1"}, true, true, ""},  // paid as secondary: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CLP02 ") + c.clp02 + (c.modifyCrossover ? ", crossover policy" : ""));
    Policy("ACME1", {{"ModifyCrossOverStatus", c.modifyCrossover}});
    const std::string chart = NextChart();
    const int64_t claim = PatientClaim(chart, c.carriers,
                                       {{"Policy #2 Crossover Claim", c.crossoverBefore},
                                        {"Print Patient Statements", true}});
    const int64_t caseNumber = CaseOf(claim);
    Claim(chart + "1", c.clp02);
    Line(Charge());
    Review();
    db::Query q(&practice.Db());
    q.SQL.Add("Select \"Policy #2 Crossover Claim\" From MWCAS Where \"Case Number\" = :c");
    q.ParamByName("c").SetInteger(caseNumber);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsBoolean(), c.crossoverAfter);
    EXPECT_EQ(ClaimValue(claims_, "Medisoft_ClaimNumber"), std::to_string(claim));
    EXPECT_EQ(ClaimValue(claims_, "Medisoft_ChartNumber"), chart);
    EXPECT_EQ(ClaimValue(claims_, "Medisoft_CaseNumber"), std::to_string(caseNumber));
    EXPECT_EQ(ClaimValue(claims_, "CasePrintStatement"), "True");
    EXPECT_EQ(ClaimValue(claims_, "CaseSecondaryInsurance"), c.secondaryInsurance);
  }
}

TEST_F(ReviewClaims, aCarrierWithoutPolicyRowIsSaidAndReviewedWithEveryPolicyFlagOff) {
  NoPolicy("ACME1");
  practice.AddPatient({{"Chart Number", "SMITH001"}});
  Claim("SMITH0011", "22");
  Review();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Code Not found"});
  // Reversals are not applied without a policy that says so.
  EXPECT_EQ(ClaimValue(1, "PostingReason"), posting::kNonPayment);
}

TEST_F(ReviewClaims, theRunUnlinksItsTablesAndPutsTheGridAndProgressWindowBackAlsoAfterAnError) {
  PatientClaim("ERR00001", {acme});
  Claim("ERR000011", "1");
  Line(Charge());
  PatientClaim("ERR00002", {acme});
  Claim("ERR000021", "1");
  Line(Charge());
  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::vector<std::string> first;  // Status and Medisoft claim of the first claim afterwards
  };
  const Case cases[] = {
      // The second claim fails: the first was reviewed before and keeps its status.
      {"a claim status code that is no number",
       [&] {
         db::Connection conn(folder);
         conn.Execute("Update ERA2100 Set ClaimStatus = 'X1' Where ID2100 = 2");
       },
       {posting::kCanBePosted, "1"}},
      // The first claim fails half way: none of its rows changed.
      {"a practice database without its payment applications",
       [&] { practice.Db().Execute("Drop Table MWPAX"); }, {posting::kCanNotBePosted, "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      db::Connection conn(folder);
      conn.Execute("Update ERA2100 Set Status = 'Can not be posted', ClmSeq = 0, Medisoft_ClaimNumber = 0");
    }
    c.spoil();
    frm835Autopost->OpenEob();
    std::string shown;
    EXPECT_FALSE(ui::ShowingErrors([] { frm835Autopost->ReviewData(); }));
    ASSERT_FALSE(answers.Texts().empty());
    shown = answers.Texts().back();
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(frm835Autopost->tblERA2110.Master(), nullptr);
    EXPECT_EQ(frm835Autopost->tblERA2110CAS.Master(), nullptr);
    EXPECT_EQ(frm835Autopost->tblERAADJCODES.Master(), nullptr);
    EXPECT_TRUE(frm835Autopost->cxGrid1->isEnabled());
    EXPECT_FALSE(frmProgress->isVisible());
    EXPECT_TRUE(frmProgress->gTotal->isVisibleTo(frmProgress));
    EXPECT_EQ((std::vector<std::string>{ClaimValue(1, "Status"), ClaimValue(1, "Medisoft_ClaimNumber")}), c.first);
    EXPECT_EQ(ClaimValue(2, "Status"), posting::kCanNotBePosted);
  }
  EXPECT_EQ(answers.Texts().front(),
            "The claim ERR000021 of this EOB has the claim status code \"X1\", which is not a number. The review "
            "stopped there.");
}

}  // namespace
}  // namespace eobtest

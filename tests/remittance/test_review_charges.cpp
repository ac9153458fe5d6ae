// The review's charge matching: the charge a remitted line names (REF*6R) trusted, verified or
// refused, the alternative lookup by patient, date, procedure and modifiers, the best guess that
// shares identical charges out over identical lines, and what a charge of another kind, date or
// procedure does to the line.
#include <gtest/gtest.h>

#include "ReviewFixture.h"
#include "remittance/EraOptionsWindow.h"

namespace eobtest {
namespace {

using db::Currency;

class ReviewCharges : public ReviewTest {
 protected:
  // The line's reason, status, charge and Apply after the review; the charge as "own" (the
  // patient's first charge), "other" (another patient's), "none" (0) or its number.
  std::vector<std::string> Result(int claim, int line, int64_t own, int64_t other) {
    const std::string entry = LineValue(claim, line, "Charge_EntryNumber");
    const std::string charge = entry == std::to_string(own)     ? "own"
                               : entry == std::to_string(other) ? "other"
                               : entry == "0"                   ? "none"
                                                                : entry;
    return {LineValue(claim, line, "PostingReason"), LineValue(claim, line, "Status"), charge,
            LineValue(claim, line, "Apply")};
  }
};

// How the line names its charge.
enum class Ref { Own, OwnOtherProcedure, Other, Missing, None };

TEST_F(ReviewCharges, theNamedChargeIsTrustedOrVerifiedAndOtherwiseLookedUp) {
  struct Case {
    const char* what;
    Ref ref;
    int ownCharges;  // charges of the patient on the line's date and procedure
    bool alternative;
    std::vector<std::string> result;  // reason, status, charge, apply
  };
  const Case cases[] = {
      {"own charge, trusted", Ref::Own, 1, false, {"", posting::kCanBePosted, "own", "True"}},
      {"own charge, verified", Ref::Own, 1, true, {"", posting::kCanBePosted, "own", "True"}},
      // Trusted, another patient's charge is caught by the second pass.
      {"other patient's charge, trusted", Ref::Other, 1, false,
       {posting::kChartMismatch, posting::kCanNotBePosted, "other", "False"}},
      {"other patient's charge, looked up", Ref::Other, 1, true, {posting::kFoundByQuery, posting::kCanBePosted, "own", "True"}},
      // Not found, or not told apart: the named charge stays, and the second pass refuses it.
      {"other patient's charge, two candidates", Ref::Other, 2, true,
       {posting::kChartMismatch, posting::kCanNotBePosted, "other", "False"}},
      {"other patient's charge, no candidate", Ref::Other, 0, true,
       {posting::kChartMismatch, posting::kCanNotBePosted, "other", "False"}},
      // The patient's own charge of that date and another procedure: the second pass posts the
      // payment to it (the reason of the first pass stays, stored cut to 30 characters).
      {"own charge of another procedure, two candidates", Ref::OwnOtherProcedure, 2, true,
       {"Multiple charges found by quer", posting::kCanBePosted, "named", "True"}},
      {"a charge no one has, trusted", Ref::Missing, 1, false,
       {posting::kChargeNotFound, posting::kCanNotBePosted, "99999", "False"}},
      {"a charge no one has, looked up", Ref::Missing, 1, true, {posting::kFoundByQuery, posting::kCanBePosted, "own", "True"}},
      {"a charge no one has, no candidate", Ref::Missing, 0, true,
       {posting::kNotFoundByQuery, posting::kCanNotBePosted, "99999", "False"}},
      {"no charge named, no lookup", Ref::None, 1, false, {"", posting::kCanNotBePosted, "none", "False"}},
      {"no charge named, looked up", Ref::None, 1, true, {posting::kFoundByQuery, posting::kCanBePosted, "own", "True"}},
  };
  PatientClaim("OTHER001", {acme});
  const int64_t other = Charge();
  std::vector<int64_t> own, named;
  for (const Case& c : cases) {
    const std::string chart = NewPatient({acme});
    own.push_back(-1);
    for (int i = 0; i < c.ownCharges; ++i) {
      const int64_t entry = Charge();
      if (i == 0) own.back() = entry;
    }
    // Without a candidate the patient still has a charge, of another procedure.
    const int64_t otherProcedure = Charge({{"Procedure Code", "99215"}});
    const int64_t ref = c.ref == Ref::Own     ? own.back()
                        : c.ref == Ref::OwnOtherProcedure ? otherProcedure
                        : c.ref == Ref::Other ? other
                        : c.ref == Ref::Missing ? 99999
                                                : 0;
    named.push_back(ref);
    Claim(chart + "1", "1");
    Line(ref);
  }
  for (bool alternative : {false, true}) {
    Policy("ACME1", {{"UseAlternativeLookup", alternative}});
    Review();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      if (c.alternative != alternative) continue;
      SCOPED_TRACE(c.what);
      std::vector<std::string> expected = c.result;
      if (expected[2] == "named") expected[2] = std::to_string(named[i]);
      EXPECT_EQ(Result(static_cast<int>(i) + 1, 1, own[i], other), expected);
    }
  }
}

TEST_F(ReviewCharges, modifiersTellChargesApartWhenTheQueryFindsSeveral) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> charges;  // Modifier 1, Modifier 2 of each
    std::string mod1, mod2;                                    // of the remitted line
    const char* reason;
    const char* status;
    int chargeIndex;  // the charge the line names afterwards (-1: none)
  };
  const Case cases[] = {
      {"Mod1 tells them apart", {{"25", ""}, {"59", ""}}, "59", "", posting::kFoundByQueryM1, posting::kCanBePosted, 1},
      {"Mod2 tells them apart", {{"25", "LT"}, {"25", "RT"}}, "25", "RT", posting::kFoundByQueryM2, posting::kCanBePosted, 1},
      {"Mod1 alone does not, no Mod2", {{"25", "LT"}, {"25", "RT"}}, "25", "", "Charge ID not found by query M",
       posting::kCanNotBePosted, -1},
      {"neither does", {{"25", "LT"}, {"25", "LT"}}, "25", "LT", "Charge ID not found by query M",
       posting::kCanNotBePosted, -1},
  };
  Policy("ACME1", {{"UseAlternativeLookup", true}});
  std::vector<std::vector<int64_t>> entries;
  for (const Case& c : cases) {
    const std::string chart = NewPatient({acme});
    entries.emplace_back();
    for (const auto& [m1, m2] : c.charges) entries.back().push_back(Charge({{"Modifier 1", m1}, {"Modifier 2", m2}}));
    Claim(chart + "1", "1");
    Line(0, {{"Mod1", c.mod1}, {"Mod2", c.mod2}});
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const int claim = static_cast<int>(i) + 1;
    EXPECT_EQ(LineValue(claim, 1, "PostingReason"), c.reason);
    EXPECT_EQ(LineValue(claim, 1, "Status"), c.status);
    EXPECT_EQ(LineValue(claim, 1, "Charge_EntryNumber"),
              c.chargeIndex < 0 ? "0" : std::to_string(entries[i][c.chargeIndex]));
  }
}

TEST_F(ReviewCharges, theBestGuessSharesIdenticalChargesOutOverIdenticalLinesInTheirOrder) {
  struct Case {
    const char* what;
    const char* procedure;
    int lines;    // identical lines of the claim
    int charges;  // identical charges of the patient
    bool shared;
  };
  const Case cases[] = {
      {"two lines, two charges", "99213", 2, 2, true},
      {"three lines, three charges", "99213", 3, 3, true},
      {"a procedure code with an apostrophe", "99'13", 2, 2, true},
      {"two lines, three charges", "99213", 2, 3, false},
  };
  Policy("ACME1", {{"UseAlternativeLookup", true}});
  std::vector<std::vector<int64_t>> entries;
  for (const Case& c : cases) {
    const std::string chart = NewPatient({acme});
    entries.emplace_back();
    for (int i = 0; i < c.charges; ++i) entries.back().push_back(Charge({{"Procedure Code", c.procedure}}));
    Claim(chart + "1", "1");
    for (int i = 0; i < c.lines; ++i) Line(0, {{"ProcedureCode", c.procedure}});
    // A line of another procedure in the same claim is no part of the share.
    Line(Charge({{"Procedure Code", "36415"}}), {{"ProcedureCode", "36415"}});
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const int claim = static_cast<int>(i) + 1;
    for (int k = 0; k < c.lines; ++k) {
      SCOPED_TRACE("line " + std::to_string(k + 1));
      if (c.shared) {
        EXPECT_EQ(LineValue(claim, k + 1, "Charge_EntryNumber"), std::to_string(entries[i][k]));
        EXPECT_EQ(LineValue(claim, k + 1, "PostingReason"), posting::kFoundByBestGuess);
        EXPECT_EQ(LineValue(claim, k + 1, "Status"), posting::kCanBePosted);
        EXPECT_EQ(LineValue(claim, k + 1, "Apply"), "True");
      } else {
        EXPECT_EQ(LineValue(claim, k + 1, "Charge_EntryNumber"), "0");
        EXPECT_EQ(LineValue(claim, k + 1, "Status"), posting::kCanNotBePosted);
      }
    }
    EXPECT_EQ(LineValue(claim, c.lines + 1, "Status"), posting::kCanBePosted);
    EXPECT_EQ(ClaimValue(claim, "Medisoft_ClaimNumber").empty(), false);
  }
}

TEST_F(ReviewCharges, theSubmittedProcedureCodeIsMatchedWhenTheOptionSaysSo) {
  // The payer adjudicated 99212 for the submitted 99213 (the practice's charge).
  PatientClaim("PRC00001", {acme});
  const int64_t charge = Charge();
  Claim("PRC000011", "1");
  Line(charge, {{"ProcedureCode", "99212"}, {"ProcedureCode1", "99213"}});
  Policy("ACME1", {{"UseAlternativeLookup", true}});
  struct Case {
    bool procCode1;
    const char* reason;
    const char* status;
  };
  // By the adjudicated code the named charge is not verified and no charge is found; the second
  // pass then posts to the named charge of the patient's date all the same.
  for (const Case& c : {Case{true, "", posting::kCanBePosted}, Case{false, posting::kNotFoundByQuery, posting::kCanBePosted}}) {
    SCOPED_TRACE(c.procCode1 ? "submitted code" : "adjudicated code");
    frm835Setup->cbProcCode1->setChecked(c.procCode1);
    Review();
    EXPECT_EQ(LineValue(1, 1, "PostingReason"), c.reason);
    EXPECT_EQ(LineValue(1, 1, "Status"), c.status);
  }
}

TEST_F(ReviewCharges, aChargeOfThePatientOfAnotherKindDateOrProcedureDecidesTheLine) {
  struct Case {
    const char* what;
    fixtures::Columns charge;
    const char* reason;
    const char* status;
    bool linksClaim;
  };
  const Case cases[] = {
      {"a payment, not a charge", {{"Transaction Type", "I"}}, posting::kInvalidTransactionType,
       posting::kCanNotBePosted, false},
      {"a charge of another date", {{"Date From", db::Date(2024, 1, 16)}}, posting::kDateMismatch,
       posting::kCanNotBePosted, false},
      // Same patient and date, another procedure: the first pass leaves it, the second pass posts it.
      {"a charge of another procedure", {{"Procedure Code", "99214"}}, "", posting::kCanBePosted, false},
      {"a charge of an empty type", {{"Transaction Type", ""}}, posting::kInvalidTransactionType,
       posting::kCanNotBePosted, false},
      {"the charge itself", {}, "", posting::kCanBePosted, true},
  };
  for (const Case& c : cases) {
    const std::string chart = NewPatient({acme});
    Claim(chart + "1", "1");
    Line(Charge(c.charge));
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const int claim = static_cast<int>(i) + 1;
    EXPECT_EQ(LineValue(claim, 1, "PostingReason"), c.reason);
    EXPECT_EQ(LineValue(claim, 1, "Status"), c.status);
    EXPECT_EQ(ClaimValue(claim, "Medisoft_ClaimNumber") != "0", c.linksClaim);
  }
}

}  // namespace
}  // namespace eobtest

namespace eobtest {
namespace {

// An earlier review linked the line and applied it; since, its charge identifier was removed
// (or names a transaction that has nothing to do with it). Reviewed again without the
// alternative lookup, the line has no charge to be posted to.
TEST_F(ReviewCharges, aLineAppliedByAnEarlierReviewThatHasNoChargeNowIsWithdrawn) {
  PatientClaim("OTHER001", {acme});
  const int64_t unrelated = Charge({{"Procedure Code", "71046"}, {"Date From", db::Date(2023, 5, 5)},
                                    {"Transaction Type", "I"}});
  struct Case {
    const char* what;
    int64_t entry;
  };
  const Case cases[] = {{"identifier removed", 0}, {"a transaction sharing nothing with the line", unrelated}};
  for (const Case& c : cases) {
    const std::string chart = NewPatient({acme});
    Charge();
    Claim(chart + "1", "1");
    Line(c.entry, {{"Status", posting::kCanBePosted}, {"PostingReason", posting::kFoundByQuery}, {"Apply", true}});
    Adjustment("CO", "45", Currency::FromUnits(20));
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const int claim = static_cast<int>(i) + 1;
    EXPECT_EQ(Rows("ERA2110", {"ID2100", "PostingReason", "Status", "Apply"})[i],
              (std::vector<std::string>{std::to_string(claim), posting::kChargeNotFound, posting::kCanNotBePosted,
                                        "False"}));
    EXPECT_EQ(ClaimValue(claim, "PostingReason"), posting::kNotCompletelyPosted);
  }
}

}  // namespace
}  // namespace eobtest

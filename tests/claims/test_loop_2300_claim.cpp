// Loop 2300 of the 837P: the CLM segment, the claim's place of service and the claim total.
#include <gtest/gtest.h>

#include "claims/ClaimOptionsWindow.h"
#include "test_loop_2300_fixture.h"

namespace {

using fixtures::Columns;
using loop2300::Loop2300Test;
using loop2300::Strings;

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  const auto at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

struct ClmCase {
  const char* name;
  Columns claim, caseColumns, patient;
  bool providerSignature;
  const char* expected;  // "{id}" stands for the claim identifier
};

TEST_F(Loop2300Test, clmCarriesTheClaimsValuesAsTheRulesMapThem) {
  const ClmCase cases[] = {
      {"plain claim", {}, {}, {}, true, "CLM*{id}*100***11:B:1*Y*A*Y*Y"},
      {"no assignment, no signatures",
       {},
       {{"Accept Assignment #1", false}},
       {{"Signature On File", false}},
       false,
       "CLM*{id}*100***11:B:1*N*C*N*I"},
      {"auto accident with its state, signature source, special program and delay reason",
       {{"Frequency_Type", "7"}, {"Medicaid Original Ref No 1", "ORIG1"}},
       {{"Related to Accident", "Auto"},
        {"Accident State", "ny"},
        {"Assignment_Indicator", "P"},
        {"Special Program Code", "03"},
        {"Timely_Filing_Indicator", "1"}},
       {},
       true,
       "CLM*{id}*100***11:B:7*Y*A*Y*Y*P*AA:::NY:*03********1"},
      {"employment accident: no state, a signature source other than P is dropped",
       {},
       {{"Related to Accident", "Yes"},
        {"Related To Employment", true},
        {"Accident State", "NY"},
        {"Assignment_Indicator", "B"}},
       {},
       true,
       "CLM*{id}*100***11:B:1*Y*A*Y*Y**EM"},
      {"a frequency 6 is sent as a replacement",
       {{"Frequency_Type", "6"}, {"Medicaid Original Ref No 1", "ORIG1"}},
       {},
       {},
       true,
       "CLM*{id}*100***11:B:7*Y*A*Y*Y"},
      {"special program and delay reason outside their lists are dropped",
       {},
       {{"Special Program Code", "07"}, {"Timely_Filing_Indicator", "12"}},
       {},
       true,
       "CLM*{id}*100***11:B:1*Y*A*Y*Y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Sql("Delete From MWTRN");
    Sql("Update MWPHY Set [Signature on File] = " + std::string(c.providerSignature ? "True" : "False"));
    const int64_t claim = AddClaim(c.claim, c.patient, c.caseColumns);
    const auto listing = Run();
    EXPECT_EQ(listing.Segments("CLM"), Strings{Replace(c.expected, "{id}", ClaimID(claim))})
        << listing.errors;
  }
}

TEST_F(Loop2300Test, anAutoAccidentNeedsAValidAccidentState) {
  struct Case {
    const char* name;
    const char* accident;
    const char* state;
    bool error;
  };
  const Case cases[] = {
      {"auto accident with its state", "Auto", "TX", false},
      {"auto accident with its state in lower case", "Auto", "tx", false},
      {"auto accident without a state", "Auto", "", true},
      {"auto accident in a state that is no code", "Auto", "ZZ", true},
      {"other accident without a state", "Yes", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Sql("Delete From MWTRN");
    const int64_t claim = AddClaim({}, {},
                                   {{"Related to Accident", c.accident},
                                    {"Accident State", c.state},
                                    {"Illness Indicator", "Injury"},
                                    {"Date of Injury/Illness", "1/10/2024"}});
    const auto listing = Run();
    EXPECT_EQ(
        listing.HasError(ChartAndCase(claim) +
                         " is an auto accident without a valid Accident State. Use Case/Condition/State."),
        c.error)
        << listing.errors;
    EXPECT_EQ(listing.path.empty(), c.error) << listing.errors;
  }
}

TEST_F(Loop2300Test, aCleanClaimBuildsWithoutErrors) {
  AddClaim();
  const auto listing = Run();
  EXPECT_FALSE(listing.path.empty()) << listing.errors;
  EXPECT_EQ(listing.errors, "");
}

TEST_F(Loop2300Test, theClaimsPlaceOfServiceIsTheLowestOfThePayersCharges) {
  AddClaim();
  practice.AddCharge({{"Place of Service", "22"}});
  practice.AddCharge({{"Place of Service", "03"}, {"Insurance 1 Responsible", false}});
  const auto listing = Run();
  ASSERT_EQ(listing.Segments("CLM").size(), 1u);
  EXPECT_NE(listing.Segments("CLM")[0].find("***11:B:1*"), std::string::npos) << listing.Segments("CLM")[0];
}

// The claim's place of service is the lowest of the lines the billed payer is responsible for:
// a secondary claim's lines that only the second insurer is responsible for give it one, and a
// line only the other insurer is responsible for does not count.
TEST_F(Loop2300Test, theClaimsPlaceOfServiceComesFromTheBilledPayersLines) {
  struct Line {
    bool first, second;  // "Insurance 1 Responsible", "Insurance 2 Responsible"
    const char* place;
  };
  struct Case {
    const char* name;
    bool secondary;
    std::vector<Line> lines;
    const char* clm05;
  };
  const Case cases[] = {
      {"secondary, lines of the second insurer only", true, {{false, true, "22"}}, "22:B:1"},
      {"secondary, besides a line of the first insurer only",
       true,
       {{false, true, "22"}, {true, false, "03"}},
       "22:B:1"},
      {"secondary, a line of both insurers", true, {{true, true, "49"}}, "49:B:1"},
      {"primary, besides a line of the second insurer only",
       false,
       {{true, false, "22"}, {false, true, "03"}},
       "22:B:1"},
  };
  const std::string second = practice.AddCarrier({{"PrimaryClaimsPayerID", "22222"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Sql("Delete From MWTRN");
    const int64_t claim = c.secondary ? AddSecondaryClaim(second) : AddClaim();
    Sql("Delete From MWTRN");
    for (const Line& line : c.lines)
      practice.AddCharge({{"Claim Number", claim},
                          {"Insurance 1 Responsible", line.first},
                          {"Insurance 2 Responsible", line.second},
                          {"Place of Service", line.place}});
    const auto listing = Run(c.secondary ? "S" : "P");
    EXPECT_EQ(listing.errors.find("does not have a place of service"), std::string::npos) << listing.errors;
    EXPECT_EQ(listing.errors.find("does not have a valid place of service"), std::string::npos) << listing.errors;
    ASSERT_EQ(listing.Segments("CLM").size(), 1u) << listing.errors;
    EXPECT_EQ(Elements(listing.Segments("CLM")[0]).at(5), c.clm05);
  }
}

TEST_F(Loop2300Test, aPlaceOfServiceThatIsNotTwoCharactersIsAnErrorAndStillWritten) {
  const int64_t claim = AddClaim();
  Sql("Update MWTRN Set [Place of Service] = '1'");
  const auto listing = Run();
  EXPECT_TRUE(listing.path.empty());
  EXPECT_TRUE(listing.HasError("Chart: " + ClaimID(claim).substr(0, ClaimID(claim).find('-')) + " Claim: " +
                               std::to_string(claim) + " does not have a valid place of service."))
      << listing.errors;
  ASSERT_EQ(listing.Segments("CLM").size(), 1u);
  EXPECT_NE(listing.Segments("CLM")[0].find("***1:B:1*"), std::string::npos);
}

TEST_F(Loop2300Test, aClaimWithoutAnyPlaceOfServiceIsAnErrorNamingTheClaim) {
  const int64_t claim = AddClaim();
  Sql("Update MWTRN Set [Place of Service] = Null");
  const std::string chart = ClaimID(claim).substr(0, ClaimID(claim).find('-'));
  const auto listing = Run();
  EXPECT_TRUE(listing.path.empty());
  EXPECT_TRUE(listing.HasError("Chart: " + chart + " Claim: " + std::to_string(claim) +
                               " does not have a place of service on any of its charges."))
      << listing.errors;
  EXPECT_EQ(listing.errors.find("does not have a valid place of service"), std::string::npos);
}

TEST_F(Loop2300Test, aClaimWithoutChargesIsReportedOnlyAsHavingNoTransactions) {
  practice.AddPatient();
  practice.AddCase();
  const int64_t claim = practice.AddClaim();
  const auto listing = Run();
  EXPECT_TRUE(listing.HasError("Claim " + std::to_string(claim) + " has no transactions.")) << listing.errors;
  EXPECT_EQ(listing.errors.find("place of service"), std::string::npos) << listing.errors;
}

TEST_F(Loop2300Test, anEmptyPlaceOfServiceIsTheInvalidPlaceOfServiceError) {
  const int64_t claim = AddClaim();
  Sql("Update MWTRN Set [Place of Service] = ''");
  const auto listing = Run();
  EXPECT_NE(
      listing.errors.find("Claim: " + std::to_string(claim) + " does not have a valid place of service."),
      std::string::npos)
      << listing.errors;
  EXPECT_EQ(listing.errors.find("on any of its charges"), std::string::npos);
}

TEST_F(Loop2300Test, theClaimTotalIsTheSumOfTheLinesWritten) {
  frm837->EDTCAREHCPC->setText("G0001");
  AddClaim();
  practice.AddCharge({{"Amount", db::Currency::FromCents(2550)}});
  practice.AddCharge({{"Procedure Code", "G0001"}, {"Amount", db::Currency::FromUnits(40)}});
  practice.AddCharge({{"Amount", db::Currency::FromUnits(70)}, {"Insurance 1 Responsible", false}});
  const std::string path = Build(*frm837p);
  ASSERT_FALSE(path.empty()) << frm837p->errString;
  const auto clm = SegmentsWith(path, "CLM");
  ASSERT_EQ(clm.size(), 1u);
  EXPECT_EQ(Elements(clm[0]).at(2), "125.5");
  EXPECT_EQ(db::Currency::ParseOr0(Elements(clm[0]).at(2)), LinesTotal(path));
}

TEST_F(Loop2300Test, aSecondaryClaimsTotalCountsTheSecondPayersLines) {
  const std::string second = practice.AddCarrier({{"PrimaryClaimsPayerID", "22222"}});
  const int64_t claim = AddSecondaryClaim(second);
  practice.AddCharge({{"Amount", db::Currency::FromUnits(30)}, {"Insurance 2 Responsible", true}});
  practice.AddCharge({{"Amount", db::Currency::FromUnits(55)}, {"Insurance 2 Responsible", false}});
  PayEveryChargeInFull(claim);
  const std::string path = Build(*frm837p, {}, "S");
  ASSERT_FALSE(path.empty()) << frm837p->errString;
  const auto clm = SegmentsWith(path, "CLM");
  ASSERT_EQ(clm.size(), 1u);
  EXPECT_EQ(Elements(clm[0]).at(2), "130");
  EXPECT_EQ(db::Currency::ParseOr0(Elements(clm[0]).at(2)), LinesTotal(path));
}

TEST_F(Loop2300Test, theLoopIsListedUnderItsLabelFromClmToTheDiagnoses) {
  AddClaim();
  const auto listing = Run();
  ASSERT_EQ(listing.claims.size(), 1u);
  EXPECT_EQ(listing.claims[0].front().substr(0, 16), "  LOOP 2300 CLM*");
  EXPECT_EQ(listing.Segments().back().substr(0, 3), "HI*");
}

}  // namespace

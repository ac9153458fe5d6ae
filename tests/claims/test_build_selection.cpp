// Which claims a build selects: primary and secondary claims, their statuses, the batch number,
// Rebuild, and the clerk's filters, every value bound as a parameter.
#include <gtest/gtest.h>

#include <set>

#include "fixtures/ClaimBuildFixture.h"

namespace {

using fixtures::ClaimBuildTest;
using Claims = std::set<int64_t>;

class Selection : public ClaimBuildTest {
 protected:
  // The claims written to the Claims work table by the last build.
  Claims Written() {
    Claims claims;
    for (const auto& row : WorkRows("Claims")) claims.insert(std::stoll(Text(row, "ClaimNumber")));
    return claims;
  }
  Claims BuiltP(const std::vector<std::string>& filters = {}, bool rebuild = false) {
    Build(*frm837p, filters, "P", rebuild);
    return Written();
  }
  Claims BuiltI(const std::vector<std::string>& filters = {}, bool rebuild = false) {
    practice.Db().Execute("Update MWECR Set [Extra 3] = 'UB04'");
    Build(*frm837i, filters, "P", rebuild);
    practice.Db().Execute("Update MWECR Set [Extra 3] = NULL");
    return Written();
  }
};

TEST_F(Selection, primaryClaimsAreTheElectronicOnesWaitingToBeSent) {
  const int64_t waiting = AddClaim();
  AddClaim({{"Claim Status 1", "2"}});
  AddClaim({{"Primary Billing Method", "P"}});
  AddClaim({{"EMC Receiver 1", "OTHER"}});
  EXPECT_EQ(BuiltP(), Claims{waiting});
  EXPECT_EQ(BuiltI(), Claims{waiting});
}

TEST_F(Selection, rebuildingOneProfessionalClaimTakesItWhateverItsStatus) {
  AddClaim();
  const int64_t sent = AddClaim({{"Claim Status 1", "2"}});
  const std::string number = std::to_string(sent);
  EXPECT_EQ(BuiltP(Filter(2, number), true), Claims{sent});
  // The institutional builder keeps its status condition.
  std::vector<std::string> one(11);
  one[2] = one[3] = number;
  EXPECT_EQ(BuiltI(one, true), Claims{});
  EXPECT_TRUE(frm837i->gErrFound);
  EXPECT_NE(frm837i->errString.find("There are no claims to be sent. \n"), std::string::npos);
}

TEST_F(Selection, aBatchIsRebuiltWhateverTheStatusOfItsClaims) {
  AddClaim();
  const int64_t a = AddClaim({{"Claim Status 1", "2"}, {"Batch Number 1", 7}});
  const int64_t b = AddClaim({{"Claim Status 1", "1"}, {"Batch Number 1", 7}});
  AddClaim({{"Claim Status 1", "2"}, {"Batch Number 1", 8}});
  EXPECT_EQ(BuiltP(Filter(10, "7"), true), (Claims{a, b}));
  EXPECT_EQ(BuiltI(Filter(10, " 7 "), false), (Claims{a, b}));
  // Without Rebuild the professional builder still wants status '1'.
  EXPECT_EQ(BuiltP(Filter(10, "7"), false), Claims{b});
}

TEST_F(Selection, institutionalClaimsWithTHCICIgnoreTheirStatus) {
  const int64_t waiting = AddClaim();
  const int64_t sent = AddClaim({{"Claim Status 1", "2"}});
  frm837->cbTHCIC->setChecked(true);
  EXPECT_EQ(BuiltI(), (Claims{waiting, sent}));
}

TEST_F(Selection, aFilterListOfAnotherLengthMeansNoFilters) {
  const int64_t a = AddClaim();
  const int64_t b = AddClaim();
  std::vector<std::string> ten(10, std::to_string(a));
  std::vector<std::string> twelve(12, std::to_string(a));
  EXPECT_EQ(BuiltP(ten), (Claims{a, b}));
  EXPECT_EQ(BuiltP(twelve), (Claims{a, b}));
}

struct FilterCase {
  const char* name;
  int from, to;  // indexes of the from and to values in the filter list
  std::string low, high;
};

TEST_F(Selection, eachRangeFilterKeepsItsClaimsAndIsBoundAsAValue) {
  const int64_t jan = AddClaim({{"Date Created", db::Date(2024, 1, 10)}, {"Billing Code", "B1"}},
                               {{"Chart Number", "O'BRIEN"}});
  // Created on the fixture's default date, 16 January 2024.
  const int64_t later = AddClaim({{"Billing Code", "B2"}}, {{"Chart Number", "SMITH01"}});
  const std::string other = practice.AddProvider({{"Code", "ZZ9"}});
  practice.AddEdiRule();
  const int64_t third = AddClaim({{"Billing Code", "B2"}}, {{"Chart Number", "WU00001"}});
  (void)other;

  const FilterCase cases[] = {
      {"chart", 0, 1, "O'BRIEN", "O'BRIEN"},
      {"claim", 2, 3, std::to_string(later), std::to_string(third)},
      {"provider", 4, 5, "ZZ9", "ZZ9"},
      {"billing code", 6, 7, "B1", "B1"},
      {"creation date", 8, 9, "01/01/2024", "1/12/2024"},
  };
  const Claims expected[] = {{jan}, {later, third}, {third}, {jan}, {jan}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::vector<std::string> f(11);
    f[cases[i].from] = cases[i].low;
    f[cases[i].to] = cases[i].high;
    EXPECT_EQ(BuiltP(f), expected[i]) << frm837p->errString;
    EXPECT_EQ(BuiltI(f), expected[i]) << frm837i->errString;
  }
  // One end of a range alone.
  EXPECT_EQ(BuiltP(Filter(8, "01/15/2024")), (Claims{later, third}));
  EXPECT_EQ(BuiltP(Filter(1, "P")), Claims{jan});
}

// A group's claims are read one at a time as they are written: the progress bar's range comes
// from counting them under the same conditions, filters included.
TEST_F(Selection, theProgressRangeIsTheNumberOfClaimsTheGroupWrites) {
  const int64_t a = AddClaim();
  const int64_t b = AddClaim();
  AddClaim();
  AddClaim({{"Claim Status 1", "2"}});
  std::vector<std::string> twoOfThem(11);
  twoOfThem[2] = std::to_string(a);
  twoOfThem[3] = std::to_string(b);
  const std::pair<std::vector<std::string>, size_t> cases[] = {{{}, 3u}, {twoOfThem, 2u}};
  for (const auto& [filters, claims] : cases) {
    SCOPED_TRACE(claims);
    EXPECT_EQ(BuiltP(filters).size(), claims);
    EXPECT_EQ(frmProgress->gCurrent->MaxValue(), static_cast<int>(claims));
    EXPECT_EQ(frmProgress->gCurrent->Progress(), static_cast<int>(claims));
    EXPECT_EQ(BuiltI(filters).size(), claims);
    EXPECT_EQ(frmProgress->gCurrent->MaxValue(), static_cast<int>(claims));
  }
}

TEST_F(Selection, aValueThatLooksLikeSqlIsOnlyAValue) {
  const int64_t a = AddClaim();
  EXPECT_EQ(BuiltP(Filter(0, "' or 1=1 --")), Claims{a});
  EXPECT_EQ(BuiltP(Filter(1, "' or 1=1 --")), Claims{});
}

struct BadFilterCase {
  int index;
  std::string value;
  std::string message;
};

TEST_F(Selection, aNumberOrDateThatCannotBeComparedIsToldToTheClerkAndNothingIsBuilt) {
  AddClaim();
  ASSERT_FALSE(Build(*frm837p).empty());
  const auto rowsBefore = WorkRows("Claims");
  const size_t filesBefore = WorkFiles().size();
  // A claim without facility: a build would give it the empty code.
  AddClaim();
  practice.Db().Execute("Update MWCLA Set Facility = NULL");

  const BadFilterCase cases[] = {
      {2, "12a", "The claim number \"12a\" is not a whole number."},
      {3, "1.5", "The claim number \"1.5\" is not a whole number."},
      {10, "x7", "The batch number \"x7\" is not a whole number."},
      {8, "13/45/2024", "The date \"13/45/2024\" is not a valid date. Write it as mm/dd/yyyy."},
      {9, "2024-03-01", "The date \"2024-03-01\" is not a valid date. Write it as mm/dd/yyyy."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    for (ClaimBuilder* builder : {static_cast<ClaimBuilder*>(frm837p), static_cast<ClaimBuilder*>(frm837i)}) {
      EXPECT_EQ(Build(*builder, Filter(c.index, c.value)), "");
      EXPECT_EQ(answers.Last().text, c.message);
      EXPECT_FALSE(builder->gErrFound);
    }
  }
  EXPECT_EQ(WorkFiles().size(), filesBefore);
  EXPECT_EQ(WorkRows("Claims").size(), rowsBefore.size());
  db::Query q(&practice.Db());
  q.SQL.Add("Select Count(*) as N From MWCLA Where Facility is null");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
}

// Secondary claims: the primary payer has paid (status '6') and its remittance is recorded.
class SecondarySelection : public Selection {
 protected:
  SecondarySelection() {
    second = practice.AddCarrier({{"PrimaryClaimsPayerID", "PRI55"}, {"SecondaryClaimsPayerID", "SEC77"}});
  }
  int64_t AddSecondary(const fixtures::Columns& claim = {}, bool remittance = true) {
    return AddSecondaryClaim(second, claim, remittance);
  }
  std::string second;
};

TEST_F(SecondarySelection, takesTheClaimsWhosePrimaryPaymentIsRecorded) {
  const int64_t ready = AddSecondary();
  AddSecondary({}, false);                  // no remittance recorded
  AddSecondary({{"Claim Status 1", "2"}});  // the primary payer has not paid
  AddSecondary({{"Secondary Billing Method", "P"}});
  PayEveryChargeInFull(ready);
  for (ClaimBuilder* builder : {static_cast<ClaimBuilder*>(frm837p), static_cast<ClaimBuilder*>(frm837i)}) {
    if (builder == frm837i) practice.Db().Execute("Update MWECR Set [Extra 3] = 'UB04'");
    const std::string path = Build(*builder, {}, "S");
    ASSERT_FALSE(path.empty()) << builder->errString;
    EXPECT_EQ(Written(), Claims{ready});
    EXPECT_EQ(Elements(SegmentsWith(path, "SBR")[0])[1], "S");
    // Providers keep the primary payer ID; the file names the secondary one.
    EXPECT_EQ(Text(WorkRows("Providers")[0], "PayerID"), "PRI55");
  }
}

TEST_F(SecondarySelection, theProgressRangeIsTheNumberOfSecondaryClaimsTheGroupWrites) {
  AddSecondary();
  AddSecondary();
  AddSecondary({}, false);  // no remittance recorded: not selected, not counted
  Build(*frm837p, {}, "S");
  EXPECT_EQ(Written().size(), 2u);
  EXPECT_EQ(frmProgress->gCurrent->MaxValue(), 2);
}

TEST_F(SecondarySelection, institutionalSecondaryClaimsMustBeWaitingEvenInABatch) {
  const int64_t waiting = AddSecondary({{"Batch Number 2", 4}});
  AddSecondary({{"Batch Number 2", 4}, {"Claim Status 2", "2"}});
  Build(*frm837p, Filter(10, "4"), "S", true);
  EXPECT_EQ(Written().size(), 2u);
  practice.Db().Execute("Update MWECR Set [Extra 3] = 'UB04'");
  Build(*frm837i, Filter(10, "4"), "S", true);
  EXPECT_EQ(Written(), Claims{waiting});
}

TEST_F(SecondarySelection, aCarrierWithoutPayerIDsIsNotSelected) {
  practice.Db().Execute(
      "Update MWINS Set PrimaryClaimsPayerID = NULL, SecondaryClaimsPayerID = '' Where Code = '" + second +
      "'");
  AddSecondary();
  EXPECT_EQ(Build(*frm837p, {}, "S"), "");
  EXPECT_EQ(Written(), Claims{});
  EXPECT_EQ(frm837p->errString, "There are no claims to be sent. \n");
}

}  // namespace

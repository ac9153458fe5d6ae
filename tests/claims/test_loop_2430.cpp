// Loop 2430 of secondary claims: the primary payer's adjudication of each line (SVD, CAS, DTP*573)
// from the payments applied to the charge and its MWERT adjustment groups, and the check that
// the charge equals the paid amount plus the adjustments the file carries.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "claims/Claim837IBuilder.h"
#include "platform/db/Currency.h"
#include "platform/db/Query.h"
#include "test_loop_2400_fixture.h"

namespace loop2400 {
namespace {

using db::Currency;

const char* const kOutOfBalance =
    "CAS Adjustment Amounts are out of balance with the charge amount. Review the Primary pay "
    "information adjustment amounts to correct this issue. Chart Number: ";
const char* const kTrouble = "Trouble creating primary payment information in secondary claim. ";

Currency Money(const char* text) { return *Currency::Parse(text); }

// One MWERT adjustment group: group code and up to six (reason, amount, units).
struct Adjustment {
  const char* reason;
  const char* amount;
  int units = 0;
};
Columns Group(const std::string& code, const std::vector<Adjustment>& adjustments) {
  Columns row{{"Group Code", code}, {"Reason Code 1", ""}};
  for (size_t i = 0; i < adjustments.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    row["Reason Code " + n] = std::string(adjustments[i].reason);
    row["Amount " + n] = Money(adjustments[i].amount);
    row["Units " + n] = adjustments[i].units;
  }
  return row;
}

// One of the first payer's ledger rows on a charge, as posting writes them: an insurance payment
// (type 'I', as a bare amount), a write-off (type 'T') or a takeback of a reversed claim (type
// 'V'), which takes back a payment ("<date> Take Back") or an adjustment ("Insurance Takeback
// Adjustment"). The amount as the EOB reports it: the transaction and its payment link keep it
// negated.
struct LedgerRow {
  LedgerRow(const char* paid) : amount(paid) {}  // a bare amount: an insurance payment
  LedgerRow(const char* type, const char* amount, const char* description, const char* whoPaid = "1")
      : type(type), amount(amount), description(description), whoPaid(whoPaid) {}
  const char* type = "I";
  const char* amount;
  const char* description = "Insurance payment";
  const char* whoPaid = "1";
};
const LedgerRow kPaid{"I", "60.80", "1/15/2024 Ins Payment"};
const LedgerRow kWrittenOff{"T", "19", "1/15/2024 Ins Adj CO-45"};
const LedgerRow kPaymentTakenBack{"V", "-60.80", "1/15/2024 Take Back"};
const LedgerRow kWriteOffTakenBack{"V", "-19", "Insurance Takeback Adjustment"};

// Secondary claims of the fixture's carrier (the primary payer, payer ID "PRIM1") billed to a
// second carrier. Each claim has one $100 charge (99213, 1 unit) that the second payer is
// responsible for.
class LineAdjudicationTest : public ServiceLineTest {
 protected:
  LineAdjudicationTest() {
    second = practice.AddCarrier();
    Carrier({{"PrimaryClaimsPayerID", "PRIM1"}});
  }

  // A secondary claim with its primary remittance (MWERC) recorded, adjudicated on 31 January
  // 2024 unless adjudicated is false. Sets entry to its charge; returns the claim number.
  int64_t Secondary(bool adjudicated = true) {
    const int64_t claim = AddSecondaryClaim(second, {}, adjudicated);
    if (!adjudicated) practice.AddClaimRemittance({{"Adjudication Date", db::Value()}});
    db::Query q(&practice.Db());
    q.SQL.Add("Select Max([Entry Number]) e From MWTRN Where [Claim Number] = :c");
    q.ParamByName("c").SetInteger(claim);
    q.Open();
    entry = q.FieldByName("e").AsInteger();
    return claim;
  }

  // Changes columns of the last charge (values as text).
  void SetCharge(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [column, value] : values)
      Sql("Update MWTRN Set [" + column + "] = :v Where [Entry Number] = " + std::to_string(entry), value);
  }

  // The first payer's ledger rows on the last charge.
  void Post(const std::vector<LedgerRow>& rows) {
    for (const LedgerRow& row : rows) {
      const int64_t posted = practice.AddPayment(
          entry, Money(row.amount),
          {{"Transaction Type", row.type}, {"Description", row.description}, {"Who Paid", row.whoPaid}});
      Sql("Update MWPAX Set [Who Paid] = :v Where [Payment Reference] = " + std::to_string(posted),
          row.whoPaid);
    }
  }

  // The 2430 segments of line n, in file order.
  static Strings Adjudication(const Listing& listing, size_t n) {
    Strings out;
    for (const auto& s : listing.Of(n))
      if (StartsWith(s, "SVD*") || StartsWith(s, "CAS*") || StartsWith(s, "DTP*573*")) out.push_back(s);
    return out;
  }

  std::string OutOfBalance(int64_t claim) {
    return kOutOfBalance + Chart(claim) + " Claim Number:" + std::to_string(claim);
  }

  std::string second;  // the carrier the secondary claims are billed to
};

// The balance of charge, paid amount and adjustments, with what SVD and CAS then carry.
struct BalanceCase {
  const char* name;
  std::vector<LedgerRow> payments;  // the first payer's ledger rows on the charge
  std::vector<Columns> groups;      // MWERT rows of the charge
  const char* svd02;
  Strings cas;
  bool balanced;
};

TEST_F(LineAdjudicationTest, chargeMustEqualPaidAmountPlusTheAdjustmentsWritten) {
  // A charge paid 60.80 and written off 19.00 (CO-45), the patient owing 20.20 (PR-2).
  const std::vector<Columns> adjudicated = {Group("CO", {{"45", "19"}}), Group("PR", {{"2", "20.20"}})};
  const Strings adjudicatedCas = {"CAS*CO*45*19", "CAS*PR*2*20.2"};
  const std::vector<BalanceCase> cases = {
      {"paid with a contractual adjustment",
       {"80"},
       {Group("CO", {{"45", "20"}})},
       "80",
       {"CAS*CO*45*20"},
       true},
      {"adjustment short of the charge",
       {"80"},
       {Group("CO", {{"45", "15"}})},
       "80",
       {"CAS*CO*45*15"},
       false},
      {"two payments add up", {"50", "30"}, {Group("CO", {{"45", "20"}})}, "80", {"CAS*CO*45*20"}, true},
      {"nothing paid, adjustments alone explain the charge",
       {},
       {Group("CO", {{"45", "60"}}), Group("PR", {{"1", "40"}})},
       "0",
       {"CAS*CO*45*60", "CAS*PR*1*40"},
       true},
      {"nothing paid, nothing adjusted", {}, {}, "0", {}, false},
      {"negative adjustment keeps its sign",
       {"110"},
       {Group("CO", {{"45", "-10"}})},
       "110",
       {"CAS*CO*45*-10"},
       true},
      {"takeback lowers the paid amount",
       {"80", "-30"},
       {Group("CO", {{"45", "50"}})},
       "50",
       {"CAS*CO*45*50"},
       true},
      {"takeback beyond the payment goes out negative",
       {"-20"},
       {Group("CO", {{"45", "100"}}), Group("OA", {{"23", "20"}})},
       "-20",
       {"CAS*CO*45*100", "CAS*OA*23*20"},
       true},
      // A group without a first reason writes no CAS, so its amount explains nothing in the file.
      {"adjustment no CAS carries",
       {"80"},
       {Columns{
           {"Group Code", "CO"}, {"Reason Code 1", ""}, {"Reason Code 2", "45"}, {"Amount 2", Money("20")}}},
       "80",
       {},
       false},
      {"amount without its reason",
       {"80"},
       {Columns{{"Group Code", "CO"},
                {"Reason Code 1", "45"},
                {"Amount 1", Money("15")},
                {"Amount 2", Money("5")}}},
       "80",
       {"CAS*CO*45*15"},
       false},
      // What the first payer paid in the end: its payments less the takebacks of its payments; a
      // takeback of an adjustment, or another payer's, is none of it. The recording keeps the
      // adjustment groups of the payer's last adjudication.
      {"reversed and paid again",
       {kPaid, kWrittenOff, kPaymentTakenBack, kWriteOffTakenBack, kPaid, kWrittenOff},
       adjudicated,
       "60.8",
       adjudicatedCas,
       true},
      {"reversed and paid less",
       {kPaid,
        kWrittenOff,
        kPaymentTakenBack,
        kWriteOffTakenBack,
        {"I", "50", "2/20/2024 Ins Payment"},
        {"T", "29.80", "2/20/2024 Ins Adj CO-45"}},
       {Group("CO", {{"45", "29.80"}}), Group("PR", {{"2", "20.20"}})},
       "50",
       {"CAS*CO*45*29.8", "CAS*PR*2*20.2"},
       true},
      // Nothing stands of the adjudication recorded: the clerk is told the line does not add up.
      {"reversed and not paid again",
       {kPaid, kWrittenOff, kPaymentTakenBack, kWriteOffTakenBack},
       adjudicated,
       "0",
       adjudicatedCas,
       false},
      {"a payment taken back by hand",
       {"79.80", {"V", "-19", "Refund to ACME"}},
       adjudicated,
       "60.8",
       adjudicatedCas,
       true},
      {"an adjustment taken back alone",
       {kPaid, kWrittenOff, kWriteOffTakenBack, kWrittenOff},
       adjudicated,
       "60.8",
       adjudicatedCas,
       true},
      {"the second payer's takeback",
       {kPaid, kWrittenOff, {"V", "-10", "1/15/2024 Take Back", "2"}},
       adjudicated,
       "60.8",
       adjudicatedCas,
       true},
  };
  std::vector<int64_t> claims;
  for (const auto& c : cases) {
    claims.push_back(Secondary());
    Post(c.payments);
    for (const auto& group : c.groups) practice.AddLineAdjustment(group);
  }

  const Listing listing = Run("S");
  ASSERT_EQ(listing.segs.size(), cases.size()) << listing.errors;
  for (size_t i = 0; i < cases.size(); ++i) {
    const BalanceCase& c = cases[i];
    Strings expected = {std::string("SVD*PRIM1*") + c.svd02 + "*HC:99213**1"};
    expected.insert(expected.end(), c.cas.begin(), c.cas.end());
    expected.push_back("DTP*573*D8*20240131");
    EXPECT_EQ(Adjudication(listing, i + 1), expected) << c.name;
    EXPECT_EQ(listing.HasError(OutOfBalance(claims[i])), !c.balanced) << c.name;
  }
  EXPECT_TRUE(listing.path.empty());
  EXPECT_EQ(listing.errors.find(kTrouble), std::string::npos);
}

TEST_F(LineAdjudicationTest, balancedLinesKeepTheFile) {
  Secondary();
  practice.AddPayment(entry, Money("80"));
  practice.AddLineAdjustment(Group("CO", {{"45", "20"}}));
  const Listing listing = Run("S");
  EXPECT_FALSE(listing.path.empty()) << listing.errors;
  // The adjudication closes the line, after its own reference.
  const Strings line = listing.Of(1);
  ASSERT_GE(line.size(), 4u);
  EXPECT_EQ(line[line.size() - 4], "REF*6R*" + std::to_string(entry));
  EXPECT_EQ(Strings(line.end() - 3, line.end()),
            (Strings{"SVD*PRIM1*80*HC:99213**1", "CAS*CO*45*20", "DTP*573*D8*20240131"}));
}

TEST_F(LineAdjudicationTest, onlyThePrimaryPayersInsurancePaymentsCount) {
  Secondary();
  practice.AddPayment(entry, Money("80"));
  // A patient payment and a second payer's insurance payment on the same charge.
  practice.AddPayment(entry, Money("5"), {{"Transaction Type", "K"}});
  const int64_t other = practice.AddPayment(entry, Money("7"));
  Sql("Update MWPAX Set [Who Paid] = '2' Where [Payment Reference] = " + std::to_string(other));
  practice.AddLineAdjustment(Group("CO", {{"45", "20"}}));
  const Listing listing = Run("S");
  EXPECT_EQ(listing.One(1, "SVD"), "SVD*PRIM1*80*HC:99213**1");
  EXPECT_FALSE(listing.path.empty()) << listing.errors;
}

TEST_F(LineAdjudicationTest, eachGroupIsOneCasInTheOrderRecorded) {
  Secondary();
  practice.AddPayment(entry, Money("50"));
  practice.AddLineAdjustment(Group("CO", {{"45", "15", 2}, {"253", "2.5"}}));
  // Reasons 1 and 3 given, 2 empty: the gap is skipped.
  practice.AddLineAdjustment({{"Group Code", "PR"},
                              {"Reason Code 1", "1"},
                              {"Amount 1", Money("20")},
                              {"Reason Code 3", "2"},
                              {"Amount 3", Money("10")},
                              {"Units 3", 1}});
  practice.AddLineAdjustment(Group("OA", {{"23", "2.5"}}));
  const Listing listing = Run("S");
  EXPECT_EQ(listing.Of(1, "CAS"),
            (Strings{"CAS*CO*45*15*2*253*2.5", "CAS*PR*1*20**2*10*1", "CAS*OA*23*2.5"}));
  EXPECT_FALSE(listing.path.empty()) << listing.errors;
}

TEST_F(LineAdjudicationTest, moreThanSixAdjustmentsOfAGroupAreTwoRowsAndTwoSegments) {
  Secondary();
  practice.AddPayment(entry, Money("60"));
  practice.AddLineAdjustment(
      Group("CO", {{"45", "5"}, {"253", "5"}, {"59", "5"}, {"97", "5"}, {"16", "5"}, {"18", "5"}}));
  practice.AddLineAdjustment(Group("CO", {{"94", "5"}, {"131", "5"}}));
  const Listing listing = Run("S");
  EXPECT_EQ(listing.Of(1, "CAS"),
            (Strings{"CAS*CO*45*5**253*5**59*5**97*5**16*5**18*5", "CAS*CO*94*5**131*5"}));
  EXPECT_FALSE(listing.path.empty()) << listing.errors;
}

TEST_F(LineAdjudicationTest, svdNamesThePrimaryPayerAndTheLineInItsCodeSet) {
  Carrier({{"PrimaryClaimsPayerID", ""}, {"Procedure Code Set", "2"}});
  practice.AddProcedure({{"Code 1", "J3301"}, {"Code 2", "J3301ABCD"}});
  Secondary();
  SetCharge({{"Procedure Code", "J3301"}, {"Modifier 1", "25"}, {"Modifier 2", "59"}, {"Units", "3"}});
  practice.AddPayment(entry, Money("100"));
  const Listing listing = Run("S");
  // No payer ID: "99999"; the code of set 2, cut to five characters.
  EXPECT_EQ(listing.One(1, "SVD"), "SVD*99999*100*HC:J3301:25:59**3");
}

TEST_F(LineAdjudicationTest, anesthesiaLineReportsUnitsInSvd) {
  Secondary();
  SetCharge({{"Type Of Service", "7"}, {"Modifier 1", "QK"}, {"Minutes", "45"}, {"Units", "3"}});
  practice.AddPayment(entry, Money("100"));
  const Listing listing = Run("S");
  EXPECT_NE(listing.One(1, "SV1").find("*MJ*45*"), std::string::npos) << listing.One(1, "SV1");
  EXPECT_EQ(listing.One(1, "SVD"), "SVD*PRIM1*100*HC:99213:QK**3");
}

TEST_F(LineAdjudicationTest, withoutRecordedDateTheLatestPrimaryPaymentDateOfTheClaim) {
  Secondary(false);
  practice.AddPayment(entry, Money("100"), {{"Date From", db::Date(2024, 2, 20)}});
  entry = Charge({{"Insurance 2 Responsible", true}, {"Amount", Money("50")}});
  practice.AddPayment(entry, Money("50"), {{"Date From", db::Date(2024, 2, 10)}});
  // Later, but no insurance payment.
  practice.AddPayment(entry, Money("0"), {{"Transaction Type", "K"}, {"Date From", db::Date(2024, 3, 1)}});
  const Listing listing = Run("S");
  EXPECT_EQ(listing.Of(1, "DTP*573"), Strings{"DTP*573*D8*20240220"});
  EXPECT_EQ(listing.Of(2, "DTP*573"), Strings{"DTP*573*D8*20240220"});
  EXPECT_FALSE(listing.path.empty()) << listing.errors;
}

TEST_F(LineAdjudicationTest, eachLineCarriesItsOwnPaymentsAndAdjustmentsAndTheClaimTheirTotal) {
  // The claim's payments and adjustments are read once for its lines: each line's SVD and CAS
  // have its own, and the claim's paid amount (AMT*D, when the remittance recorded none) adds up
  // every line's.
  Secondary(false);
  practice.AddPayment(entry, Money("60"));
  practice.AddPayment(entry, Money("20.25"));
  practice.AddLineAdjustment(Group("CO", {{"45", "19.75"}}));
  entry = Charge({{"Insurance 2 Responsible", true}, {"Amount", Money("50")}});
  practice.AddPayment(entry, Money("-5.5"));  // a takeback
  practice.AddPayment(entry, Money("40"));
  practice.AddLineAdjustment(Group("CO", {{"45", "15.5"}}));
  // A second claim's payment stays with its own claim.
  Secondary(false);
  practice.AddPayment(entry, Money("99"));
  practice.AddLineAdjustment(Group("CO", {{"45", "1"}}));
  const Listing listing = Run("S");
  EXPECT_EQ(listing.One(1, "SVD"), "SVD*PRIM1*80.25*HC:99213**1");
  EXPECT_EQ(listing.Of(1, "CAS"), Strings{"CAS*CO*45*19.75"});
  EXPECT_EQ(listing.One(2, "SVD"), "SVD*PRIM1*34.5*HC:99213**1");
  EXPECT_EQ(listing.Of(2, "CAS"), Strings{"CAS*CO*45*15.5"});
  EXPECT_EQ(listing.Of(3, "CAS"), Strings{"CAS*CO*45*1"});
  ASSERT_FALSE(listing.path.empty()) << listing.errors;
  std::ifstream file(listing.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  Strings paid;
  for (size_t at = text.find("AMT*D*"); at != std::string::npos; at = text.find("AMT*D*", at + 1))
    paid.push_back(text.substr(at, text.find('~', at) - at));
  EXPECT_EQ(paid, (Strings{"AMT*D*114.75", "AMT*D*99"}));
}

// A claim reversed and paid again, its paid amount not recorded: the line and the claim (AMT*D)
// carry what the first payer paid in the end, and the file is kept.
TEST_F(LineAdjudicationTest, aClaimReversedAndPaidAgainIsWrittenWithWhatThePayerPaidInTheEnd) {
  Secondary();
  Post({kPaid, kWrittenOff, kPaymentTakenBack, kWriteOffTakenBack, kPaid, kWrittenOff});
  practice.AddLineAdjustment(Group("CO", {{"45", "19"}}));
  practice.AddLineAdjustment(Group("PR", {{"2", "20.20"}}));
  const Listing listing = Run("S");
  EXPECT_EQ(Adjudication(listing, 1),
            (Strings{"SVD*PRIM1*60.8*HC:99213**1", "CAS*CO*45*19", "CAS*PR*2*20.2", "DTP*573*D8*20240131"}));
  ASSERT_FALSE(listing.path.empty()) << listing.errors;
  std::ifstream file(listing.path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("AMT*D*60.8~"), std::string::npos) << text;
}

TEST_F(LineAdjudicationTest, withoutAnyDateNoAdjudicationDateIsWritten) {
  Secondary(false);
  practice.AddLineAdjustment(Group("CO", {{"45", "100"}}));
  const Listing listing = Run("S");
  EXPECT_EQ(Adjudication(listing, 1), (Strings{"SVD*PRIM1*0*HC:99213**1", "CAS*CO*45*100"}));
  EXPECT_FALSE(listing.path.empty()) << listing.errors;
}

TEST_F(LineAdjudicationTest, anAdjustmentThatIsNoAmountIsReportedAndNothingIsBuilt) {
  const int64_t claim = Secondary();
  practice.AddPayment(entry, Money("80"));
  practice.AddLineAdjustment(Group("CO", {{"45", "20"}}));
  // Another program stored a text where the amount belongs.
  db::Connection practiceDb(gDataPath);
  practiceDb.Execute("Update MWERT Set [Amount 1] = 'twenty'");
  const Listing listing = Run("S");
  EXPECT_TRUE(listing.HasError(kTrouble + Chart(claim))) << listing.errors;
  EXPECT_FALSE(listing.HasError(OutOfBalance(claim)));
  EXPECT_TRUE(listing.path.empty());
}

TEST_F(LineAdjudicationTest, primaryFilesHaveNoAdjudication) {
  Claim();
  practice.AddPayment(entry, Money("80"));
  const Listing listing = Run("P");
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_TRUE(Adjudication(listing, 1).empty());
}

// The 837I line gives its revenue code as SVD04; the rest is shared with the 837P.
TEST_F(LineAdjudicationTest, institutionalSvdCarriesTheRevenueCode) {
  const int64_t claim = Secondary();
  practice.AddPayment(entry, Money("80"));
  practice.AddLineAdjustment(Group("CO", {{"45", "20"}}));

  Tfrm837i& b = *frm837i;
  b.connDatapath.SetConnectPath(gDataPath);
  b.connDatapath.Connect();
  b.qryDetail.SQL.Add("Select * From MWTRN Left Outer Join MWPRO on \"Code 1\" = MWTRN.\"Procedure Code\"");
  b.qryDetail.SQL.Add("Where \"Entry Number\" = :e");
  b.qryDetail.ParamByName("e").SetInteger(entry);
  b.qryDetail.Open();
  b.qryClaim.SQL.Add("Select cla.*, erc.[Adjudication Date] From MWCLA cla, MWERC erc");
  b.qryClaim.SQL.Add("Where erc.[Claim Number] = cla.[Claim Number] and cla.[Claim Number] = :c");
  b.qryClaim.ParamByName("c").SetInteger(claim);
  b.qryClaim.Open();
  b.qryOtherInsurance.ParamByName("cod").SetString(carrier);
  b.qryOtherInsurance.Open();
  const std::string path = root.dir() + "line.837";
  b.txtOutput.Open(path);

  EXPECT_EQ(b.BuildLoop2430("0450", false), "99213");
  b.txtOutput.Complete();
  EXPECT_EQ(Segments(path), (Strings{"SVD*PRIM1*80*HC:99213*0450*1", "CAS*CO*45*20", "DTP*573*D8*20240131"}));
  EXPECT_TRUE(b.errString.empty()) << b.errString;
}

}  // namespace
}  // namespace loop2400

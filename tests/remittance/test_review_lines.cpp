// The review of an EOB, line by line: whether each service line's payment and each line
// adjustment can be posted. Payments and adjustments already in the ledger, a reversal and its
// corrected claim in one EOB, charges the payer marked paid, charges of another patient, type or
// date, zero payments, one-cent charges, the adjustment mapping by payer sequence, a second review
// after posting and the lines of a refused claim.
#include <gtest/gtest.h>

#include <optional>

#include "ReviewFixture.h"
#include "remittance/EraOptionsWindow.h"

namespace eobtest {
namespace {

using db::Currency;

// Status, PostingReason and Apply of a line or an adjustment.
using Marks = std::vector<std::string>;
const Marks kPostable{posting::kCanBePosted, "", "True"};
// As the 835 reader leaves a row (and the adjustment list an adjustment): nothing decided yet.
const Marks kUndecided{posting::kCanNotBePosted, "", "False"};
Marks Refused(const char* reason) { return {posting::kCanNotBePosted, reason, "False"}; }
Marks LeftOut(const char* reason) { return {posting::kWillNotBePosted, reason, "False"}; }

Currency Amount(const char* text) { return *Currency::Parse(text); }

// A working row's columns holding these marks.
fixtures::Columns With(const Marks& m) {
  return {{"Status", m[0]}, {"PostingReason", m[1]}, {"Apply", m[2] == "True"}};
}

// Transactions already in the ledger are applied to a charge as posting applies them.
struct Ledger {
  const char* type;  // 'I' a payment, any other type an adjustment
  const char* amount;
  const char* whoPaid;
};

const db::Date kOtherDate(2024, 1, 16);

class ReviewLines : public ReviewTest {
 protected:
  // A patient of its own with a Medisoft claim of these carriers, and the EOB's claim for it.
  // Returns its ID2100.
  // The transaction applied to the charge, the amount stored negative and the payer sequence
  // on the transaction and on its application alike. Returns its entry number.
  int64_t InLedger(int64_t charge, const Ledger& l) {
    const int64_t entry =
        practice.AddPayment(charge, Amount(l.amount), {{"Who Paid", l.whoPaid}, {"Transaction Type", l.type}});
    db::Query q(&practice.Db());
    q.SQL.Add("Update MWPAX Set \"Who Paid\" = :w Where \"Payment Reference\" = :e");
    q.ParamByName("w").SetString(l.whoPaid);
    q.ParamByName("e").SetInteger(entry);
    q.ExecSQL();
    return entry;
  }

  Marks ClaimMarks(int id2100) { return {ClaimValue(id2100, "Status"), ClaimValue(id2100, "PostingReason")}; }
  Marks LineMarks(int id2100, int id2110) { return MarksOf("ERA2110", id2100, id2110).at(0); }
  Grid AdjustmentMarks(int id2100, int id2110) { return MarksOf("CAS2110", id2100, id2110); }
  Grid MarksOf(const std::string& table, int id2100, int id2110) {
    db::Connection conn(folder);
    db::Query q(&conn);
    q.SQL.Add("Select Status, PostingReason, Apply From " + table +
              " Where ID2100 = :a And ID2110 = :b Order By rowid");
    q.ParamByName("a").SetInteger(id2100);
    q.ParamByName("b").SetInteger(id2110);
    q.Open();
    Grid out;
    for (q.First(); !q.Eof(); q.Next()) {
      out.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()});
    }
    return out;
  }

};

const Marks kClaimPostable{posting::kCanBePosted, ""};
const Marks kClaimIncomplete{posting::kCanBePosted, posting::kNotCompletelyPosted};

TEST_F(ReviewLines, aPaymentAlreadyInTheLedgerIsRefusedWhileItsAdjustmentsAreStillDecided) {
  struct Case {
    const char* what;
    Ledger ledger;
    bool onAnotherCharge;  // the ledger's payment is applied to another charge of the patient
    const char* remitted;
    bool duplicate;
  };
  const Case cases[] = {
      {"the same payment", {"I", "80.00", "1"}, false, "80", true},
      {"another amount", {"I", "70.00", "1"}, false, "80", false},
      {"another payer", {"I", "80.00", "2"}, false, "80", false},
      {"the same payment on another charge", {"I", "80.00", "1"}, true, "80", false},
      {"80.10 remitted as 80.1", {"I", "80.10", "1"}, false, "80.1", true},
      {"80.10 against 80.11", {"I", "80.10", "1"}, false, "80.11", false},
      {"80.10 against 80.09", {"I", "80.10", "1"}, false, "80.09", false},
  };
  Mapping("CO", "45", {{"Apply", true}, {"AdjustmentCode", "WO"}});
  std::vector<int> ids;
  for (const Case& c : cases) {
    ids.push_back(ClaimOfNewPatient({acme}, "1"));
    const int64_t charge = Charge();
    InLedger(c.onAnotherCharge ? Charge({{"Procedure Code", "99214"}}) : charge, c.ledger);
    Line(charge, {{"PaymentAmount", Amount(c.remitted)}});
    Adjustment("CO", "45", Currency::FromUnits(20));
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineMarks(ids[i], 1), c.duplicate ? Refused(posting::kSimilarPayment) : kPostable);
    EXPECT_EQ(AdjustmentMarks(ids[i], 1), Grid{kPostable});
    EXPECT_EQ(ClaimMarks(ids[i]), c.duplicate ? kClaimIncomplete : kClaimPostable);
  }
}

// The charge was paid (its payment and write-off stand in the ledger and it is marked paid); the
// payer takes the payment back (CLP02 22) and pays it again (CLP02 1) in the same EOB.
TEST_F(ReviewLines, aReversalEarlierInTheEobLetsTheCorrectedClaimPostThePaidChargeAgain) {
  struct Case {
    const char* what;
    bool applyReversals;
    bool reversalFirst;
    Marks reversalClaim;
    Marks reversal;  // its line and the line's adjustment
    Marks corrected;
    Marks correctedAdjustment;
    Marks correctedClaim;
  };
  const Case cases[] = {
      {"reversal first", true, true, kClaimPostable, kPostable, kPostable, kPostable, kClaimPostable},
      {"corrected claim first", true, false, kClaimPostable, kPostable, Refused(posting::kSimilarPayment),
       Refused(posting::kSimilarAdjustment), kClaimIncomplete},
      {"reversals not applied", false, true, {posting::kCanNotBePosted, posting::kNonPayment}, kUndecided,
       Refused(posting::kSimilarPayment), Refused(posting::kSimilarAdjustment), kClaimIncomplete},
  };
  Mapping("CO", "45", {{"Apply", true}, {"AdjustmentCode", "WO"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Policy("ACME1", {{"ApplyReversals", c.applyReversals}});
    const std::string chart = NewPatient({acme});
    const int64_t charge = Charge({{"Insurance 1 Paid", true}});
    InLedger(charge, {"I", "80", "1"});
    InLedger(charge, {"T", "20", "1"});
    int reversal = 0, corrected = 0;
    for (bool isReversal : {c.reversalFirst, !c.reversalFirst}) {
      const int id = Claim(chart + "1", isReversal ? "22" : "1");
      const int sign = isReversal ? -1 : 1;
      Line(charge, {{"PaymentAmount", Currency::FromUnits(80 * sign)}});
      Adjustment("CO", "45", Currency::FromUnits(20 * sign));
      (isReversal ? reversal : corrected) = id;
    }
    Review();
    EXPECT_EQ(ClaimMarks(reversal), c.reversalClaim);
    EXPECT_EQ(LineMarks(reversal, 1), c.reversal);
    EXPECT_EQ(AdjustmentMarks(reversal, 1), Grid{c.reversal});
    EXPECT_EQ(ClaimMarks(corrected), c.correctedClaim);
    EXPECT_EQ(LineMarks(corrected, 1), c.corrected);
    EXPECT_EQ(AdjustmentMarks(corrected, 1), Grid{c.correctedAdjustment});
  }
}

TEST_F(ReviewLines, aChargeMarkedPaidByThePayingCarrierIsCompleteAndItsAdjustmentsAreNotDecided) {
  struct Case {
    const char* clp02;
    std::vector<std::string> carriers;  // the payer sequence of ACME1 is its place among them
    const char* paid;                   // the charge's column marked True
    Marks line;
    Marks adjustment;
  };
  const Marks complete = Refused(posting::kCompleteForPayer);
  const Case cases[] = {
      {"1", {"ACME1"}, "Insurance 1 Paid", complete, kUndecided},
      {"1", {"ACME1", "BETA1"}, "Insurance 2 Paid", kPostable, kPostable},
      {"2", {"BETA1", "ACME1"}, "Insurance 2 Paid", complete, kUndecided},
      {"2", {"BETA1", "ACME1"}, "Insurance 1 Paid", kPostable, kPostable},
      {"1", {"BETA1", "ACME1"}, "Insurance 2 Paid", complete, kUndecided},  // remitted as primary, paid as 2
      {"1", {"BETA1", "ACME1"}, "Insurance 1 Paid", kPostable, kUndecided},
      {"3", {"BETA1", "GAMA1", "ACME1"}, "Insurance 3 Paid", complete, kUndecided},
      {"3", {"BETA1", "GAMA1", "ACME1"}, "Insurance 1 Paid", kPostable, kUndecided},
  };
  Mapping("CO", "45", {{"Apply", true}, {"ApplySecondary", true}, {"ApplyTertiary", true}, {"AdjustmentCode", "WO"}});
  std::vector<int> ids;
  for (const Case& c : cases) {
    ids.push_back(ClaimOfNewPatient(c.carriers, c.clp02));
    Line(Charge({{c.paid, true}}));
    Adjustment("CO", "45", Currency::FromUnits(20));
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string("CLP02 ") + c.clp02 + ", " + c.paid);
    EXPECT_EQ(LineMarks(ids[i], 1), c.line);
    EXPECT_EQ(AdjustmentMarks(ids[i], 1), Grid{c.adjustment});
    EXPECT_EQ(ClaimMarks(ids[i]), c.line == kPostable ? kClaimPostable : kClaimIncomplete);
  }
}

// The line's REF*6R names a Medisoft transaction that is not the remitted charge. Lines start as
// an earlier review left them, applied, unless said otherwise.
TEST_F(ReviewLines, aTransactionOfAnotherPatientTypeOrDateIsRefusedAndAnotherProcedureIsNot) {
  struct Case {
    const char* what;
    bool otherPatient;
    fixtures::Columns transaction;
    Marks before;
    Marks after;
  };
  const Case cases[] = {
      {"another patient's charge", true, {}, kPostable, Refused(posting::kChartMismatch)},
      {"an adjustment of the patient", false, {{"Transaction Type", "T"}}, kPostable,
       Refused(posting::kInvalidTransactionType)},
      {"a transaction without type", false, {{"Transaction Type", ""}}, kPostable,
       Refused(posting::kInvalidTransactionType)},
      {"a charge of another date", false, {{"Date From", kOtherDate}}, kPostable, Refused(posting::kDateMismatch)},
      {"a charge of another date and procedure", false, {{"Date From", kOtherDate}, {"Procedure Code", "99214"}},
       kPostable, Refused(posting::kDateMismatch)},
      {"a charge of another procedure", false, {{"Procedure Code", "99214"}}, kPostable, kPostable},
      // Nothing in common with the line: the line is not decided.
      {"another patient's payment of another date", true,
       {{"Date From", kOtherDate}, {"Procedure Code", "INSPAY"}, {"Transaction Type", "I"}}, kUndecided, kUndecided},
  };
  std::vector<int> ids;
  for (const Case& c : cases) {
    int64_t transaction = 0;
    if (c.otherPatient) {
      NewPatient({acme});
      transaction = Charge(c.transaction);
    }
    ids.push_back(ClaimOfNewPatient({acme}, "1"));
    if (!c.otherPatient) transaction = Charge(c.transaction);
    Line(transaction, With(c.before));
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineMarks(ids[i], 1), c.after);
    EXPECT_EQ(ClaimMarks(ids[i]), c.after == kPostable ? kClaimPostable : kClaimIncomplete);
  }
}

// Lines paid nothing; a zero payment of the paying carrier may stand in the ledger already.
TEST_F(ReviewLines, aLinePaidNothingIsAppliedWhenItsFirstRemarkOrAnAdjustmentMappingSaysSo) {
  struct Case {
    const char* what;
    const char* clp02;
    std::vector<std::string> carriers;
    std::vector<const char*> remarks;  // qualifier HE
    const char* adjustmentReason;      // a PR adjustment of 5.00 (nullptr: none)
    const char* zeroInLedger;          // who paid the zero payment in the ledger ("": nobody)
    Marks line;
  };
  const Marks applied{posting::kCanBePosted, "", "True"}, notApplied{posting::kCanBePosted, "", "False"};
  const Marks similar = Refused(posting::kSimilarPayment);
  const Marks similarApplied{posting::kCanNotBePosted, posting::kSimilarPayment, "True"};
  const std::vector<std::string> primary{"ACME1"}, secondary{"BETA1", "ACME1"};
  const Case cases[] = {
      {"nothing says so", "1", primary, {}, nullptr, "", notApplied},
      {"a remark mapped to apply zero payments", "1", primary, {"N1"}, nullptr, "", applied},
      {"a remark mapped not to", "1", primary, {"N2"}, nullptr, "", notApplied},
      {"a remark without mapping", "1", primary, {"N9"}, nullptr, "", notApplied},
      {"the second remark mapped to", "1", primary, {"N2", "N1"}, nullptr, "", notApplied},
      {"the first remark mapped to", "1", primary, {"N1", "N2"}, nullptr, "", applied},
      {"an adjustment mapped to", "1", primary, {}, "1", "", applied},
      {"an adjustment mapped not to", "1", primary, {}, "2", "", notApplied},
      {"an adjustment mapped to, paid as secondary", "2", secondary, {}, "1", "", applied},
      {"an adjustment mapped not to, paid as secondary", "2", secondary, {}, "2", "", notApplied},
      // The payment is refused; the flag is set only where the line's status does not count.
      {"in the ledger, a remark mapped to", "1", primary, {"N1"}, nullptr, "1", similarApplied},
      {"in the ledger, an adjustment mapped to", "1", primary, {}, "1", "1", similar},
      {"in the ledger, an adjustment mapped to, paid as secondary", "2", secondary, {}, "1", "2", similarApplied},
  };
  RemarkMapping("HE", "N1", true);
  RemarkMapping("HE", "N2", false);
  Mapping("PR", "1",
          {{"Apply", true}, {"ApplySecondary", true}, {"ApplyZeroPayment", true}, {"AdjustmentCode", "DED"}});
  Mapping("PR", "2", {{"Apply", true}, {"ApplySecondary", true}, {"AdjustmentCode", "COINS"}});
  std::vector<int> ids;
  for (const Case& c : cases) {
    ids.push_back(ClaimOfNewPatient(c.carriers, c.clp02));
    const int64_t charge = Charge();
    if (*c.zeroInLedger) InLedger(charge, {"I", "0", c.zeroInLedger});
    Line(charge, {{"PaymentAmount", Currency()}});
    for (const char* remark : c.remarks) Remark("HE", remark);
    if (c.adjustmentReason) Adjustment("PR", c.adjustmentReason, Currency::FromUnits(5));
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineMarks(ids[i], 1), c.line);
    if (c.adjustmentReason) {
      EXPECT_EQ(AdjustmentMarks(ids[i], 1), Grid{kPostable});
    }
  }
}

// A charge of one cent, paid nothing, with a one-cent adjustment whose mapping posts nothing.
TEST_F(ReviewLines, theCarriersOneCentPolicyPostsTheCentThatIsNotYetInTheLedger) {
  struct Case {
    const char* what;
    bool policy;
    const char* charge;
    const char* clp02;
    std::vector<std::string> carriers;
    bool inLedger;  // the cent's adjustment stands in the ledger
    bool posted;    // by this EOB: the adjustment keeps its entry and the marks of that run
    Marks after;
    const char* lineApply;
  };
  const Marks oneCent{posting::kCanBePosted, posting::kOneCentCharge, "True"};
  const Case cases[] = {
      {"policy on", true, "0.01", "1", {"ACME1"}, false, false, oneCent, "True"},
      {"policy off", false, "0.01", "1", {"ACME1"}, false, false, LeftOut(posting::kNotApplyPrimary), "False"},
      {"a charge of 100.00", true, "100", "1", {"ACME1"}, false, false, kUndecided, "False"},
      {"the cent in the ledger", true, "0.01", "1", {"ACME1"}, true, false, kUndecided, "False"},
      {"the cent posted by an earlier run", true, "0.01", "1", {"ACME1"}, true, true, oneCent, "False"},
      {"paid as secondary", true, "0.01", "2", {"BETA1", "ACME1"}, false, false, oneCent, "True"},
      {"paid as secondary, policy off", false, "0.01", "2", {"BETA1", "ACME1"}, false, false,
       LeftOut(posting::kNotApplySecondary), "False"},
  };
  Mapping("CO", "45", {});
  const Currency cent = Currency::FromCents(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Policy("ACME1", {{"Apply1CentCharges", c.policy}});
    const int id = ClaimOfNewPatient(c.carriers, c.clp02);
    const int64_t charge = Charge({{"Amount", Amount(c.charge)}});
    const int64_t entry = c.inLedger ? InLedger(charge, {"T", "0.01", "1"}) : 0;
    Line(charge, {{"ChargeAmount", Amount(c.charge)}, {"PaymentAmount", Currency()}});
    fixtures::Columns adjustment = With(c.posted ? oneCent : kUndecided);
    adjustment["Adjustment_EntryNumber"] = c.posted ? entry : 0;
    Adjustment("CO", "45", cent, adjustment);
    Review();
    EXPECT_EQ(AdjustmentMarks(id, 1), Grid{c.after});
    EXPECT_EQ(LineMarks(id, 1), (Marks{posting::kCanBePosted, "", c.lineApply}));
  }
}

// Claims paid as primary (ACME1 is the claim's carrier 1): the mapping's Apply and code decide,
// and an adjustment already in the ledger is refused.
TEST_F(ReviewLines, anAdjustmentOfAPrimaryPaymentIsPostedByItsMappingUnlessTheLedgerHasIt) {
  struct Case {
    const char* what;
    const char* clp02;
    std::optional<fixtures::Columns> mapping;
    std::optional<Ledger> ledger;
    int64_t postedEntry;  // Adjustment_EntryNumber
    Marks after;
  };
  const fixtures::Columns applyWithCode{{"Apply", true}, {"AdjustmentCode", "WO"}};
  const Marks similar = Refused(posting::kSimilarAdjustment);
  const Case cases[] = {
      {"Apply with a code", "1", applyWithCode, {}, 0, kPostable},
      {"Apply with a code, forwarded claim", "19", applyWithCode, {}, 0, kPostable},
      {"Apply without code", "1", fixtures::Columns{{"Apply", true}}, {}, 0, LeftOut(posting::kNoAdjustmentCode)},
      {"no Apply", "1", fixtures::Columns{{"ApplySecondary", true}, {"AdjustmentCode", "WO"}}, {}, 0,
       LeftOut(posting::kNotApplyPrimary)},
      {"no mapping row", "1", std::nullopt, {}, 0, LeftOut(posting::kNotApplyPrimary)},
      {"ApplyZeroPayment alone on a paid line", "1", fixtures::Columns{{"ApplyZeroPayment", true}}, {}, 0,
       kUndecided},
      {"in the ledger", "1", applyWithCode, Ledger{"T", "20", "1"}, 0, similar},
      {"in the ledger, no code", "1", fixtures::Columns{{"Apply", true}}, Ledger{"T", "20", "1"}, 0, similar},
      // Posted by this EOB before: the marks of that posting stay.
      {"posted before", "1", applyWithCode, {}, 9, kUndecided},
      {"in the ledger for the secondary payer", "1", applyWithCode, Ledger{"T", "20", "2"}, 0, kPostable},
      {"in the ledger with another amount", "1", applyWithCode, Ledger{"T", "20.01", "1"}, 0, kPostable},
      {"a payment of the same amount in the ledger", "1", applyWithCode, Ledger{"I", "20", "1"}, 0, kPostable},
      {"reversal mapped ApplyReversal", "22", fixtures::Columns{{"ApplyReversal", true}, {"AdjustmentCode", "WO"}},
       {}, 0, kPostable},
      {"reversal mapped neither", "22", fixtures::Columns{{"AdjustmentCode", "WO"}}, {}, 0,
       LeftOut(posting::kNotApplyPrimary)},
  };
  Policy("ACME1", {{"ApplyReversals", true}});
  std::vector<int> ids;
  int reason = 100;
  for (const Case& c : cases) {
    // A reason code of its own for each case's mapping.
    const std::string code = std::to_string(++reason);
    if (c.mapping) Mapping("CO", code, *c.mapping);
    ids.push_back(ClaimOfNewPatient({acme}, c.clp02));
    const int64_t charge = Charge();
    if (c.ledger) InLedger(charge, *c.ledger);
    const int sign = std::string(c.clp02) == "22" ? -1 : 1;
    Line(charge, {{"PaymentAmount", Currency::FromUnits(80 * sign)}});
    Adjustment("CO", code, Currency::FromUnits(20 * sign), {{"Adjustment_EntryNumber", c.postedEntry}});
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AdjustmentMarks(ids[i], 1), Grid{c.after});
    EXPECT_EQ(LineMarks(ids[i], 1), kPostable);
  }
}

// Adjustments start as a silent earlier review left them; they keep that where no payer part
// applies.
TEST_F(ReviewLines, anAdjustmentIsDecidedAsSecondaryByApplySecondaryAndNotAtAllAsTertiary) {
  struct Case {
    const char* what;
    const char* clp02;
    std::vector<std::string> carriers;
    bool mismatchOption;  // cbApplyMMAdjPay
    fixtures::Columns mapping;
    const char* ledgerPayer;  // who paid the same adjustment already in the ledger ("": nobody)
    Marks after;
  };
  const Marks earlier{posting::kCanNotBePosted, "earlier", "False"};
  const fixtures::Columns secondary{{"ApplySecondary", true}, {"AdjustmentCode", "WO"}};
  const fixtures::Columns everything{{"Apply", true},          {"ApplySecondary", true}, {"ApplyTertiary", true},
                                     {"ApplyZeroPayment", true}, {"AdjustmentCode", "WO"}};
  const std::vector<std::string> second{"BETA1", "ACME1"}, third{"BETA1", "GAMA1", "ACME1"};
  const Case cases[] = {
      {"ApplySecondary with a code", "2", second, false, secondary, "", kPostable},
      {"forwarded claim", "20", second, false, secondary, "", kPostable},
      {"ApplySecondary without code", "2", second, false, {{"ApplySecondary", true}}, "",
       LeftOut(posting::kNoAdjustmentCode)},
      {"Apply alone", "2", second, false, {{"Apply", true}, {"AdjustmentCode", "WO"}}, "",
       LeftOut(posting::kNotApplySecondary)},
      {"in the ledger for the secondary payer", "2", second, false, secondary, "2",
       Refused(posting::kSimilarAdjustment)},
      {"in the ledger for the primary payer", "2", second, false, secondary, "1", kPostable},
      {"remitted as primary, mismatch option on", "1", second, true, secondary, "", kPostable},
      {"remitted as primary, mismatch option on, Apply alone", "1", second, true,
       {{"Apply", true}, {"AdjustmentCode", "WO"}}, "", LeftOut(posting::kNotApplySecondary)},
      {"remitted as primary, mismatch option off", "1", second, false, everything, "", earlier},
      {"remitted as secondary by the claim's carrier 1", "2", {"ACME1", "BETA1"}, false, everything, "", earlier},
      {"tertiary", "3", third, false, everything, "", earlier},
      {"tertiary, forwarded claim", "21", third, false, everything, "", earlier},
      {"remitted as primary by the claim's carrier 3", "1", third, false, everything, "", earlier},
  };
  int reason = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frm835Setup->cbApplyMMAdjPay->setChecked(c.mismatchOption);
    const std::string code = std::to_string(++reason);
    Mapping("CO", code, c.mapping);
    const int id = ClaimOfNewPatient(c.carriers, c.clp02);
    const int64_t charge = Charge();
    if (*c.ledgerPayer) InLedger(charge, {"T", "20", c.ledgerPayer});
    Line(charge);
    Adjustment("CO", code, Currency::FromUnits(20), With(earlier));
    Review();
    EXPECT_EQ(AdjustmentMarks(id, 1), Grid{c.after});
    EXPECT_EQ(LineMarks(id, 1), kPostable);
  }
}

// Posting wrote line 1's payment and adjustment and kept their entries; line 2's payment was
// entered by hand meanwhile; line 3 stays unposted.
TEST_F(ReviewLines, aSecondReviewAfterPostingKeepsThePostedLineAndRefusesAPaymentEnteredMeanwhile) {
  const int id = ClaimOfNewPatient({acme}, "1");
  Mapping("CO", "45", {{"Apply", true}, {"AdjustmentCode", "WO"}});
  std::vector<int64_t> charges;
  for (const char* procedure : {"99213", "99214", "99215"}) {
    charges.push_back(Charge({{"Procedure Code", procedure}}));
    Line(charges.back(), {{"ProcedureCode", procedure}});
    Adjustment("CO", "45", Currency::FromUnits(20));
  }
  Review();
  for (int line = 1; line <= 3; ++line) EXPECT_EQ(LineMarks(id, line), kPostable);

  const int64_t payment = InLedger(charges[0], {"I", "80", "1"});
  const int64_t writeOff = InLedger(charges[0], {"T", "20", "1"});
  InLedger(charges[1], {"I", "80", "1"});
  practice.Db().Execute("Update MWTRN Set \"Insurance 1 Paid\" = 1 Where \"Entry Number\" In (" +
                        std::to_string(charges[0]) + ", " + std::to_string(charges[1]) + ")");
  {
    db::Connection conn(folder);
    conn.Execute("Update ERA2110 Set Payment_EntryNumber = " + std::to_string(payment) + " Where ID2110 = 1");
    conn.Execute("Update CAS2110 Set Adjustment_EntryNumber = " + std::to_string(writeOff) + " Where ID2110 = 1");
  }
  Review();
  EXPECT_EQ(LineMarks(id, 1), kPostable);
  EXPECT_EQ(AdjustmentMarks(id, 1), Grid{kPostable});
  EXPECT_EQ(LineMarks(id, 2), Refused(posting::kSimilarPayment));
  EXPECT_EQ(AdjustmentMarks(id, 2), Grid{kPostable});
  EXPECT_EQ(LineMarks(id, 3), kPostable);
  EXPECT_EQ(ClaimMarks(id), kClaimIncomplete);
}

TEST_F(ReviewLines, aRefusedClaimWithdrawsTheLinesAnEarlierRunAppliedAndLeavesTheRest) {
  struct Case {
    const char* what;
    const char* clp02;
    bool claimAdjustment;
    const char* reason;
  };
  const Case cases[] = {
      {"denied", "4", false, posting::kNonPayment},
      {"a reversal the carrier does not post", "22", false, posting::kNonPayment},
      {"claim-level adjustments on two lines", "1", true, posting::kClaimLevelAdjustments},
  };
  const Marks applied{posting::kCanBePosted, posting::kFoundByQuery, "True"};
  const Marks notApplied{posting::kCanBePosted, "kept", "False"};
  Mapping("CO", "45", {{"Apply", true}, {"AdjustmentCode", "WO"}});
  std::vector<int> ids;
  for (const Case& c : cases) {
    ids.push_back(ClaimOfNewPatient({acme}, c.clp02));
    if (c.claimAdjustment) ClaimAdjustment("CO", "45", Currency::FromUnits(10));
    Line(Charge(), With(applied));
    Adjustment("CO", "45", Currency::FromUnits(20), With(kPostable));
    fixtures::Columns second = With(notApplied);
    second["ProcedureCode"] = "99214";
    Line(Charge({{"Procedure Code", "99214"}}), second);
  }
  Review();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ClaimMarks(ids[i]), (Marks{posting::kCanNotBePosted, c.reason}));
    EXPECT_EQ(LineMarks(ids[i], 1), (Marks{posting::kCanNotBePosted, posting::kFoundByQuery, "False"}));
    // The applied adjustment is withdrawn with its line.
    EXPECT_EQ(AdjustmentMarks(ids[i], 1), Grid{Refused("")});
    EXPECT_EQ(LineMarks(ids[i], 2), notApplied);
  }
}

}  // namespace
}  // namespace eobtest

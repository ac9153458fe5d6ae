// Recording the primary payer's adjudication: which claims and lines of a reviewed EOB are
// recorded, the MWERC and MWERT rows and allowed amounts they get, what replaces what, and what
// a failing claim and an EOB without a carrier leave.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PostingFixture.h"
#include "platform/db/Errors.h"
#include "test_eob_reader_fixture.h"

namespace eobtest {
namespace {

using db::Currency;

// The parse result is dereferenced without a check, so the text has to be a valid amount. Up to
// four decimals are used here, as in 4.0001.
Currency Money(const char* text) { return *Currency::Parse(text); }

// The tests write an EOB's working rows directly, in the state a review would leave them, and
// compare the practice's rows as text. New adjustments go to the claim and line that claims_ and
// lines_ point to, so a test sets these two back to add something to an earlier line.
class RecordAdjudication : public PostingTest {
 protected:
  // A claim of a new patient of ACME1 with `charges` charges of 100.00, remitted as the review
  // leaves a postable primary claim (values change that), each charge a service line.
  struct Remitted {
    std::string chart;
    int64_t claim = 0;
    std::vector<int64_t> charges;
    // The key of the claim's remittance row. Assigning it to claims_ makes the next adjustments go
    // to this claim.
    int id2100 = 0;
  };
  Remitted Remit(const std::string& clp02, int charges, const fixtures::Columns& values = {},
                 const std::string& patientControl = "") {
    // The patient's claim is created before its charges because a new charge goes to the claim
    // made last. The default amounts fit one charge: 80.25 paid and 19.75 from the patient make
    // 100.00.
    Remitted r;
    r.chart = NextChart();
    r.claim = PatientClaim(r.chart, {acme});
    for (int i = 0; i < charges; ++i) r.charges.push_back(NewCharge(Currency::FromUnits(100)));
    fixtures::Columns row{{"Status", posting::kCanBePosted},
                          {"ClmSeq", 1},
                          {"Medisoft_ClaimNumber", r.claim},
                          {"Medisoft_ChartNumber", r.chart},
                          {"TotalPaymentAmount", Money("80.25")},
                          {"PatientResponsibility", Money("19.75")}};
    // The caller's values come after the defaults and replace them, which is how a test gets
    // another sequence, status or claim number.
    for (const auto& [k, v] : values) row[k] = v;
    r.id2100 = Claim(patientControl.empty() ? r.chart + "-" + std::to_string(r.claim) : patientControl, clp02, row);
    for (int64_t charge : r.charges) Line(charge, {{"AllowedAmount", Money("90.10")}});
    return r;
  }
  // A claim-level adjustment of the last claim, with its quantity when given.
  void ClaimCas(const std::string& group, const std::string& reason, Currency amount,
                std::optional<double> quantity = std::nullopt) {
    fixtures::Columns row{{"ID2100", claims_},         {"GroupCode", group},      {"InsuranceCode", "ACME1"},
                          {"ReasonCode", reason},      {"AdjustmentAmount", amount}};
    // Without a quantity the column stays NULL and no units are expected in the practice. A 0
    // would be different: it is recorded as 0 units.
    if (quantity) row["Quantity"] = *quantity;
    db::Connection conn(folder);
    InsertRow(conn, "CAS2100", row);
  }
  // An id2110 of 0 makes the amount the claim's own; another number ties it to that line of the
  // claim.
  void Amt(int id2110, const std::string& qualifier, Currency amount) {
    db::Connection conn(folder);
    InsertRow(conn, "AMT", {{"ID2100", claims_}, {"ID2110", id2110}, {"Qualifier", qualifier}, {"IT", amount}});
  }
  void Moa(const fixtures::Columns& values) {
    fixtures::Columns row{{"ID2100", claims_}};
    for (const auto& [k, v] : values) row[k] = v;
    db::Connection conn(folder);
    InsertRow(conn, "MOA", row);
  }

  // The EOB is opened anew for each recording, so changes a test made to the working rows in
  // between are picked up. No review runs here; the status comes from Remit.
  void Record() {
    frm835Autopost->OpenEob();
    frm835Autopost->Record835();
  }

  // Rows of the practice with their columns that hold a value, each "name=value", in column
  // order; a column not named is null. MWERT's own key is left out.
  Table Written(const std::string& table, const std::string& where) {
    db::Query q(&practice.Db());
    // The rowid order is the order in which the rows were written, so the expected tables also
    // check the sequence of the groups. The condition is inserted as it stands, and names with a
    // space need their quotes.
    q.SQL.SetText("Select * From " + table + " Where " + where + " Order By rowid");
    q.Open();
    Table out;
    for (; !q.Eof(); q.Next()) {
      std::string row;
      for (int i = 0; i < q.FieldCount(); ++i) {
        // NULL columns are skipped, so an expected row also states which columns must be empty: a
        // value too many makes the text differ. The row's own key changes whenever rows are
        // replaced and would break comparisons between two runs.
        if (q.Fields(i).IsNull() || q.FieldName(i) == "Unique ID") continue;
        row += (row.empty() ? "" : "|") + q.FieldName(i) + "=" + q.Fields(i).AsString();
      }
      out.push_back(row);
    }
    return out;
  }
  Table Erc(int64_t claim) { return Written("MWERC", "\"Claim Number\" = " + std::to_string(claim)); }
  Table Ert(int64_t entry) { return Written("MWERT", "\"Entry Number\" = " + std::to_string(entry)); }
  // What recording writes into a charge: allowed amount, user code, date modified.
  std::string Allowed(int64_t entry) {
    const Table rows = Rows("Select \"Allowed Amount\", \"User Code\", \"Date Modified\" From MWTRN Where \"Entry Number\" = " +
                            std::to_string(entry));
    // A charge that does not exist gets a text of its own, so it cannot be mistaken for one with
    // empty columns.
    return rows.empty() ? "<no charge>" : rows[0];
  }
  // The claim's and its charges' remittance rows and allowed amounts, for comparing before and after.
  std::string Held(const Remitted& r) {
    std::string text;
    for (const std::string& row : Erc(r.claim)) text += row + "\n";
    for (int64_t charge : r.charges) {
      text += Allowed(charge) + "\n";
      for (const std::string& row : Ert(charge)) text += row + "\n";
    }
    return text;
  }
  // Earlier rows of the claim and its charges, as an earlier EOB recorded them.
  void OldRows(const Remitted& r) {
    practice.AddClaimRemittance({{"Claim Number", r.claim}, {"Payer Amount Paid", Money("1.11")}});
    for (int64_t charge : r.charges) {
      practice.AddLineAdjustment({{"Entry Number", charge}, {"Amount 1", Money("2.22")}});
      practice.Db().Execute("Update MWTRN Set \"Allowed Amount\" = 3.33 Where \"Entry Number\" = " +
                            std::to_string(charge));
    }
  }
  // The part of a claim's row that follows from Remit's default amounts. It ends without a
  // separator, and tests append their further columns with a leading bar. Where a test changes the
  // paid amount, it has to spell out the row itself.
  std::string Base(const Remitted& r) {
    return "Chart Number=" + r.chart + "|Claim Number=" + std::to_string(r.claim) +
           "|Adjudication Date=2/20/2024|Payer Amount Paid=80.25|Patient Responsible=19.75";
  }
  std::string LineBase(const Remitted& r, int64_t charge, const std::string& group) {
    return "Entry Number=" + std::to_string(charge) + "|Chart Number=" + r.chart +
           "|Claim Number=" + std::to_string(r.claim) + "|Group Code=" + group;
  }
  // Matches a charge recorded with Remit's allowed amount of 90.10, which reads back as 90.1.
  const std::string kRecordedCharge = "90.1|CLERK|3/1/2024 10:00:00 AM";
};

TEST_F(RecordAdjudication, aClaimGetsItsAmountsMoaClaimAmountsGroupsAndItsLinesGroupsAndAllowedAmounts) {
  const Remitted r = Remit("1", 2);
  // Five of the six values reach the claim's row. The 9.99 has no place in the expected row and
  // must not turn up in another column.
  Moa({{"ReimbursementRate", 0.85},
       {"HCPCSPayableAmount", Money("12.34")},
       {"RemarkCode1", "MA01"},
       {"RemarkCode2", "N130"},
       {"ESRDPaymentAmount", Money("5.5")},
       {"NonpayableProfessionalComponent", Money("9.99")}});
  // Each qualifier has a column of its own: AU gives the coverage amount, D8 the discount, DY the
  // per day limit, F5 the amount the patient paid, T the tax and T2 the total before tax. ZZ has
  // none, so its 55 is expected nowhere.
  Amt(0, "AU", Money("100"));
  Amt(0, "D8", Money("1.5"));
  Amt(0, "DY", Money("200"));
  Amt(0, "F5", Money("7.25"));
  Amt(0, "T", Money("3"));
  Amt(0, "T2", Money("97"));
  Amt(0, "ZZ", Money("55"));
  Amt(0, "T", Money("4.0001"));  // a later one of the qualifier replaces the earlier
  Amt(1, "T", Money("999"));     // the line's own tax and total are not the claim's
  Amt(2, "T2", Money("888"));
  ClaimCas("CO", "45", Money("10"));
  // Units are rounded to whole numbers with halves going to the even one: 2.5 becomes 2 here and
  // 3.5 becomes 4 in the next call. The adjustment before has no quantity, so the row has no "1
  // Units 1".
  ClaimCas("CO", "253", Money("1.5"), 2.5);
  ClaimCas("PR", "2", Money("5"), 3.5);
  // The first line's adjustments; the second line has none.
  claims_ = r.id2100;
  // Remit has added two lines, so the line number is set back to the first. Lines are numbered
  // from 1 within their claim.
  lines_ = 1;
  Adjustment("CO", "45", Money("8.9"), {{"Quantity", 1.0}});
  Adjustment("PR", "1", Money("-1.25"));
  // The earlier rows go in before the run so that it has something to replace; the expected tables
  // contain none of their amounts.
  OldRows(r);

  Record();

  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(Erc(r.claim),
            (Table{Base(r) +
                   "|Patient Amount Paid=7.25|Discount Amount=1.5|Per Day Limit=200|Tax=4.0001|Pre-Tax Claim Total=97"
                   "|Reimbursement Rate=0.85|HCPCS Payable=12.34|ESRD Paid=5.5|Coverage Amount=100"
                   "|Remark Code 1=MA01|Remark Code 2=N130"
                   "|1 Group Code=CO|1 Reason Code 1=45|1 Reason Code 2=253|1 Amount 1=10|1 Amount 2=1.5|1 Units 2=2"
                   "|2 Group Code=PR|2 Reason Code 1=2|2 Amount 1=5|2 Units 1=4"}));
  // The line's adjustments give one row per group code, unlike the claim's, which share a single
  // row with numbered groups.
  EXPECT_EQ(Ert(r.charges[0]), (Table{LineBase(r, r.charges[0], "CO") + "|Reason Code 1=45|Amount 1=8.9|Units 1=1",
                                      LineBase(r, r.charges[0], "PR") + "|Reason Code 1=1|Amount 1=-1.25"}));
  // A line without adjustments loses its old groups and still gets its allowed amount.
  EXPECT_EQ(Ert(r.charges[1]), Table{});
  EXPECT_EQ(Allowed(r.charges[0]), kRecordedCharge);
  EXPECT_EQ(Allowed(r.charges[1]), kRecordedCharge);
}

TEST_F(RecordAdjudication, onlyPrimaryAdjudicationsOfMatchedPostableClaimsAreRecordedTheOthersKeepTheirRows) {
  struct Case {
    const char* name;
    const char* clp02;
    int clmSeq;
    const char* status;
    const char* reason;
    bool matched;  // the review found the Medisoft claim
    bool recorded;
  };
  // Recording and posting are separate decisions. A claim that will not be posted because it is
  // not completely postable is still recorded, while one that cannot be posted is not. Sequence 2
  // or 3 excludes a claim even though its status code is 1.
  const std::vector<Case> cases = {
      {"processed as primary", "1", 1, posting::kCanBePosted, "", true, true},
      {"processed as primary, forwarded", "19", 1, posting::kCanBePosted, "", true, true},
      {"processed as secondary", "2", 1, posting::kCanBePosted, "", true, false},
      {"reversal", "22", 1, posting::kCanBePosted, "", true, false},
      {"the claim's second payer", "1", 2, posting::kCanBePosted, "", true, false},
      {"the claim's third payer", "1", 3, posting::kCanBePosted, "", true, false},
      {"not completely postable", "1", 1, posting::kWillNotBePosted, posting::kNotCompletelyPosted, true, true},
      {"not postable", "1", 1, posting::kCanNotBePosted, posting::kClaimLevelAdjustments, true, false},
      {"no Medisoft claim", "1", 1, posting::kCanBePosted, "", false, false},
  };
  std::vector<Remitted> remitted;
  std::vector<std::string> before;
  for (const Case& c : cases) {
    fixtures::Columns values{{"ClmSeq", c.clmSeq}, {"Status", c.status}, {"PostingReason", c.reason}};
    // The claim exists in the practice and the chart number stays in the row. Just the claim
    // number is cleared, so the test also shows that the claim is not looked up by its chart.
    if (!c.matched) values["Medisoft_ClaimNumber"] = 0;
    remitted.push_back(Remit(c.clp02, 1, values));
    // The reference is valid until the next push_back, which may move the elements. It is
    // therefore taken afresh in each pass and not kept.
    const Remitted& r = remitted.back();
    ClaimCas("CO", "45", Money("10"));
    claims_ = r.id2100;
    lines_ = 1;
    Adjustment("CO", "45", Money("9.9"));
    OldRows(r);
    // The snapshot is taken after the old rows are in, since these are what a skipped claim has to
    // keep.
    before.push_back(Held(r));
  }

  // One run handles the nine claims together, so a claim that is passed over must not keep the
  // later ones from being recorded.
  Record();

  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Remitted& r = remitted[i];
    if (!cases[i].recorded) {
      // Unchanged means that the old claim row, the old line row and the allowed amount of 3.33
      // are still there, with the charge's user and time untouched.
      EXPECT_EQ(Held(r), before[i]);
      continue;
    }
    EXPECT_EQ(Erc(r.claim), (Table{Base(r) + "|1 Group Code=CO|1 Reason Code 1=45|1 Amount 1=10"}));
    EXPECT_EQ(Ert(r.charges[0]), (Table{LineBase(r, r.charges[0], "CO") + "|Reason Code 1=45|Amount 1=9.9"}));
    EXPECT_EQ(Allowed(r.charges[0]), kRecordedCharge);
  }
}

TEST_F(RecordAdjudication, withTheChartPrefixOnlyClaimsWhosePatientControlBeginsWithItAreRecordedAndCounted) {
  frm835Setup->cbUsePrefix->setChecked(true);
  frm835Setup->edtPrefix->setText("AB");
  // The four control numbers test the comparison at its edges: AB123 begins with the prefix,
  // XAB123 contains it further on, A is shorter than the prefix, and AB is exactly the prefix.
  const Remitted in = Remit("1", 1, {}, "AB123");
  const Remitted out = Remit("1", 1, {}, "XAB123");
  const Remitted shorter = Remit("1", 1, {}, "A");
  const Remitted alsoIn = Remit("1", 1, {}, "AB");
  Record();
  frm835Setup->cbUsePrefix->setChecked(false);

  EXPECT_EQ(Erc(in.claim), (Table{Base(in)}));
  EXPECT_EQ(Erc(alsoIn.claim), (Table{Base(alsoIn)}));
  EXPECT_EQ(Erc(out.claim), Table{});
  EXPECT_EQ(Erc(shorter.claim), Table{});
  // The bar's maximum counts the EOB's four claims, but it moves on for the two recorded ones
  // alone.
  EXPECT_EQ(frmProgress->gCurrent->Progress(), 2);
  EXPECT_EQ(frmProgress->gCurrent->MaxValue(), 4);
}

// A line is recorded only on a charge of its own claim; the charges it does not reach keep their
// rows and allowed amounts.
TEST_F(RecordAdjudication, aLineIsRecordedOnlyOnAChargeOfItsClaim) {
  // The other claim has status 2 and is not recorded on its own account. If its rows change, the
  // cause can only be the line of the recorded claim that names its charge.
  const Remitted other = Remit("2", 1);  // another patient's claim, not recorded itself
  OldRows(other);
  const std::string otherBefore = Held(other);
  const Remitted r = Remit("1", 1);
  // A second claim of the same patient is created and given a charge. This shows that the same
  // chart is not enough: the charge must belong to the remitted claim itself.
  const int64_t sameChartOtherClaim = [&] {
    PatientClaim(r.chart, {acme});
    return NewCharge(Currency::FromUnits(50));
  }();
  claims_ = r.id2100;
  lines_ = 1;
  Adjustment("CO", "45", Money("1"));
  // The four lines name no charge, a missing charge, a charge of another patient and one of the
  // patient's other claim. Their amounts, 77 allowed and 2 adjusted, differ from the recorded
  // line's, so a wrong write can be traced to them.
  for (int64_t charge : {int64_t{0}, int64_t{999999}, other.charges[0], sameChartOtherClaim}) {
    Line(charge, {{"AllowedAmount", Money("77")}});
    Adjustment("CO", "45", Money("2"));
  }
  // This row must exist before the snapshot, which reads element 0 of the charge's rows. It also
  // shows whether the run deletes rows of a charge it should leave alone.
  practice.AddLineAdjustment({{"Entry Number", sameChartOtherClaim}});
  const std::string sameChartBefore = Allowed(sameChartOtherClaim) + Ert(sameChartOtherClaim)[0];

  Record();

  EXPECT_EQ(Ert(r.charges[0]), (Table{LineBase(r, r.charges[0], "CO") + "|Reason Code 1=45|Amount 1=1"}));
  EXPECT_EQ(Allowed(r.charges[0]), kRecordedCharge);
  EXPECT_EQ(Held(other), otherBefore);
  EXPECT_EQ(Allowed(sameChartOtherClaim) + Ert(sameChartOtherClaim)[0], sameChartBefore);
  EXPECT_EQ(Written("MWERT", "\"Entry Number\" = 0 Or \"Entry Number\" = 999999"), Table{});
}

TEST_F(RecordAdjudication, claimLevelAdjustmentsFillSixSlotsPerGroupAndAtMostSixGroups) {
  struct Case {
    const char* name;
    std::vector<const char*> groups;  // the adjustments' group codes, reasons 1, 2, ... in order
    const char* expected;             // the groups recorded
  };
  // A group is continued while the code stays the same and one of its six slots is free. Seven CO
  // therefore fill group 1 and open group 2 with reason 7. In CO, PR, CO the last one does not
  // return to group 1 but opens group 3. With eight changes of code, reasons 7 and 8 find no group
  // left and are dropped.
  const std::vector<Case> cases = {
      {"seven of one code", {"CO", "CO", "CO", "CO", "CO", "CO", "CO"},
       "|1 Group Code=CO|1 Reason Code 1=1|1 Reason Code 2=2|1 Reason Code 3=3|1 Reason Code 4=4|1 Reason Code 5=5"
       "|1 Reason Code 6=6|1 Amount 1=1|1 Amount 2=2|1 Amount 3=3|1 Amount 4=4|1 Amount 5=5|1 Amount 6=6"
       "|2 Group Code=CO|2 Reason Code 1=7|2 Amount 1=7"},
      {"a code met again opens a group", {"CO", "PR", "CO"},
       "|1 Group Code=CO|1 Reason Code 1=1|1 Amount 1=1|2 Group Code=PR|2 Reason Code 1=2|2 Amount 1=2"
       "|3 Group Code=CO|3 Reason Code 1=3|3 Amount 1=3"},
      {"eight groups: the last two dropped", {"CO", "PR", "OA", "PI", "CR", "CO", "PR", "OA"},
       "|1 Group Code=CO|1 Reason Code 1=1|1 Amount 1=1|2 Group Code=PR|2 Reason Code 1=2|2 Amount 1=2"
       "|3 Group Code=OA|3 Reason Code 1=3|3 Amount 1=3|4 Group Code=PI|4 Reason Code 1=4|4 Amount 1=4"
       "|5 Group Code=CR|5 Reason Code 1=5|5 Amount 1=5|6 Group Code=CO|6 Reason Code 1=6|6 Amount 1=6"},
      {"no adjustments", {}, ""},
  };
  std::vector<Remitted> remitted;
  for (const Case& c : cases) {
    // The claim has no service lines, so just its own row matters. Its adjustments must be added
    // before the next Remit, because ClaimCas writes to the last claim.
    remitted.push_back(Remit("1", 0));
    int reason = 0;
    for (const char* group : c.groups) {
      ++reason;
      // Reason and amount are the same number, so an expected row shows directly which adjustment
      // ended up in which slot.
      ClaimCas(group, std::to_string(reason), Currency::FromUnits(reason));
    }
  }
  Record();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(Erc(remitted[i].claim), (Table{Base(remitted[i]) + cases[i].expected}));
  }
}

TEST_F(RecordAdjudication, lineAdjustmentsOfOneCodeShareARowOfSixSlotsAndUnitsRoundHalvesToEven) {
  const Remitted r = Remit("1", 1);
  struct Adj {
    const char* group;
    const char* amount;
    std::optional<double> quantity;
  };
  // Halves go to the even number: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0 and -2.5 gives -2, while
  // 1.49 and 2.51 go to the nearest, 1 and 3. The quantity 1e300 is too large for units, so the
  // column stays NULL and the amount of 5 is still recorded.
  const std::vector<Adj> adjustments = {
      {"CO", "10", 2.5},  {"CO", "-12.34", 3.5}, {"CO", "0.01", 0.5}, {"CO", "1", 1.49},
      {"CO", "2", 2.51},  {"CO", "3", -2.5},     {"CO", "4", std::nullopt},  // the seventh CO opens a row
      {"PR", "5", 1e300}, {"CO", "6", 4.0},
  };
  int reason = 0;
  for (const Adj& a : adjustments) {
    fixtures::Columns values;
    if (a.quantity) values["Quantity"] = *a.quantity;
    Adjustment(a.group, std::to_string(++reason), Money(a.amount), values);
  }
  Record();
  // The last CO opens a fourth row although the second has five free slots, since PR came between
  // them. Unlike on the claim's row, the number of groups is not tied to a fixed set of columns
  // here.
  EXPECT_EQ(Ert(r.charges[0]),
            (Table{LineBase(r, r.charges[0], "CO") +
                       "|Reason Code 1=1|Reason Code 2=2|Reason Code 3=3|Reason Code 4=4|Reason Code 5=5"
                       "|Reason Code 6=6|Amount 1=10|Amount 2=-12.34|Amount 3=0.01|Amount 4=1|Amount 5=2|Amount 6=3"
                       "|Units 1=2|Units 2=4|Units 3=0|Units 4=1|Units 5=3|Units 6=-2",
                   LineBase(r, r.charges[0], "CO") + "|Reason Code 1=7|Amount 1=4",
                   LineBase(r, r.charges[0], "PR") + "|Reason Code 1=8|Amount 1=5",
                   LineBase(r, r.charges[0], "CO") + "|Reason Code 1=9|Amount 1=6|Units 1=4"}));
}

TEST_F(RecordAdjudication, recordingAgainGivesTheSameRowsAndALaterEobReplacesThem) {
  const Remitted r = Remit("1", 1);
  ClaimCas("CO", "45", Money("10"));
  Adjustment("CO", "45", Money("9"));
  Adjustment("PR", "2", Money("1"));
  Record();
  const std::string first = Held(r);
  Record();
  // The charges' stamps are part of the comparison and agree because the clock is fixed.
  EXPECT_EQ(Held(r), first);
  // The count covers the whole table: two groups, CO and PR, after two runs. Rows added instead of
  // replaced would make it four.
  EXPECT_EQ(Rows("Select Count(*) From MWERT"), (Table{"2"}));

  // The later EOB pays more and keeps only the contractual adjustment.
  ChangeWorking("Update ERA2100 Set TotalPaymentAmount = 90.5; Delete From CAS2100; Delete From CAS2110 Where GroupCode = 'PR';"
                "Update ERA2110 Set AllowedAmount = 99.5");
  Record();
  // Base cannot be used, as it holds the old payment of 80.25. The claim's CO group is gone too,
  // because the later EOB has no claim-level adjustment.
  EXPECT_EQ(Erc(r.claim), (Table{"Chart Number=" + r.chart + "|Claim Number=" + std::to_string(r.claim) +
                                 "|Adjudication Date=2/20/2024|Payer Amount Paid=90.5|Patient Responsible=19.75"}));
  // The PR row of the earlier recording is removed although nothing takes its place: a charge's
  // old rows go as a whole, not group by group.
  EXPECT_EQ(Ert(r.charges[0]), (Table{LineBase(r, r.charges[0], "CO") + "|Reason Code 1=45|Amount 1=9"}));
  EXPECT_EQ(Allowed(r.charges[0]), "99.5|CLERK|3/1/2024 10:00:00 AM");
}

// A claim whose line remittance the practice refuses: the run stops there with the error, the
// claims before it are recorded and the failing claim keeps all of its old rows.
TEST_F(RecordAdjudication, anErrorMidClaimLeavesThatClaimWholeKeepsTheClaimsBeforeAndReachesTheCaller) {
  const Remitted first = Remit("1", 1);
  Adjustment("CO", "45", Money("1"));
  const Remitted failing = Remit("1", 2);
  ClaimCas("CO", "45", Money("10"));
  Adjustment("CO", "45", Money("1"));  // of its second line: the first line's charge is written first
  const Remitted after = Remit("1", 1);
  Adjustment("CO", "45", Money("1"));
  // The old rows must be in before the trigger is created, as it would refuse the failing claim's
  // insert here as well.
  for (const Remitted* r : {&first, &failing, &after}) OldRows(*r);
  const std::string failingBefore = Held(failing), afterBefore = Held(after);
  ExecSqlite(practice.DictionaryPath(), "Create Trigger refuse_ert Before Insert On MWERT When New.\"Claim Number\" = " +
                                            std::to_string(failing.claim) +
                                            " Begin Select Raise(Abort, 'line remittance refused'); End");

  try {
    Record();
    ADD_FAILURE() << "the refused insert did not reach the caller";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("line remittance refused"), std::string::npos) << e.what();
  }
  // The claim before the failure keeps its new rows, so claims are saved one at a time and not in
  // a single transaction for the EOB.
  EXPECT_EQ(Erc(first.claim), (Table{Base(first)}));
  EXPECT_EQ(Ert(first.charges[0]), (Table{LineBase(first, first.charges[0], "CO") + "|Reason Code 1=45|Amount 1=1"}));
  EXPECT_EQ(Held(failing), failingBefore);
  // The last claim has nothing wrong with it. It keeps its old rows because the run ends at the
  // error and does not go on to the next claim.
  EXPECT_EQ(Held(after), afterBefore);
  // The grid is enabled and the progress window closed even though an exception ended the run;
  // otherwise the user could not continue after the error.
  EXPECT_TRUE(frm835Autopost->cxGrid1->isEnabled());
  EXPECT_FALSE(frmProgress->isVisible());

  // Once the practice takes it again, recording the EOB completes it.
  ExecSqlite(practice.DictionaryPath(), "Drop Trigger refuse_ert");
  // The second run starts again from the first claim. That does no harm, because recording a claim
  // again replaces its rows with the same ones.
  Record();
  EXPECT_EQ(Erc(failing.claim),
            (Table{Base(failing) + "|1 Group Code=CO|1 Reason Code 1=45|1 Amount 1=10"}));
  EXPECT_EQ(Allowed(failing.charges[0]), kRecordedCharge);
  EXPECT_EQ(Erc(after.claim), (Table{Base(after)}));
}

TEST_F(RecordAdjudication, anEobWithoutCarrierSaysSoAndWritesNothing) {
  const Remitted r = Remit("1", 1);
  Adjustment("CO", "45", Money("1"));
  OldRows(r);
  const std::string before = Held(r);
  // The carrier is cleared in the working header before Record opens the EOB, so the window reads
  // it without one.
  ChangeWorking("Update ERA1000 Set InsuranceCode = ''");
  Record();
  // The whole list is compared, so a second message would fail the test too.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Unable to post EOB, Insurance Company Unknown"}));
  EXPECT_EQ(Held(r), before);
}

// The EOB as the reader and the review leave it: the claim's own amounts are the claim's, a line's
// tax is not, and the units and the negative adjustment come through as the payer sent them.
TEST_F(RecordAdjudication, anEobReadFromItsFileAndReviewedIsRecorded) {
  const int64_t claim = PatientClaim("PC25001", {acme});
  NewCharge(Currency::FromUnits(200), {{"Entry Number", 3101}, {"Procedure Code", "99214"}});
  ReadEob("primary-adjudication.835", HandMade("primary-adjudication.835"), "000001201", 1);
  // Here the review sets the status and finds the claim, where the other tests write both
  // themselves. Record835 is then called directly, without the reopening that Record does.
  Review();
  frm835Autopost->Record835();
  const std::string key = "Chart Number=PC25001|Claim Number=" + std::to_string(claim);
  // The figures balance: 200 charged less 62.5, plus 3.5 for the negative adjustment, less the
  // patient's 30 leaves the 111 paid. A lost sign would break this.
  EXPECT_EQ(Erc(claim), (Table{key +
                               "|Adjudication Date=2/20/2024|Payer Amount Paid=111|Patient Responsible=30|Tax=4"
                               "|Reimbursement Rate=0.85|HCPCS Payable=12.34|Coverage Amount=190"
                               "|Remark Code 1=MA01|Remark Code 2=N130"}));
  // The reader keeps an adjustment without a quantity as 0 units.
  EXPECT_EQ(Ert(3101), (Table{"Entry Number=3101|" + key + "|Group Code=CO|Reason Code 1=45|Amount 1=62.5|Units 1=4",
                              "Entry Number=3101|" + key + "|Group Code=OA|Reason Code 1=94|Amount 1=-3.5|Units 1=0",
                              "Entry Number=3101|" + key + "|Group Code=PR|Reason Code 1=2|Amount 1=30|Units 1=2"}));
  // The allowed amount is the charge of 200 less the CO-45 of 62.5. The negative OA adjustment
  // does not enter into it.
  EXPECT_EQ(Allowed(3101), "137.5|CLERK|3/1/2024 10:00:00 AM");
}

}  // namespace
}  // namespace eobtest

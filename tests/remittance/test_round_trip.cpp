// From the primary payer's 835 to the claims for the second payer: round-trip.835 is read,
// reviewed, posted and recorded into a practice whose two claims wait for BETA1 next, then the
// 837P builder sends the office claim and the 837I builder the inpatient claim to BETA1. What the
// posting run and the recording wrote must make each file add up: every line's paid amount
// (SVD02) and its adjustments (2430 CAS) give its charge, and the claim's charge (CLM02) less
// every adjustment of the claim and its lines (2320 and 2430 CAS) gives what the first payer
// paid (AMT*D). Each file also conforms and matches its expected file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostingFixture.h"
#include "SecondaryBuild.h"
#include "test_eob_reader_fixture.h"

namespace eobtest {
namespace {

using x12check::Form;

// The claims of round-trip.835 by their patient control number (the chart number), the
// receiver that sends them to the second payer and the charges the EOB's lines name.
struct SentClaim {
  const char* chart;
  const char* first;
  const char* last;
  const char* receiver;
  struct Charge {
    int64_t entry;
    const char* procedure;
    const char* revenue;
    int64_t units;  // the amount in whole units
  };
  std::vector<Charge> charges;
};
const SentClaim kOffice{
    "RTPRO001", "Paula", "Quinn", "RCV01", {{4001, "99213", "0510", 100}, {4002, "99214", "0510", 180}}};
const SentClaim kInpatient{
    "RTINS001", "Owen", "Ivers", "UB01", {{4011, "93000", "0730", 300}, {4012, "85025", "0300", 50}}};

class RoundTrip : public PostingTest {
 protected:
  RoundTrip() {
    // The practice's rows a claim build needs besides those of the review, a receiver of
    // professional claims and one of UB-04 claims.
    AddClaimBuildRows(practice, {{"99213", "Office visit, established, low"},
                                 {"99214", "Office visit, established, moderate"},
                                 {"93000", "Electrocardiogram, complete"},
                                 {"85025", "Complete blood count with differential"}});
    practice.AddReceiver({{"Code", kOffice.receiver}});
    practice.AddReceiver({{"Code", kInpatient.receiver}, {"Extra 3", "UB04"}});
    office = SecondaryClaim(kOffice, {{"Place of Service", "11"}});
    inpatient = SecondaryClaim(kInpatient, {{"Place of Service", "21"}});
    // Admitted on the date of service at 08:00 and discharged home at 14:00.
    practice.Insert("MWUBF", {{"Chart Number", kInpatient.chart},
                              {"Case Number", CaseOf(inpatient)},
                              {"Primary_Bill_Type", "111"},
                              {"Secondary_Bill_Type", "111"},
                              {"Admission_Date", kServiceDate},
                              {"Admission_Hour", "08"},
                              {"Discharge_Hour", "14"},
                              {"Admission_Type", "1"},
                              {"Admission_Source", "7"},
                              {"Discharge_Status", "01"}});
  }
  // A claim of a patient of her own, billed to ACME1 and waiting for BETA1 (both policies hers,
  // sent electronically through the claim's receiver), with the claim's charges on the date of
  // service, BETA1 responsible after ACME1. Returns the claim number.
  int64_t SecondaryClaim(const SentClaim& c, const fixtures::Columns& charge) {
    practice.AddPatient({{"Chart Number", c.chart}, {"First Name", c.first}, {"Last Name", c.last}});
    const int64_t caseNumber = practice.AddCase({{"Chart Number", c.chart},
                                                 {"Insurance Carrier #1", acme},
                                                 {"Insurance Carrier #2", beta},
                                                 {"Insured #2", c.chart},
                                                 {"Insured Relationship #2", "Self"},
                                                 {"Insured Relationship Code #2", "18"},
                                                 {"Policy Number #2", "BH-" + std::string(c.chart)},
                                                 {"Accept Assignment #2", true}});
    const int64_t claim = practice.AddClaim({{"Case Number", caseNumber},
                                             {"Insurance Carrier 1", acme},
                                             {"Insurance Carrier 2", beta},
                                             {"EMC Receiver 1", c.receiver},
                                             {"EMC Receiver 2", c.receiver},
                                             {"Claim Status 1", "2"},
                                             {"Claim Status 2", "1"},
                                             {"Secondary Billing Method", "E"},
                                             {"Primary Submission Count", 1}});
    for (const SentClaim::Charge& line : c.charges) {
      fixtures::Columns values = charge;
      values["Entry Number"] = line.entry;
      values["Procedure Code"] = line.procedure;
      values["Revenue Code"] = line.revenue;
      values["Date To"] = kServiceDate;
      values["Insurance 2 Responsible"] = true;
      NewCharge(Currency::FromUnits(line.units), values);
    }
    return claim;
  }

  // The EOB read, its adjustments mapped as the clerk mapped them (CO-45 written off, PR-1 the
  // deductible), the payments of a claim with claim-level adjustments applied, then posted and
  // recorded. The run applies the inpatient lines' payments (280.00) and posts nothing for the
  // claim's PR-1, so the check's deposit (352.00) is left 100.00 over-applied; the secondary
  // files still add up, their AMT*D being the claim payment the recording kept (180.00).
  void PostAndRecord() {
    ReadEob("round-trip.835", HandMade("round-trip.835"), "000001301", 1);
    ChangeWorking(
        "Update ADJCODES Set InsuranceCode = 'ACME1';"
        "Update ADJCODES Set Apply = True, AdjustmentCode = 'INSWO' "
        "Where GroupCode = 'CO' And ReasonCode = '45';"
        "Update ADJCODES Set Apply = True, AdjustmentCode = 'DEDUCT' "
        "Where GroupCode = 'PR' And ReasonCode = '1'");
    frm835Setup->cbApplyPaymentWithLevelAdjs->setChecked(true);
    ReviewAndPost();
    ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
    frm835Autopost->OpenEob();
    frm835Autopost->Record835();
  }

  // The secondary claim file of the form for BETA1; "" (and a failure) when the build keeps none.
  std::string BuildSecondary(Form form) {
    std::string errors;
    const std::string text = builders.Build(form, &errors);
    if (text.empty()) ADD_FAILURE() << "the build kept no file:\n" << errors;
    return text;
  }

  int64_t office = 0, inpatient = 0;
  SecondaryBuilders builders;
};

struct SecondaryFile {
  const char* name;
  Form form;
  const char* expected;
};
const SecondaryFile kFiles[] = {
    {"837P of the office claim", Form::P, "round-trip-secondary.837"},
    {"837I of the inpatient claim", Form::I, "round-trip-secondary-institutional.837"},
};

TEST_F(RoundTrip, theSecondaryClaimsOfAPostedAndRecordedEobBalanceConformAndMatchTheirExpectedFiles) {
  PostAndRecord();
  // Posting leaves both claims done with ACME1, so that they wait for BETA1 alone.
  EXPECT_EQ(ClaimState(office).substr(0, 4), "6|1|");
  EXPECT_EQ(ClaimState(inpatient).substr(0, 4), "6|1|");
  builders.Start();
  for (const SecondaryFile& f : kFiles) {
    SCOPED_TRACE(f.name);
    const std::string text = BuildSecondary(f.form);
    EXPECT_EQ(Unbalanced(text), std::vector<std::string>{});
    EXPECT_EQ(x12check::Check837(text, f.form), std::vector<std::string>{});
    EXPECT_TRUE(x12check::MatchesExpected837(f.expected, text));
  }
}

// The balance check itself: the 837I with a line adjustment, the claim adjustment or the paid
// amount changed by a cent, or a line's SVD left out, no longer adds up, and the check says where.
TEST_F(RoundTrip, aChangedFileIsFoundOutOfBalanceWhereItChanged) {
  PostAndRecord();
  builders.Start();
  const std::string text = BuildSecondary(Form::I);
  ASSERT_EQ(Unbalanced(text), std::vector<std::string>{});
  const std::string claim = "claim RTINS001-" + std::to_string(inpatient);  // CLM01: chart and claim number
  struct Change {
    const char* name;
    const char* from;
    const char* to;
    std::vector<std::string> faults;
  };
  const std::vector<Change> changes = {
      {"a line's adjustment",
       "CAS*CO*45*60~",
       "CAS*CO*45*60.01~",
       {claim + ", line at segment 44: paid 240 + adjusted 60.01 <> charge 300",
        claim + ": charge 350 - adjusted 170.01 <> paid 180"}},
      {"the claim's adjustment",
       "CAS*PR*1*100~",
       "CAS*PR*1*99.99~",
       {claim + ": charge 350 - adjusted 169.99 <> paid 180"}},
      {"a line's adjudication left out",
       "SVD*11111*40*HC:85025*0300*1~",
       "",
       {"segment 53 CAS*CO*45*10: CAS outside 2320 and 2430", claim + ", line at segment 50: no SVD",
        claim + ": charge 350 - adjusted 160 <> paid 180"}},
      {"what the first payer paid",
       "AMT*D*180~",
       "AMT*D*180.01~",
       {claim + ": charge 350 - adjusted 170 <> paid 180.01"}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    const std::string changed = text.substr(0, at) + c.to + text.substr(at + std::string(c.from).size());
    EXPECT_EQ(Unbalanced(changed), c.faults);
  }
}

}  // namespace
}  // namespace eobtest

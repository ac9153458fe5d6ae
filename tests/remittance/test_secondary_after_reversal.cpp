// A charge that the first payer paid in one 835 and reversed in a later one, then billed to the
// second payer: both 835s are read, reviewed, posted and recorded through the auto-post window,
// and the 837P for the second payer carries what the first payer paid in the end (its payments
// less the takebacks of its payments, not the takebacks of its write-offs) with the adjustment
// groups of its last adjudication, so that every line adds up to its charge and the file is
// written and conforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PostingFixture.h"
#include "SecondaryBuild.h"

namespace eobtest {
namespace {

using x12check::Form;

const char* const kChart = "RVPRO001";
constexpr int64_t kCharge = 4101;

// An 835 of ACME1 to the clinic: interchange isa13, BPR01 and BPR02 as given, paid on
// `date` (CCYYMMDD), with the claims given (each its segments from CLP on).
std::string Remittance(const std::string& isa13, const std::string& bpr, const std::string& date,
                       const std::vector<std::vector<std::string>>& claims) {
  std::vector<std::string> set = {
      "ST*835*0001",
      "BPR*" + bpr + "*C*ACH*CCP*01*111000025*DA*0012345678*1512345678**01*121000248*DA*9876543210*" + date,
      "TRN*1*EFT" + isa13.substr(5) + "*1512345678",
      "N1*PR*ACME INSURANCE*XV*62308",
      "N1*PE*GOOD CLINIC PA*XX*1234567893",
      "LX*1"};
  for (const auto& claim : claims) set.insert(set.end(), claim.begin(), claim.end());
  set.push_back("SE*" + std::to_string(set.size() + 1) + "*0001");
  std::string text = "ISA*00*          *00*          *ZZ*ACMEINS        *ZZ*GOODCLINIC     *" +
                     date.substr(2) + "*1100*^*00501*" + isa13 + "*0*P*:~\nGS*HP*ACMEINS*GOODCLINIC*" + date +
                     "*1100*" + isa13.substr(5) + "*X*005010X221A1~\n";
  for (const std::string& s : set) text += s + "~\n";
  return text + "GE*1*" + isa13.substr(5) + "~\nIEA*1*" + isa13 + "~\n";
}

// The patient's claim for the charge of 95.00 as the payer reports it: CLP02 `status`, paid
// `paid`, the patient owing 15.20 (PR-2) and the rest written off (CO-45). A reversal (22)
// repeats an earlier claim's amounts negated.
std::vector<std::string> ClaimOf(const std::string& status, const std::string& paid,
                                 const std::string& writtenOff) {
  const std::string sign = status == "22" ? "-" : "";
  return {"CLP*" + std::string(kChart) + "*" + status + "*" + sign + "95.00*" + sign + paid + "*" + sign +
              "15.20*12*20240219" + status + "*11*1",
          "NM1*QC*1*REYES*RITA****MI*XJH100000021",
          "SVC*HC:99213*" + sign + "95.00*" + sign + paid + "**" + sign + "1",
          "DTM*472*20240115",
          "CAS*CO*45*" + sign + writtenOff,
          "CAS*PR*2*" + sign + "15.20",
          "REF*6R*" + std::to_string(kCharge)};
}

// The first 835: 60.80 paid, 19.00 written off.
const std::vector<std::string> kPaid = ClaimOf("1", "60.80", "19.00");

class SecondaryAfterReversal : public PostingTest {
 protected:
  SecondaryAfterReversal() {
    // The carrier posts reversals; CO-45 is written off with INSWO, and taken back.
    Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}, {"ApplyReversals", true}});
    AddClaimBuildRows(practice, {{"99213", "Office visit, established, low"}});
    practice.AddReceiver({{"Code", "RCV01"}});
    // Rita Reyes's office visit, billed to ACME1 and waiting for BETA1, her own policy with both.
    practice.AddPatient({{"Chart Number", kChart}, {"First Name", "Rita"}, {"Last Name", "Reyes"}});
    claim = PatientClaim(kChart, {acme, beta},
                         {{"Insured #2", kChart},
                          {"Insured Relationship #2", "Self"},
                          {"Insured Relationship Code #2", "18"},
                          {"Policy Number #2", "BH-RVPRO001"},
                          {"Accept Assignment #2", true}});
    practice.Db().Execute(
        "Update MWCLA Set \"EMC Receiver 1\" = 'RCV01', \"EMC Receiver 2\" = 'RCV01', \"Claim Status 1\" = "
        "'2', "
        "\"Claim Status 2\" = '1', \"Secondary Billing Method\" = 'E', \"Primary Submission Count\" = 1 "
        "Where \"Claim Number\" = " +
        std::to_string(claim));
    NewCharge(Currency::FromCents(9500), {{"Entry Number", kCharge},
                                          {"Date To", kServiceDate},
                                          {"Place of Service", "11"},
                                          {"Insurance 2 Responsible", true}});
  }

  // The 835 read as EOB id, CO-45 mapped as the clerk maps it, reviewed, posted and recorded.
  void PostAndRecord(const std::string& name, const std::string& text, const std::string& isa13, int64_t id) {
    ReadEob(name, text, isa13, id);
    ChangeWorking(
        "Update ADJCODES Set InsuranceCode = 'ACME1';"
        "Update ADJCODES Set Apply = True, ApplyReversal = True, AdjustmentCode = 'INSWO' "
        "Where GroupCode = 'CO' And ReasonCode = '45'");
    ReviewAndPost();
    ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
    frm835Autopost->OpenEob();
    frm835Autopost->Record835();
  }

  // The first 835, then the second one with the claims given.
  void PostBoth(const std::string& bpr, const std::vector<std::vector<std::string>>& later) {
    PostAndRecord("paid.835", Remittance("000001401", "I*60.80", "20240220", {kPaid}), "000001401", 1);
    PostAndRecord("reversed.835", Remittance("000001402", bpr, "20240305", later), "000001402", 2);
  }

  // The first payer's ledger rows on the charge: type, amount, description.
  Table PrimaryRows() {
    return Rows(
        "Select pay.\"Transaction Type\", pay.Amount, pay.Description From MWPAX pax, MWTRN pay "
        "Where pax.\"Charge Reference\" = " +
        std::to_string(kCharge) +
        " And pay.\"Entry Number\" = pax.\"Payment Reference\" And pax.\"Who Paid\" = '1' "
        "Order By pay.\"Entry Number\"");
  }
  // What is open on the charge after what its payments and adjustments applied (both stored
  // negative, a takeback positive).
  std::string ChargeBalance() {
    db::Query q(&practice.Db());
    q.SQL.SetText(
        "Select Amount, \"Insurance 1 Amount Paid\", \"Adjustment Amount\" From MWTRN Where \"Entry Number\" "
        "= " +
        std::to_string(kCharge));
    q.Open();
    Currency open;
    for (int i = 0; i < q.FieldCount(); ++i) open += q.Fields(i).AsCurrency();
    return open.ToString();
  }
  // The adjustment groups recorded for the charge: group, reason, amount.
  Table Recorded() {
    return Rows(
        "Select \"Group Code\", \"Reason Code 1\", \"Amount 1\" From MWERT Where \"Entry Number\" = " +
        std::to_string(kCharge) + " Order By \"Unique ID\"");
  }

  // The 2430 segments of the file (SVD, CAS and DTP*573 after it).
  static std::vector<std::string> LineAdjudication(const std::string& text) {
    std::vector<std::string> out;
    bool in = false;
    for (const x12check::Segment& s : x12check::Parse(text).segments) {
      if (s.Id() == "SVD") in = true;
      if (in && (s.Id() == "SVD" || s.Id() == "CAS" || s.Id() == "DTP")) out.push_back(s.text);
    }
    return out;
  }

  int64_t claim = 0;
  SecondaryBuilders builders;
};

const Table kFirstPosting = {"I|-60.8|1/15/2024 Ins Payment", "T|-19|1/15/2024 Ins Adj CO-45"};
const Table kTakenBack = {"V|60.8|1/15/2024 Take Back", "V|19|Insurance Takeback Adjustment"};

Table Concat(std::initializer_list<Table> parts) {
  Table all;
  for (const Table& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The payer reverses its claim and pays it again in a later 835, the same or more; the second
// payer's file reports the last payment with the last adjustment groups.
struct Corrected {
  const char* name;
  const char* bpr;           // BPR01 and BPR02 of the later 835
  const char* paid;          // what the correction pays
  const char* writtenOff;    // and writes off
  const char* paidText;      // the correction's payment as the ledger keeps it
  const char* writeOffText;  // its write-off likewise
  const char* balance;       // what the charge has open at the end
  const char* recorded;      // the write-off the recording keeps
  std::vector<std::string> adjudication;
};

class SecondaryAfterCorrection : public SecondaryAfterReversal,
                                 public ::testing::WithParamInterface<Corrected> {};

TEST_P(SecondaryAfterCorrection, theSecondaryClaimReportsWhatTheFirstPayerPaidInTheEnd) {
  const Corrected& c = GetParam();
  PostBoth(c.bpr, {ClaimOf("22", "60.80", "19.00"), ClaimOf("1", c.paid, c.writtenOff)});
  EXPECT_EQ(PrimaryRows(), Concat({kFirstPosting,
                                   kTakenBack,
                                   {std::string("I|") + c.paidText + "|1/15/2024 Ins Payment",
                                    std::string("T|") + c.writeOffText + "|1/15/2024 Ins Adj CO-45"}}));
  EXPECT_EQ(ChargeBalance(), c.balance);
  // The second recording replaced the first one's groups of the charge.
  EXPECT_EQ(Recorded(), (Table{std::string("CO|45|") + c.recorded, "PR|2|15.2"}));

  builders.Start();
  std::string errors;
  const std::string text = builders.Build(Form::P, &errors);
  ASSERT_FALSE(text.empty()) << errors;
  EXPECT_EQ(errors, "");
  EXPECT_EQ(LineAdjudication(text), c.adjudication);
  EXPECT_EQ(Unbalanced(text), std::vector<std::string>{});
  EXPECT_EQ(x12check::Check837(text, Form::P), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Reversals, SecondaryAfterCorrection,
                         ::testing::Values(Corrected{"paidAgain",
                                                     "H*0",
                                                     "60.80",
                                                     "19.00",
                                                     "-60.8",
                                                     "-19",
                                                     "15.2",
                                                     "19",
                                                     {"SVD*11111*60.8*HC:99213**1", "CAS*CO*45*19",
                                                      "CAS*PR*2*15.2", "DTP*573*D8*20240305"}},
                                           Corrected{"paidMore",
                                                     "I*9.20",
                                                     "70.00",
                                                     "9.80",
                                                     "-70",
                                                     "-9.8",
                                                     "15.2",
                                                     "9.8",
                                                     {"SVD*11111*70*HC:99213**1", "CAS*CO*45*9.8",
                                                      "CAS*PR*2*15.2", "DTP*573*D8*20240305"}}),
                         [](const auto& info) { return info.param.name; });

// Reversed and not paid again: the first payer's adjudication recorded no longer stands, the
// line cannot add up, and the build says so and keeps no file.
TEST_F(SecondaryAfterReversal, aReversalNotPaidAgainIsReportedOutOfBalance) {
  PostBoth("H*0", {ClaimOf("22", "60.80", "19.00")});
  EXPECT_EQ(PrimaryRows(), Concat({kFirstPosting, kTakenBack}));
  EXPECT_EQ(ChargeBalance(), "95");
  builders.Start();
  std::string errors;
  EXPECT_EQ(builders.Build(Form::P, &errors), "");
  EXPECT_NE(
      errors.find("CAS Adjustment Amounts are out of balance with the charge amount. Review the Primary pay "
                  "information adjustment amounts to correct this issue. Chart Number: " +
                  std::string(kChart) + " Claim Number:" + std::to_string(claim)),
      std::string::npos)
      << errors;
}

}  // namespace
}  // namespace eobtest

// Complete 837P files that carry another payer: a secondary claim with the primary payer's
// recorded adjudication (2320 with AMT and MOA, 2330A, 2330B, and 2430 on every line) and a
// primary claim that crosses over to the patient's second carrier; each compared segment by
// segment with the expected file of its case and checked against 005010X222A1. A line whose
// adjudication does not add up to its charge fails the build and keeps no file.
#include "claims/test_complete_837p_fixture.h"
#include "fixtures/Engines.h"
#include "platform/os/Files.h"

namespace complete837p {
namespace {

using x12check::Conforms837P;
using x12check::MatchesExpected837;

class Complete837PSecondary : public Complete837PTest {
 protected:
  Complete837PSecondary() {
    SecondCarrier();
    Halvorsen();
  }

  // Maren Halvorsen's claim of two lines, 99214 ($180, diagnoses 1 and 2) and 93000 ($60),
  // billed first to BCB and now waiting to be sent to BBM. BCB paid $110 on the first line with
  // two adjustment groups, contractual CO 45 $50 and 253 $2.40, and patient responsibility
  // PR 1 $20 with a reversal 2 of -$2.40, and $48 on the second with CO 45 of secondAdjustment
  // ($12 balances). Its remittance: adjudicated 31 January 2024, remark code N130, paid amount
  // not recorded (the payments give it). Returns the claim number.
  int64_t SecondaryClaim(int64_t secondAdjustment = 12) {
    const int64_t caseNumber = SecondaryCase();
    const int64_t claim =
        Claim("HALMA000", caseNumber, With(SecondaryClaimColumns(), {{"Diagnosis Code 2", "E11.9"}}));
    const Columns secondPayer{{"Insurance 2 Responsible", true}};
    const int64_t visit = Charge("HALMA000", caseNumber, claim,
                                 With(secondPayer, {{"Procedure Code", "99214"},
                                                    {"Amount", db::Currency::FromUnits(180)},
                                                    {"Diagnosis 2", true},
                                                    {"Insurance 1 Paid", true}}));
    practice.AddPayment(visit, db::Currency::FromUnits(110));
    Adjustment(visit, "CO", {{"45", 5000}, {"253", 240}});
    Adjustment(visit, "PR", {{"1", 2000, 1}, {"2", -240}});
    const int64_t ecg = Charge("HALMA000", caseNumber, claim,
                               With(secondPayer, {{"Procedure Code", "93000"},
                                                  {"Amount", db::Currency::FromUnits(60)},
                                                  {"Insurance 1 Paid", true}}));
    practice.AddPayment(ecg, db::Currency::FromUnits(48));
    Adjustment(ecg, "CO", {{"45", secondAdjustment * 100}});
    practice.AddClaimRemittance({{"Claim Number", claim}, {"Remark Code 1", "N130"}});
    return claim;
  }
};

// The same files with the practice's tables on the database server, where each claim's rows (its
// other carrier and subscriber, the first payer's payments and adjustments) are read ahead of it.
class Complete837PSecondaryOnBothEngines : public Complete837PSecondary,
                                           public testing::WithParamInterface<fixtures::Engine> {
 protected:
  ~Complete837PSecondaryOnBothEngines() override { fixtures::UseEngine(fixtures::Engine::Files); }
  std::string BuildOnTheEngine(const std::string& seq) {
    if (GetParam() == fixtures::Engine::Server) MovePracticeToTheServer();
    return BuildFile(false, seq);
  }
};
ON_BOTH_ENGINES(Complete837PSecondaryOnBothEngines);

TEST_P(Complete837PSecondaryOnBothEngines, aSecondaryClaimCarriesThePrimaryPayersAdjudication) {
  SecondaryClaim();
  const std::string file = BuildOnTheEngine("S");
  EXPECT_EQ(path, gWorkDir + kFileName);
  EXPECT_TRUE(MatchesExpected837("secondary-claim.837", file));
  EXPECT_TRUE(Conforms837P(file));
}

// The patient's husband holds the second policy, which the case marks for crossover: the
// primary claim to BCB names BBM as the other payer (SBR and OI, no adjudication) and him as
// its subscriber.
TEST_P(Complete837PSecondaryOnBothEngines, aCrossoverClaimNamesTheSecondPayerWithoutAdjudication) {
  Patient({{"Chart Number", "HALER000"},
           {"Last Name", "Halvorsen"},
           {"First Name", "Erik"},
           {"Middle Name", "Johan"},
           {"Middle Initial", "J"},
           {"Sex", "Male"},
           {"Street 1", "88 Brushy Creek Rd"},
           {"City", "Cedar Park"},
           {"Zip Code", "78613-2210"},
           {"Date of Birth", db::Date(1976, 1, 9)}});
  const int64_t caseNumber = Case("HALMA000", {{"Insurance Carrier #2", "BBM"},
                                               {"Insured #2", "HALER000"},
                                               {"Insured Relationship #2", "Spouse"},
                                               {"Insured Relationship Code #2", "01"},
                                               {"Policy Number #2", "BBM5520913"},
                                               {"Group Number #2", "BBG-210"},
                                               {"Policy #2 Crossover Claim", true}});
  const int64_t claim = Claim("HALMA000", caseNumber, {{"Insurance Carrier 2", "BBM"}});
  Charge("HALMA000", caseNumber, claim, {{"Insurance 2 Responsible", true}});
  const std::string file = BuildOnTheEngine("P");
  EXPECT_TRUE(MatchesExpected837("crossover-claim.837", file));
  EXPECT_TRUE(Conforms837P(file));
}

// The second line's contractual adjustment is recorded as $10 where $12 is needed: the build
// names the claim in its error and keeps no file.
TEST_F(Complete837PSecondary, aLineThatDoesNotBalanceFailsTheBuildWithoutAFile) {
  const int64_t claim = SecondaryClaim(10);
  StartWorkstation();
  path = frm837p->BuildAnsiFile({}, gPartner, "S", false, false);
  EXPECT_EQ(path, "");
  EXPECT_NE(
      frm837p->errString.find("CAS Adjustment Amounts are out of balance with the charge amount. Review the "
                              "Primary pay information adjustment amounts to correct this issue. Chart "
                              "Number: HALMA000 Claim Number:" +
                              std::to_string(claim) + "\n"),
      std::string::npos)
      << frm837p->errString;
  EXPECT_FALSE(os::FileExists(gWorkDir + kFileName));
}

}  // namespace
}  // namespace complete837p

// Complete 837I files of the practice billing as an institution (its receiver takes UB-04
// claims; the practice's rule names it as billing provider, NPI 1663204588): an inpatient and an
// outpatient bill, a claim sent as one bundle line, a skilled nursing bill with a HIPPS rate and
// a secondary claim with the primary payer's adjudication, each compared segment by segment
// with the expected file of its case and checked against 005010X223A2.
#include "claims/test_complete_837p_fixture.h"
#include "fixtures/Engines.h"

namespace complete837p {
namespace {

using x12check::Conforms837I;
using x12check::MatchesExpected837;

class Complete837I : public Complete837PTest {
 protected:
  Complete837I() {
    practice.Db().Execute("Update MWECR Set [Extra 3] = 'UB04' Where Code = 'CH1'");
    Rule({{"ID Type", 1},
          {"Code", ""},
          {"NPI", kGroupNpi},
          {"Taxonomy Code", "282N00000X"},
          {"Tax ID", "742345678"}});
    Halvorsen();
    StartWorkstation();
  }

  void Inpatient() { frm837->rgClaimType->SetItemIndex(1); }

  // The case's UB-04 row.
  void UB(int64_t caseNumber, const Columns& values) {
    practice.Insert("MWUBF", With({{"Chart Number", "HALMA000"}, {"Case Number", caseNumber}}, values));
  }

  // A claim of Maren Halvorsen's case waiting for BCB, with diagnoses I10, E11.9 and E78.5.
  int64_t InstClaim(int64_t caseNumber, const Columns& values = {}) {
    return Claim("HALMA000", caseNumber,
                 With({{"Diagnosis Code 2", "E11.9"}, {"Diagnosis Code 3", "E78.5"}}, values));
  }
  // A charge of the claim on its revenue code.
  int64_t Line(int64_t caseNumber, int64_t claim, const char* revenue, const char* procedure, int64_t cents,
               const Columns& values = {}) {
    return Charge("HALMA000", caseNumber, claim,
                  With({{"Procedure Code", procedure},
                        {"Revenue Code", revenue},
                        {"Amount", db::Currency::FromCents(cents)}},
                       values));
  }

  std::string BuildInstFile(const std::string& seq = "P") { return BuildFile(false, seq, frm837i); }
};

// Three days in hospital for chest pain: admitted 14 March 2024 at 08:00 from the emergency
// room, discharged home on the 16th at 14:00; the bill carries the admitting diagnosis,
// present-on-admission indicators, the principal procedure and another, an occurrence span, two
// occurrences, two values and a condition. Inpatient lines have no service dates.
TEST_F(Complete837I, anInpatientBillCarriesItsUB04Codes) {
  Inpatient();
  const int64_t caseNumber = Case("HALMA000", {});
  UB(caseNumber, {{"Primary_Bill_Type", "111"},
                  {"Admission_Date", db::Date(2024, 3, 14)},
                  {"Admission_Hour", "08"},
                  {"Discharge_Hour", "14"},
                  {"Admission_Type", "1"},
                  {"Admission_Source", "7"},
                  {"Discharge_Status", "01"},
                  {"Admitting_dx", "R07.9"},
                  {"Other_Procedure_Box74A", "4A02X4Z"},
                  {"Other_Procedure_Box74a_DATE", db::Date(2024, 3, 14)},
                  {"Occurrence_Code35a", "70"},
                  {"Occurrence_Code35a_FromDate", db::Date(2024, 2, 20)},
                  {"Occurrence_Code35a_ToDate", db::Date(2024, 2, 23)},
                  {"Occurrence_Code31A", "11"},
                  {"Occurrence_Code31a_Date", db::Date(2024, 3, 13)},
                  {"Occurrence_Code32a", "42"},
                  {"Occurrence_Code32a_Date", db::Date(2024, 3, 16)},
                  {"Value_Code39a", "80"},
                  {"Value_Code39a_Amount", db::Currency::FromUnits(2)},
                  {"Value_Code40a", "A1"},
                  {"Value_Code40a_Amount", db::Currency::FromUnits(250)},
                  {"Condition_Code18", "39"}});
  practice.Insert("MWCCD", {{"Case Number", caseNumber},
                            {"UBPrincipalProcedure", "02HV33Z"},
                            {"UBPrincipalProcedureDate", db::Date(2024, 3, 15)}});
  const int64_t claim = InstClaim(caseNumber, {{"Frequency_Type", "1"},
                                               {"Diagnosis_Code1_POA", "Y"},
                                               {"Diagnosis_Code2_POA", "Y"},
                                               {"Diagnosis_Code3_POA", "N"}});
  const Columns inpatient{
      {"Place of Service", "21"}, {"Date From", db::Date(2024, 3, 14)}, {"Date To", db::Date(2024, 3, 16)}};
  Line(caseNumber, claim, "0730", "93000", 6000, inpatient);
  Line(caseNumber, claim, "0300", "85025", 4250, inpatient);
  Line(caseNumber, claim, "0636", "J3301", 4800, With(inpatient, {{"Units", 4.0}}));
  const std::string file = BuildInstFile();
  EXPECT_TRUE(MatchesExpected837("inpatient-bill.837", file));
  EXPECT_TRUE(Conforms837I(file));
}

// A clinic visit with lab work: each line dates its service (a range, also for one day), the
// bill names the patient's reason for the visit.
TEST_F(Complete837I, anOutpatientBillDatesEachLine) {
  const int64_t caseNumber = Case("HALMA000", {});
  UB(caseNumber, {{"Primary_Bill_Type", "131"},
                  {"Admission_Type", "3"},
                  {"Admission_Source", "1"},
                  {"Discharge_Status", "01"},
                  {"Patient_Reason_dx70a", "R07.9"}});
  const int64_t claim = InstClaim(caseNumber);
  Line(caseNumber, claim, "0510", "99214", 18000, {{"Modifier 1", "25"}});
  Line(caseNumber, claim, "0300", "36415", 2000, {{"Units", 2.0}});
  Line(caseNumber, claim, "0300", "85025", 4250, {{"Date To", db::Date(2024, 3, 19)}});
  const std::string file = BuildInstFile();
  EXPECT_TRUE(MatchesExpected837("outpatient-bill.837", file));
  EXPECT_TRUE(Conforms837I(file));
}

// BCB as a Medicare Part A payer with the default bundle code G0463 in the Claim Options: the
// claim goes out as one line of that code, one unit and the claim's whole charge, on the first
// line's revenue code; the bundle code's own line is not sent apart.
TEST_F(Complete837I, aMedicarePartAClaimIsSentAsOneBundleLine) {
  practice.Db().Execute("Update MWINS Set Type = 'Medicare Part A' Where Code = 'BCB'");
  practice.Insert("MWPRO", {{"Code 1", "G0463"},
                            {"Code 2", "G0463"},
                            {"Code 3", "G0463"},
                            {"Description", "Hospital outpatient clinic visit"},
                            {"Type", "A"}});
  frm837->EDTCAREHCPC->setText("G0463");
  const int64_t caseNumber = Case("HALMA000", {});
  UB(caseNumber, {{"Primary_Bill_Type", "131"},
                  {"Admission_Type", "3"},
                  {"Admission_Source", "1"},
                  {"Discharge_Status", "01"}});
  const int64_t claim = InstClaim(caseNumber);
  Line(caseNumber, claim, "0510", "99214", 18000);
  Line(caseNumber, claim, "0510", "G0463", 9500);
  Line(caseNumber, claim, "0300", "85025", 4250);
  const std::string file = BuildInstFile();
  EXPECT_TRUE(MatchesExpected837("bundle-line.837", file));
  EXPECT_TRUE(Conforms837I(file));
}

// A skilled nursing stay (type of bill 211): the line of the rate code RUA with its assessment
// indicator 10 goes out as the HIPPS rate RUA10 without a modifier.
TEST_F(Complete837I, aSkilledNursingLineCarriesItsHippsRate) {
  Inpatient();
  practice.Insert("MWPRO", {{"Code 1", "RUA"},
                            {"Code 2", "RUA"},
                            {"Code 3", "RUA"},
                            {"Description", "Rehabilitation ultra high"},
                            {"Type", "A"}});
  const int64_t caseNumber = Case("HALMA000", {});
  UB(caseNumber, {{"Primary_Bill_Type", "211"},
                  {"Admission_Date", db::Date(2024, 3, 4)},
                  {"Admission_Type", "3"},
                  {"Admission_Source", "1"},
                  {"Discharge_Status", "30"}});
  const int64_t claim = InstClaim(caseNumber, {{"Frequency_Type", "2"}});
  Line(caseNumber, claim, "0022", "RUA", 0,
       {{"Code_ID_Qualifier", "ZZ"},
        {"Modifier 1", "10"},
        {"Units", 14.0},
        {"Date From", db::Date(2024, 3, 4)},
        {"Date To", db::Date(2024, 3, 17)},
        {"Place of Service", "31"}});
  Line(caseNumber, claim, "0191", "99214", 640000,
       {{"Units", 14.0},
        {"Date From", db::Date(2024, 3, 4)},
        {"Date To", db::Date(2024, 3, 17)},
        {"Place of Service", "31"}});
  const std::string file = BuildInstFile();
  EXPECT_TRUE(MatchesExpected837("hipps-rate.837", file));
  EXPECT_TRUE(Conforms837I(file));
}

// The outpatient bill sent to the second carrier BBM (payer ID 31115) after BCB paid: 2320 with
// what BCB paid and its remark, the patient as other subscriber (2330A), BCB as other payer
// (2330B), and each line's adjudication (2430) with the revenue code in SVD04. The same file with
// the practice's tables on the database server, where the claim's rows are read ahead of it.
class Complete837IOnBothEngines : public Complete837I, public testing::WithParamInterface<fixtures::Engine> {
 protected:
  ~Complete837IOnBothEngines() override { fixtures::UseEngine(fixtures::Engine::Files); }

  // The outpatient bill's case, with its UB-04 row, and its claim waiting for the second carrier.
  std::pair<int64_t, int64_t> SecondaryOutpatientClaim() {
    SecondCarrier();
    const int64_t caseNumber = SecondaryCase();
    UB(caseNumber, {{"Primary_Bill_Type", "131"},
                    {"Secondary_Bill_Type", "131"},
                    {"Admission_Type", "3"},
                    {"Admission_Source", "1"},
                    {"Discharge_Status", "01"}});
    return {caseNumber, InstClaim(caseNumber, SecondaryClaimColumns())};
  }
};
ON_BOTH_ENGINES(Complete837IOnBothEngines);

TEST_P(Complete837IOnBothEngines, aSecondaryBillCarriesThePrimaryPayersAdjudication) {
  const auto [caseNumber, claim] = SecondaryOutpatientClaim();
  const Columns secondPayer{{"Insurance 2 Responsible", true}, {"Insurance 1 Paid", true}};
  const int64_t visit = Line(caseNumber, claim, "0510", "99214", 18000, secondPayer);
  practice.AddPayment(visit, db::Currency::FromUnits(120));
  Adjustment(visit, "CO", {{"45", 3500}});
  Adjustment(visit, "PR", {{"2", 2500}});
  const int64_t lab = Line(caseNumber, claim, "0300", "85025", 4250, secondPayer);
  practice.AddPayment(lab, db::Currency::FromCents(3400));
  Adjustment(lab, "CO", {{"45", 850}});
  practice.AddClaimRemittance({{"Claim Number", claim},
                               {"Payer Amount Paid", db::Currency::FromUnits(154)},
                               {"Remark Code 1", "MA01"}});
  if (GetParam() == fixtures::Engine::Server) MovePracticeToTheServer();
  const std::string file = BuildInstFile("S");
  EXPECT_TRUE(MatchesExpected837("secondary-institutional.837", file));
  EXPECT_TRUE(Conforms837I(file));
}

// The server restarted between two builds (every session of the workstation ended): the first
// step that meets the end may fail, saying the connection was lost, and the build after it makes
// the same file without the program being started again.
class Complete837IOnTheServer : public Complete837IOnBothEngines {};
INSTANTIATE_TEST_SUITE_P(OnTheServer, Complete837IOnTheServer, testing::Values(fixtures::Engine::Server),
                         fixtures::EngineName);

TEST_P(Complete837IOnTheServer, aBillIsBuiltAgainAfterTheServerRestarted) {
  const auto [caseNumber, claim] = SecondaryOutpatientClaim();
  const int64_t visit = Line(caseNumber, claim, "0510", "99214", 18000,
                             {{"Insurance 2 Responsible", true}, {"Insurance 1 Paid", true}});
  practice.AddPayment(visit, db::Currency::FromUnits(120));
  Adjustment(visit, "CO", {{"45", 6000}});
  practice.AddClaimRemittance({{"Claim Number", claim}, {"Payer Amount Paid", db::Currency::FromUnits(120)}});
  MovePracticeToTheServer();
  const std::string first = BuildInstFile("S");
  ASSERT_FALSE(first.empty());

  fixtures::PgTestServer::Instance().EndSessionsOf(db::remote::ServerSetting().first);
  const std::string met = frm837i->BuildAnsiFile({}, gPartner, "S", false, false);
  if (met.empty()) EXPECT_NE(frm837i->errString.find("was lost"), std::string::npos) << frm837i->errString;
  const std::string again = BuildInstFile("S");
  ASSERT_FALSE(again.empty());
  // The same bill: every segment from the first loop to the end of the set (the envelope's
  // control numbers, dates and times are the build's own).
  auto bill = [](const std::string& file) {
    const size_t from = file.find("~HL*");
    return file.substr(from, file.find("~SE*") - from);
  };
  EXPECT_EQ(bill(again), bill(first));
  EXPECT_NE(bill(first).find("CLM*"), std::string::npos);
}

}  // namespace
}  // namespace complete837p

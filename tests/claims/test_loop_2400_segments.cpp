// The 837P service line's other segments: dates, paperwork, measurements, contract, references,
// notes, the drug loop 2410 and the DME certificate (CR3 and the form loop 2440), with their
// omission and clean-up rules.
#include <optional>

#include "test_loop_2400_fixture.h"

namespace loop2400 {
namespace {

// A note row of the last charge (MWTNT).
Columns Note(int64_t entry, const std::string& type, Columns values) {
  values["Entry Number"] = entry;
  values["Note Type"] = type;
  return values;
}

struct DateCase {
  const char* name;
  db::Value from, to;
  const char* expected;
};

class ServiceLineDates : public ServiceLineTest, public ::testing::WithParamInterface<DateCase> {};

TEST_P(ServiceLineDates, writesADateOrARange) {
  Claim({{"Date From", GetParam().from}, {"Date To", GetParam().to}});
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "DTP"), Strings{GetParam().expected});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceLineDates,
    ::testing::Values(DateCase{"oneDay", db::Date(2024, 3, 4), db::Date(2024, 3, 4), "DTP*472*D8*20240304"},
                      DateCase{"fromToRange", db::Date(2024, 3, 4), db::Date(2024, 3, 8),
                               "DTP*472*RD8*20240304-20240308"},
                      DateCase{"noToDate", db::Date(2024, 3, 4), db::Value(), "DTP*472*D8*20240304"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceLineTest, referencesTheLinesEntryNumber) {
  Claim();
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "REF"), Strings{"REF*6R*" + std::to_string(entry)});
}

TEST_F(ServiceLineTest, paperworkNeedsReportTypeListedTransmissionAndControlNumber) {
  Claim();
  practice.Insert("MWTNT", Note(entry, "PWK",
                                {{"Attachment Report Type", "OZ"},
                                 {"Attachment Transmission Code", "FX"},
                                 {"Attachment Control Number", "ctl*123"}}));
  practice.Insert("MWTNT", Note(entry, "PWK",
                                {{"Attachment Report Type", "B2"},
                                 {"Attachment Transmission Code", "ZZ"},
                                 {"Attachment Control Number", "X1"}}));
  practice.Insert("MWTNT", Note(entry, "PWK",
                                {{"Attachment Report Type", "B3"}, {"Attachment Transmission Code", "EL"}}));
  practice.Insert(
      "MWTNT",
      Note(entry, "PWK", {{"Attachment Transmission Code", "EL"}, {"Attachment Control Number", "X2"}}));
  practice.Insert("MWTNT", Note(entry, "PWK",
                                {{"Attachment Report Type", "03"},
                                 {"Attachment Transmission Code", "BM"},
                                 {"Attachment Control Number", "X3"}}));
  // A note of another kind and a note of another line give no paperwork.
  practice.Insert("MWTNT", Note(entry, "MEA",
                                {{"Attachment Report Type", "OZ"},
                                 {"Attachment Transmission Code", "FX"},
                                 {"Attachment Control Number", "X4"}}));
  practice.Insert("MWTNT", Note(entry + 1000, "PWK",
                                {{"Attachment Report Type", "OZ"},
                                 {"Attachment Transmission Code", "FX"},
                                 {"Attachment Control Number", "X5"}}));
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "PWK"), (Strings{"PWK*OZ*FX***AC*ctl123", "PWK*03*BM***AC*X3"}));
}

TEST_F(ServiceLineTest, measurementsWithTestResultsOnly) {
  Claim();
  practice.Insert("MWTNT", Note(entry, "MEA",
                                {{"Measurement Reference ID Code", "TR"},
                                 {"Measurement Qualifier", "R1"},
                                 {"Test Results", "12.5"}}));
  practice.Insert("MWTNT", Note(entry, "MEA",
                                {{"Measurement Reference ID Code", "OG"}, {"Measurement Qualifier", "HT"}}));
  practice.Insert("MWTNT", Note(entry, "MEA",
                                {{"Measurement Reference ID Code", "TR"},
                                 {"Measurement Qualifier", "R2"},
                                 {"Test Results", "9"}}));
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "MEA"), (Strings{"MEA*TR*R1*12.5", "MEA*TR*R2*9"}));
}

TEST_F(ServiceLineTest, notesWithAListedReferenceCode) {
  Claim();
  practice.Insert("MWTNT",
                  Note(entry, "NTE", {{"Note Reference Code", "ADD"}, {"Text", "Patient: refused*x"}}));
  practice.Insert("MWTNT", Note(entry, "NTE", {{"Note Reference Code", "AD"}, {"Text", "cut code"}}));
  practice.Insert("MWTNT", Note(entry, "NTE", {{"Note Reference Code", "XYZ"}, {"Text", "other code"}}));
  practice.Insert("MWTNT", Note(entry, "NTE", {{"Text", "no code"}}));
  practice.Insert("MWTNT", Note(entry, "NTE", {{"Note Reference Code", "TPO"}, {"Text", "third party"}}));
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "NTE"), (Strings{"NTE*ADD*PATIENT REFUSEDX", "NTE*TPO*THIRD PARTY"}));
}

TEST_F(ServiceLineTest, contractOnlyInSecondaryFilesFromTheFirstNote) {
  const std::string second = practice.AddCarrier();
  AddSecondaryClaim(second);
  entry = practice.AddCharge({{"Insurance 2 Responsible", true}, {"Amount", db::Currency::FromUnits(50)}});
  const int64_t first = entry - 1;
  practice.Insert("MWTNT", Note(first, "CN1",
                                {{"Contract Type Code", "02"},
                                 {"Contract Amount", *db::Currency::Parse("150.5")},
                                 {"Contract Percent", 12.5},
                                 {"Contract Code", "ABC"},
                                 {"Contract Version Identifier", "V1"}}));
  practice.Insert("MWTNT", Note(first, "CN1", {{"Contract Type Code", "05"}}));
  practice.Insert("MWTNT", Note(entry, "CN1", {{"Contract Type Code", "09"}}));

  const Listing secondary = Run("S");
  ASSERT_EQ(secondary.segs.size(), 2u) << secondary.errors;
  EXPECT_EQ(secondary.Of(1, "CN1"), Strings{"CN1*02*150.5*12.5*ABC*0*V1"});
  // Empty amount and percentages are written as zero.
  EXPECT_EQ(secondary.Of(2, "CN1"), Strings{"CN1*09*0*0**0"});
}

// The notes of all a claim's lines are read together: each line still writes its own notes of
// each kind, in the order they were entered, whichever line or claim they were entered for.
TEST_F(ServiceLineTest, eachLineOfEachClaimWritesItsOwnNotes) {
  Claim();
  const int64_t first = entry;
  const int64_t second = Charge();
  Claim();
  const int64_t otherClaim = entry;
  auto measurement = [&](int64_t line, const char* results) {
    practice.Insert("MWTNT", Note(line, "MEA",
                                  {{"Measurement Reference ID Code", "TR"},
                                   {"Measurement Qualifier", "R1"},
                                   {"Test Results", results}}));
  };
  auto note = [&](int64_t line, const char* text) {
    practice.Insert("MWTNT", Note(line, "NTE", {{"Note Reference Code", "ADD"}, {"Text", text}}));
  };
  measurement(otherClaim, "1");
  measurement(second, "2");
  note(second, "second a");
  measurement(first, "3");
  note(otherClaim, "other");
  measurement(second, "4");
  note(second, "second b");
  practice.Insert("MWTNT", Note(second, "PWK",
                                {{"Attachment Report Type", "OZ"},
                                 {"Attachment Transmission Code", "FX"},
                                 {"Attachment Control Number", "X1"}}));

  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 3u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "MEA"), Strings{"MEA*TR*R1*3"});
  EXPECT_EQ(listing.Of(1, "NTE"), Strings{});
  EXPECT_EQ(listing.Of(2, "MEA"), (Strings{"MEA*TR*R1*2", "MEA*TR*R1*4"}));
  EXPECT_EQ(listing.Of(2, "NTE"), (Strings{"NTE*ADD*SECOND A", "NTE*ADD*SECOND B"}));
  EXPECT_EQ(listing.Of(2, "PWK"), Strings{"PWK*OZ*FX***AC*X1"});
  EXPECT_EQ(listing.Of(3, "MEA"), Strings{"MEA*TR*R1*1"});
  EXPECT_EQ(listing.Of(3, "NTE"), Strings{"NTE*ADD*OTHER"});
  EXPECT_EQ(listing.Of(3, "PWK"), Strings{});
}

TEST_F(ServiceLineTest, noContractInPrimaryFiles) {
  Claim();
  practice.Insert("MWTNT", Note(entry, "CN1", {{"Contract Type Code", "02"}}));
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_TRUE(listing.Of(1, "CN1").empty());
}

struct DrugCase {
  const char* name;
  Columns charge;
  Strings segments;  // LIN, CTP, REF*XZ
  Strings comments;  // the diagnostic listing's explanation
};

class ServiceLineDrugs : public ServiceLineTest, public ::testing::WithParamInterface<DrugCase> {};

TEST_P(ServiceLineDrugs, writeTheDrugLoopOrExplainWhyNot) {
  Claim(GetParam().charge);
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  Strings drug;
  for (const auto& s : listing.Of(1))
    if (StartsWith(s, "LIN*") || StartsWith(s, "CTP*") || StartsWith(s, "REF*XZ")) drug.push_back(s);
  EXPECT_EQ(drug, GetParam().segments);
  for (const auto& comment : GetParam().comments) EXPECT_TRUE(listing.HasLine(1, comment)) << comment;
  EXPECT_EQ(listing.HasLine(1, "    Drug Identification 1"), !GetParam().segments.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceLineDrugs,
    ::testing::Values(
        DrugCase{"ndcWithPrescription",
                 {{"NDCCode", "00028215501"},
                  {"NDCUnitMeasurement", "ML"},
                  {"NDCUnitCount", 2.5},
                  {"NDCPrescriptionNumber", "rx123"}},
                 {"LIN**N4*00028215501", "CTP****2.5*ML", "REF*XZ*RX123"},
                 {}},
        DrugCase{"wholeUnitCount",
                 {{"NDCCode", "00028215501"}, {"NDCUnitMeasurement", "UN"}, {"NDCUnitCount", 10.0}},
                 {"LIN**N4*00028215501", "CTP****10*UN"},
                 {}},
        DrugCase{"nationalDrugCodeWhenNdcCodeHasTen",
                 {{"NDCCode", "0002821550"},
                  {"National_Drug_Code", "11111222233"},
                  {"NDCUnitMeasurement", "UN"},
                  {"NDCUnitCount", 1.0}},
                 {"LIN**N4*11111222233", "CTP****1*UN"},
                 {}},
        DrugCase{"zeroCount",
                 {{"NDCCode", "00028215501"}, {"NDCUnitMeasurement", "UN"}, {"NDCUnitCount", 0.0}},
                 {},
                 {"NDC Unit count was not entered or was zero"}},
        DrugCase{"noCount",
                 {{"NDCCode", "00028215501"}, {"NDCUnitMeasurement", "UN"}},
                 {},
                 {"NDC Unit count was not entered or was zero"}},
        DrugCase{"noUnit",
                 {{"NDCCode", "00028215501"}, {"NDCUnitCount", 1.0}},
                 {},
                 {"NDC Unit of Measure was not entered"}},
        DrugCase{"wrongLength",
                 {{"NDCCode", "0002-8215-01"}, {"NDCUnitMeasurement", "UN"}, {"NDCUnitCount", 1.0}},
                 {},
                 {"NDC Code was the wrong length"}},
        DrugCase{"noDrug", {}, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceLineTest, aLineWithoutDrugDataExplainsNothing) {
  Claim();
  const Listing listing = Run();
  ASSERT_EQ(listing.lines.size(), 1u) << listing.errors;
  for (const auto& line : listing.lines[0]) EXPECT_EQ(line.find("NDC"), std::string::npos) << line;
}

// The case's DME certificate of a line of procedure E0730.
class ServiceLineDme : public ServiceLineTest {
 protected:
  void SetUp() override { practice.AddProcedure({{"Code 1", "E0730"}, {"Description", "TENS unit"}}); }

  void Certificate(Columns values) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select Max([Case Number]) C From MWCAS");
    q.Open();
    values["Case Number"] = q.FieldByName("C").AsInteger();
    practice.Insert("MWCCD", values);
  }
};

TEST_F(ServiceLineDme, initialCertificateWritesCR3AndTheForm) {
  Claim({{"Procedure Code", "E0730"}});
  Certificate({{"0603B DME Cert", true},
               {"CMN Initial Cert Date", db::Date(2024, 2, 1)},
               {"CMN Length of Need", 12},
               {"CMN Q1", "y"},
               {"CMN Q2", "abc"},
               {"CMN Q3", "def"},
               {"CMN Q4", "N"},
               {"CMN Q5", "X"},
               {"CMN Date 1", db::Date(2024, 3, 1)}});
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "CR3"), Strings{"CR3*I*MO*12"});
  EXPECT_EQ(listing.Of(1, "LQ"), Strings{"LQ*UT*0603"});
  // Q5 "X" is no yes/no answer: no FRM*5.
  EXPECT_EQ(listing.Of(1, "FRM"),
            (Strings{"FRM*1*Y", "FRM*2**ABC", "FRM*3**DEF", "FRM*4*N", "FRM*6***20240301"}));
  EXPECT_TRUE(listing.HasLine(1, "    Form Detail "));
  // CR3 stands before the date of service, the form loop ends the line.
  const Strings all = listing.Of(1);
  EXPECT_LT(std::find(all.begin(), all.end(), "CR3*I*MO*12"),
            std::find(all.begin(), all.end(), "DTP*472*D8*20240304"));
  EXPECT_EQ(all.back(), "FRM*6***20240301");
}

TEST_F(ServiceLineDme, revisedCertificateAndNoFormDate) {
  Claim({{"Procedure Code", "E0730"}});
  Certificate(
      {{"0603B DME Cert", true}, {"CMN Revised Cert Date", db::Date(2024, 2, 1)}, {"CMN Length of Need", 6}});
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "CR3"), Strings{"CR3*S*MO*6"});
  EXPECT_EQ(listing.Of(1, "LQ"), Strings{"LQ*UT*0603"});
  for (const auto& frm : listing.Of(1, "FRM")) EXPECT_FALSE(StartsWith(frm, "FRM*6")) << frm;
}

TEST_F(ServiceLineDme, nothingWithoutTheCertificateOrForAnotherProcedure) {
  Claim({{"Procedure Code", "E0730"}});
  Certificate({{"0603B DME Cert", false},
               {"CMN Initial Cert Date", db::Date(2024, 2, 1)},
               {"CMN Length of Need", 12}});
  Claim({{"Procedure Code", "99213"}});  // another procedure with a certificate
  Certificate({{"0603B DME Cert", true},
               {"CMN Initial Cert Date", db::Date(2024, 2, 1)},
               {"CMN Length of Need", 12}});
  Claim({{"Procedure Code", "E0730"}});  // no custom data row at all
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 3u) << listing.errors;
  for (size_t n = 1; n <= 3; ++n) {
    EXPECT_TRUE(listing.Of(n, "CR3").empty()) << n;
    EXPECT_TRUE(listing.Of(n, "LQ").empty()) << n;
    EXPECT_TRUE(listing.Of(n, "FRM").empty()) << n;
  }
}

TEST_F(ServiceLineDme, certificateWithoutDatesWritesOnlyTheForm) {
  Claim({{"Procedure Code", "E0730"}});
  Certificate({{"0603B DME Cert", true}, {"CMN Length of Need", 12}, {"CMN Q1", "W"}});
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_TRUE(listing.Of(1, "CR3").empty());
  // Unanswered questions, yes/no or text, give no segment: a bare "FRM*2" carries no answer.
  EXPECT_EQ(listing.Of(1, "FRM"), (Strings{"FRM*1*W"}));
}

TEST_F(ServiceLineDme, aPracticeWithoutTheCertificateFieldWritesNoCertificate) {
  Sql("Alter Table MWCCD Drop Column \"0603B DME Cert\"");
  Claim({{"Procedure Code", "E0730"}});
  Certificate({{"CMN Initial Cert Date", db::Date(2024, 2, 1)}, {"CMN Length of Need", 12}, {"CMN Q1", "Y"}});
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_TRUE(listing.Of(1, "CR3").empty());
  EXPECT_TRUE(listing.Of(1, "LQ").empty());
}

TEST_F(ServiceLineDme, aMissingFormFieldCountsAsUnanswered) {
  Sql("Alter Table MWCCD Drop Column \"CMN Q1\"");
  Sql("Alter Table MWCCD Drop Column \"CMN Date 1\"");
  Claim({{"Procedure Code", "E0730"}});
  Certificate({{"0603B DME Cert", true},
               {"CMN Initial Cert Date", db::Date(2024, 2, 1)},
               {"CMN Length of Need", 12},
               {"CMN Q2", "abc"}});
  const Listing listing = Run();
  ASSERT_EQ(listing.segs.size(), 1u) << listing.errors;
  EXPECT_EQ(listing.Of(1, "CR3"), Strings{"CR3*I*MO*12"});
  EXPECT_EQ(listing.Of(1, "FRM"), (Strings{"FRM*2**ABC"}));
}

}  // namespace
}  // namespace loop2400

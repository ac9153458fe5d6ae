// The public 835 samples of the shared sample folder, rewritten one segment per line as the
// inbox does, catalogued as one EOB per transaction set with the values their files hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "EobTestSupport.h"
#include "platform/os/Strings.h"
#include "x12/X12Normalize.h"

using eobtest::Grid;
using eobtest::SamplesFolder;
using fixtures::ReadAll;
namespace fs = std::filesystem;

namespace {

// Columns compared, and what each file's sets hold (read by hand from the files).
const std::vector<std::string> kColumns = {
    "InterchangeControl", "TransactionSetControl",
    "PaymentAmount",      "PaymentDate",
    "PaymentMethod",      "Check_EFT_Number",
    "PayerName",          "PayerSecondID",
    "PayeeName",          "PayeeID",
    "PayeeSecondID",      "BPR10",
};

// Three of the files have one '*' too few in BPR (their date is BPR15, BPR16 is missing) and
// one has a BPR16 that is no date: those get the day of cataloguing.
const std::map<std::string, Grid> kExpected = {
    {"835_cob-contractural-adjustment__lfh.835",
     {{"000000907", "0001", "34", "3/1/2024", "CHK", "0063158ABC", "YOUR TAX DOLLARS AT WORK", "null",
       "ATONEWITHHEALTH", "3UR334563", "null", ""}}},
    {"835_denials_PLB__moovx12.txt",
     {{"000000209", "0001", "-6173.5", "7/26/2011", "NON", "0000010305", "INDEPENDENCE BLUE CROSS", "null",
       "CHESTNUT HILL REHAB HOSPITAL", "NPI Number", "Federal Tax ID", ""},
      {"000000209", "0002", "-6173.4", "7/26/2011", "NON", "0000010305", "INDEPENDENCE BLUE CROSS", "null",
       "CHESTNUT HILL REHAB HOSPITAL", "NPI Number", "Federal Tax ID", ""}}},
    {"835_emedny_sample__edi835parser.txt",
     {{"006000600", "1740", "45.75", "1/1/2010", "ACH", "10100000000", "NYSDOH", "null",
       "MAJOR MEDICAL PROVIDER", "9999999995", "000000000", "1234567890"}}},
    {"835_managed-care__lfh.835",
     {{"000000907", "112233", "945", "3/1/2024", "ACH", "7170066655", "RUSHMORE LIFE", "null",
       "ACME MEDICAL CENTER", "5544667733", "777667755", "1935665544"}}},
    {"835_medicare-part-a__lfh.835",
     {{"000000907", "1234", "150000", "9/13/2002", "ACH", "12345", "INSURANCE COMPANY OF TIMBUCKTU", "999",
       "REGIONAL HOPE HOSPITAL", "6543210903", "null", "1512345678"}}},
    {"835_mult_loops__pyx12.txt",
     {{"000238388", "0001", "0", "10/28/2004", "NON", "000000000", "PAYER", "null", "UNKNOWN", "444313000",
       "null", ""}}},
    {"835_sample_PLB__affect.txt",
     {{"262477059", "1002", "1.78", "1/11/2022", "ACH", "081000607720126", "WSFG - BENEFITStest", "31048",
       "UNIVERSITY HOSPITALS MEDICAL GROUP INC", "1669499414", "204881619", "1311732404"},
      {"262477059", "1001", "141.13", "1/11/2022", "ACH", "081000607720039", "WSFG - BENEFITS", "31048",
       "UNIVERSITY PRIMARY CARE PRACTICES INC", "1720220098", "341768928", "1311732404"}}},
    {"835_secondary-payment__lfh.835",
     {{"000000907", "1234", "1222", "3/1/2024", "CHK", "0012524965", "YOUR TAX DOLLARS AT WORK", "null",
       "ACME MEDICAL CENTER", "599944521", "null", ""}}},
    {"835_tertiary-payment__lfh.835",
     {{"000000907", "0001", "187.5", "3/1/2024", "CHK", "0012524879", "YOUR TAX DOLLARS AT WORK", "null",
       "ACME MEDICAL CENTER", "599944521", "null", ""}}},
    {"835_united_healthcare_legacy_sample__edi835parser.txt",
     {{"444444444", "000000064", "349.99", "2/4/2021", "ACH", "1234567890",
       "UNITED HEALTHCARE INSURANCE COMPANY", "87726", "KLAUS MEDICAL CENTER", "1922164458", "333333333",
       "1234567890"}}},
};

// The number of ST segments of a file, counted on its raw text.
int CountSets(const std::string& text, char fDel, char sEnd) {
  int n = 0;
  const std::string st = std::string(1, sEnd) + "ST" + fDel;
  std::string flat;
  for (char c : text) {
    if (c != '\r' && c != '\n') flat += c;
  }
  for (size_t at = flat.find(st); at != std::string::npos; at = flat.find(st, at + 1)) ++n;
  return n;
}

}  // namespace

class EobSamplesTest : public eobtest::EraFolderTest {};

TEST_F(EobSamplesTest, every835SampleIsOneEobPerTransactionSetWithItsValues) {
  const std::string samples = SamplesFolder();
  if (samples.empty() || !fs::is_directory(samples)) GTEST_SKIP() << "no sample folder " << samples;

  int catalogued = 0;
  for (const std::string& name : eobtest::SampleNames835()) {
    const fs::path sample = fs::path(samples) / name;
    SCOPED_TRACE(name);
    const std::string work = tmp.dir() + "work/" + name;
    fs::copy_file(sample, work, fs::copy_options::overwrite_existing);
    char fDel = 0, eDel = 0, sEnd = 0;
    try {
      NormalizeANSIFileEx(work, fDel, eDel, sEnd);
    } catch (const X12FormatError&) {
      // Without an interchange header the inbox does not take the file in as X12.
      EXPECT_EQ(name, "835_blue_cross_nc_sample__edi835parser.txt");
      continue;
    }
    const std::string text = ReadAll(work);
    if (text.find(std::string("ST") + fDel + "835") == std::string::npos)
      continue;  // an acknowledgment of an 835
    const int sets = CountSets(ReadAll(sample.string()), fDel, sEnd);

    const int before = eobtest::RowCount(era);
    const eobs::Outcome out = eobs::CatalogueFile(work, era, fDel, sEnd);
    EXPECT_EQ(out.added, sets);
    EXPECT_EQ(eobtest::RowCount(era) - before, sets);
    EXPECT_EQ(ReadAll(era + name), text);

    const auto expected = kExpected.find(name);
    ASSERT_NE(expected, kExpected.end()) << "a sample without expected values";
    std::vector<std::string> columns{"FileName"};
    columns.insert(columns.end(), kColumns.begin(), kColumns.end());
    Grid rows;
    for (const auto& row : eobtest::Catalogue(era, columns)) {
      if (row[0] == os::UpperAscii(name)) rows.emplace_back(row.begin() + 1, row.end());
    }
    EXPECT_EQ(rows, expected->second);
    ++catalogued;
  }
  EXPECT_EQ(catalogued, static_cast<int>(kExpected.size()));
}

// The sample without ISA, one segment per line: its sets have no interchange control number.
TEST_F(EobSamplesTest, aFileWithoutInterchangeHeaderIsCataloguedWithoutControlNumber) {
  const std::string sample = SamplesFolder() + "/835_blue_cross_nc_sample__edi835parser.txt";
  if (!os::FileExists(sample)) GTEST_SKIP() << "no sample " << sample;
  std::string lines;
  for (char c : ReadAll(sample)) {
    lines += c;
    if (c == '~') lines += '\n';
  }
  const std::string file = tmp.write("work/bcbs.835", lines);
  eobs::CatalogueFile(file, era, '*', '~');
  EXPECT_EQ(Rows({"InterchangeControl", "TransactionSetControl", "PaymentAmount", "PaymentDate",
                  "Check_EFT_Number", "PayeeName", "PayeeID", "PayeeSecondID"}),
            (Grid{{"null", "1234", "1922.86", "1/8/2011", "02790758", "XYZ HEALTHCARE CORPORATION",
                   "0987654321", "123456789"}}));
  // Taken in again it is the same EOB, not a second one.
  EXPECT_EQ(eobs::CatalogueFile(tmp.write("work/bcbs.835", lines), era, '*', '~').added, 0);
  EXPECT_EQ(eobtest::RowCount(era), 1);
}

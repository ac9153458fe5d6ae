// The 835 reader on the public 835 samples of the shared sample folder: each file taken in as
// the inbox takes a file arriving in the work folder, each EOB catalogued from it prepared as
// the viewer prepares it for Apply, and what the preparation left compared with the EOB's
// expected listing in tests/fixtures/x12/835-listings/<sample file name>.<ST02>.txt.
//
// With QUORVANE_WRITE_LISTINGS=1 the listings are written instead of compared (the comment
// lines of an existing listing are kept). A listing says in its comment lines ("#") what was
// checked in it by hand against its sample; one without them fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ReaderFixture.h"
#include "inbox/CodeTableLookups.h"
#include "platform/os/Strings.h"

using eobtest::SampleNames835;
using eobtest::SamplesFolder;
using fixtures::ReadAll;
namespace fs = std::filesystem;

namespace {

std::string ListingsFolder() {
  return (fs::path(__FILE__).parent_path() / "../fixtures/x12/835-listings").lexically_normal().string() +
         "/";
}

bool WritingListings() {
  const char* write = std::getenv("QUORVANE_WRITE_LISTINGS");
  return write && std::string(write) == "1";
}

// A test name from a file name: letters and digits, the rest "_".
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string out = info.param;
  for (char& c : out) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return out;
}

// The samples whose files the inbox does not take in as remittances, and why.
const std::map<std::string, std::string> kNoEob = {
    {"835_blue_cross_nc_sample__edi835parser.txt",
     "it has no ISA segment, so it is no X12 file to the inbox"},
    {"835_mult_loops__pyx12.997", "it holds a 999 acknowledging an 835, no 835"},
};

// The carrier the EOBs of a sample are prepared with: ACME1 (write-off code INSWO, deductible
// code DEDUCT), but none for one sample with both default mappings, to show them without a
// carrier.
std::string CarrierOf(const std::string& sample) {
  return sample == "835_united_healthcare_legacy_sample__edi835parser.txt" ? "" : "ACME1";
}

// The lines of a listing that are comments ("#"), or the others.
std::string ListingLines(const std::string& text, bool comments) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    if ((line.rfind('#', 0) == 0) == comments) out += line + "\n";
  }
  return out;
}

std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Codes of the samples beside those of the sample code tables, in our own words, so that the
// listings show the texts a reading looks up; the codes left out show an empty text.
std::vector<codetables::CodeTable> CodeTablesWithSampleCodes() {
  std::vector<codetables::CodeTable> tables = codetables::SampleTables();
  for (codetables::CodeTable& t : tables) {
    if (t.name == kERAadjReasons) {
      t.rows.push_back({"23", "Adjusted for what an earlier payer paid or adjusted."});
      t.rows.push_back({"27", "The service was given after the coverage ended."});
      t.rows.push_back({"29", "The claim was filed after its time limit."});
      t.rows.push_back({"42", "The charge is above the most the payer allows."});
      t.rows.push_back({"A2", "Contractual adjustment."});
    } else if (t.name == kERAMOAREMARKS) {
      t.rows.push_back({"MA02", "The decision can be appealed."});
      t.rows.push_back({"N14", "Paid by a contracted amount or fee schedule."});
    }
  }
  return tables;
}

}  // namespace

class SampleReadingTest : public eobtest::ReaderTest {
 protected:
  // One EOB of the catalogue: the values the viewer hands to the preparation.
  struct Eob {
    int64_t id;
    std::string fileName, interchange, set;
  };

  SampleReadingTest() {
    db::Connection codes(gReportRoot);
    codetables::StoreTables(codes, CodeTablesWithSampleCodes(), false);
    // The inbox hands an 835 to the viewer's remittance intake, as the program links them.
    frmPostTransmit->AddRemittance = [](const std::string& inFile, const std::string& inPath, char fDel,
                                        char eDel,
                                        char sEnd) { frm835View->AddFile(inFile, inPath, fDel, eDel, sEnd); };
  }

  // The sample arriving in the work folder and taken in by the inbox: the EOBs catalogued from it.
  std::vector<Eob> TakeIn(const std::string& sample) {
    const std::string arrived = work.dir() + sample;
    fs::copy_file(SamplesFolder() + "/" + sample, arrived, fs::copy_options::overwrite_existing);
    frmPostTransmit->AddFile(arrived, false, false, "");
    return Catalogued(sample);
  }

  // The catalogue's EOBs of the sample, in catalogue order, with the values the viewer hands on
  // (a null control number as empty text).
  std::vector<Eob> Catalogued(const std::string& sample) {
    std::vector<Eob> eobs;
    for (auto row :
         eobtest::Catalogue(EraFolder(), {"ID", "FileName", "InterchangeControl", "TransactionSetControl"})) {
      for (std::string& value : row) {
        if (value == "null") value.clear();
      }
      if (row[1] == os::UpperAscii(sample)) eobs.push_back({std::stoll(row[0]), row[1], row[2], row[3]});
    }
    return eobs;
  }

  // The EOB prepared as Apply prepares it, with the carrier: whether it is ready, and in the
  // text the clerk's messages, the working folder's tables (or that there is none) and the
  // carrier mappings that the reading added.
  struct Preparation {
    bool ready;
    std::string text;
  };
  Preparation Prepared(const Eob& eob, const std::string& carrier) {
    const std::vector<std::string> adjustmentsBefore = SetupRows("APADJS"),
                                   remarksBefore = SetupRows("APREMS");
    const size_t messagesBefore = answers.Texts().size();
    const bool ready = frm835View->PrepareEob(eob.id, eob.fileName, eob.interchange, eob.set, carrier);

    std::string out;
    const std::vector<std::string> messages = answers.Texts();
    for (size_t i = messagesBefore; i < messages.size(); ++i)
      out += "MESSAGE " + Replaced(messages[i], EraFolder(), "<ERA folder>/") + "\n";
    out += std::string("PREPARED ") + (ready ? "yes" : "no") + "\n";
    out += os::DirectoryExists(Folder(eob.id)) ? eobtest::Listing(Folder(eob.id)) : "NO WORKING FOLDER\n";
    const auto added = [&](const std::string& table, const std::vector<std::string>& before) {
      std::vector<std::string> rows;
      for (const std::string& r : SetupRows(table)) {
        if (std::find(before.begin(), before.end(), r) == before.end()) rows.push_back(r);
      }
      std::string text = table + " added (" + std::to_string(rows.size()) + ")\n";
      for (const std::string& r : rows) text += "  " + r + "\n";
      return text;
    };
    return {ready, out + added("APADJS", adjustmentsBefore) + added("APREMS", remarksBefore)};
  }
};

namespace {

// The sample sets that the reader refuses, why (the start of the clerk's message after the file
// name), and the other set of the same file, which still reads.
struct Refusal {
  const char* sample;
  const char* set;
  const char* why;
  const char* other;
};
const Refusal kRefusals[] = {
    // The components of SVC01 are separated by ">", the ISA names ":".
    {"835_cob-contractural-adjustment__lfh.835", "0001",
     "The SVC segment on line 21 has no procedure code in \"HC>55669\"", nullptr},
    {"835_secondary-payment__lfh.835", "1234",
     "The SVC segment on line 29 has no procedure code in \"HC>12345>26\"", nullptr},
    // SVC01 holds the qualifier only; the procedure code stands nowhere.
    {"835_tertiary-payment__lfh.835", "0001", "The SVC segment on line 20 has no procedure code in \"HC\"",
     nullptr},
    // A claim adjustment holding the placeholder texts of a template instead of its codes and amount.
    {"835_sample_PLB__affect.txt", "1002",
     "The CAS segment on line 23 has the adjustment group code \"grp_code\", which is longer than 2 characters",
     "1001"},
};

bool Refused(const std::string& sample, const std::string& set) {
  return std::any_of(std::begin(kRefusals), std::end(kRefusals),
                     [&](const Refusal& r) { return sample == r.sample && set == r.set; });
}

}  // namespace

class EobSampleReadingFiles : public SampleReadingTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EobSampleReadingFiles, eachEobReadsAsItsListing) {
  const std::string sample = GetParam();
  const std::vector<Eob> eobs = TakeIn(sample);
  if (const auto none = kNoEob.find(sample); none != kNoEob.end()) {
    EXPECT_TRUE(eobs.empty()) << sample << " was expected to give no EOB: " << none->second;
    return;
  }
  ASSERT_FALSE(eobs.empty()) << sample << " gave no EOB";
  for (const Eob& eob : eobs) {
    const std::string listing = ListingsFolder() + sample + "." + eob.set + ".txt";
    SCOPED_TRACE(listing);
    const Preparation prepared = Prepared(eob, CarrierOf(sample));
    const std::string& actual = prepared.text;
    EXPECT_EQ(prepared.ready, !Refused(sample, eob.set));
    const std::string expected = os::FileExists(listing) ? ReadAll(listing) : "";
    if (WritingListings()) {
      fs::create_directories(ListingsFolder());
      std::ofstream(listing, std::ios::binary) << ListingLines(expected, true) << actual;
      continue;
    }
    ASSERT_TRUE(os::FileExists(listing)) << "no listing for the EOB of the set " << eob.set;
    EXPECT_NE(ListingLines(expected, true), "") << "the listing does not say what was checked in it by hand";
    EXPECT_EQ(actual, ListingLines(expected, false));
  }
}

INSTANTIATE_TEST_SUITE_P(EobSampleReading, EobSampleReadingFiles, ::testing::ValuesIn(SampleNames835()),
                         TestName);
// Without the shared sample folder there is nothing to instantiate.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EobSampleReadingFiles);

// Every listing belongs to a set of a sample: a listing left over from a renamed sample or set
// is not silently kept.
TEST(EobSampleReading, everyListingIsOfASampleSet) {
  if (SampleNames835().empty()) GTEST_SKIP() << "no samples in " << SamplesFolder();
  ASSERT_TRUE(fs::is_directory(ListingsFolder()));
  for (const auto& entry : fs::directory_iterator(ListingsFolder())) {
    const std::string name = entry.path().filename().string();
    const std::string base =
        name.size() > 4 && name.substr(name.size() - 4) == ".txt" ? name.substr(0, name.size() - 4) : "";
    const size_t dot = base.rfind('.');
    ASSERT_NE(dot, std::string::npos) << name << " is not named <sample>.<ST02>.txt";
    const std::string sample = SamplesFolder() + "/" + base.substr(0, dot);
    ASSERT_TRUE(os::FileExists(sample)) << name;
    const std::string text = ReadAll(sample), st = "ST*835*" + base.substr(dot + 1);
    const size_t at = text.find(st);
    EXPECT_TRUE(at != std::string::npos && !std::isalnum(static_cast<unsigned char>(text[at + st.size()])))
        << name;
  }
}

class EobSampleReadingRefusals : public SampleReadingTest {
 protected:
  const Eob* Find(const std::vector<Eob>& eobs, const std::string& set) {
    const auto found = std::find_if(eobs.begin(), eobs.end(), [&](const Eob& e) { return e.set == set; });
    return found == eobs.end() ? nullptr : &*found;
  }
};

// A refused set: the clerk is told the file, the segment and its line; no working folder remains
// and the carrier mappings stay as they were; the next preparation reads afresh and is refused
// again. Another set of the same file, read before, keeps its folder as it was, and reads.
TEST_F(EobSampleReadingRefusals, aRefusedSetLeavesNothingAndTheOtherSetOfItsFileStillReads) {
  if (SampleNames835().empty()) GTEST_SKIP() << "no samples in " << SamplesFolder();
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(std::string(r.sample) + " " + r.set);
    const std::vector<Eob> eobs = TakeIn(r.sample);
    const Eob* refused = Find(eobs, r.set);
    ASSERT_NE(refused, nullptr);
    std::string otherListing;
    const Eob* other = r.other ? Find(eobs, r.other) : nullptr;
    if (r.other) {
      ASSERT_NE(other, nullptr);
      ASSERT_TRUE(Prepared(*other, "ACME1").ready);
      otherListing = eobtest::Listing(Folder(other->id));
    }
    const std::vector<std::string> adjustments = SetupRows("APADJS"), remarks = SetupRows("APREMS");
    const std::string message = "MESSAGE The EOB could not be read from the 835 file <ERA folder>/" +
                                std::string(r.sample) + ": " + r.why;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const Preparation p = Prepared(*refused, "ACME1");
      EXPECT_FALSE(p.ready);
      EXPECT_EQ(p.text.rfind(message, 0), 0u) << p.text;
      EXPECT_NE(p.text.find("Nothing of this EOB was kept.\nPREPARED no\nNO WORKING FOLDER\n"),
                std::string::npos)
          << p.text;
      EXPECT_FALSE(os::DirectoryExists(Folder(refused->id)));
      EXPECT_EQ(SetupRows("APADJS"), adjustments);
      EXPECT_EQ(SetupRows("APREMS"), remarks);
    }
    if (other) {
      EXPECT_EQ(eobtest::Listing(Folder(other->id)), otherListing);
    }
  }
}

// The sample without an ISA is no X12 file to the inbox; catalogued by other means (one segment a
// line) it is one EOB without an interchange control number, which the reader refuses, naming the
// file, since it cannot tell its separators.
TEST_F(EobSampleReadingRefusals, theSampleWithoutInterchangeHeaderIsRefusedWhenCatalogued) {
  const std::string sample = "835_blue_cross_nc_sample__edi835parser.txt";
  if (!os::FileExists(SamplesFolder() + "/" + sample)) GTEST_SKIP() << "no sample " << sample;
  std::string lines;
  for (char c : ReadAll(SamplesFolder() + "/" + sample)) {
    lines += c;
    if (c == '~') lines += '\n';
  }
  frm835View->AddFile(work.write(sample, lines), EraFolder(), '*', ':', '~');
  const std::vector<Eob> eobs = Catalogued(sample);
  ASSERT_EQ(eobs.size(), 1u);
  EXPECT_EQ(eobs[0].interchange, "");
  const Preparation p = Prepared(eobs[0], "ACME1");
  EXPECT_FALSE(p.ready);
  EXPECT_EQ(p.text, "MESSAGE The EOB could not be read from the 835 file <ERA folder>/" + sample +
                        ": it has no ISA segment. Nothing of this EOB was kept.\n"
                        "PREPARED no\nNO WORKING FOLDER\nAPADJS added (0)\nAPREMS added (0)\n");
}

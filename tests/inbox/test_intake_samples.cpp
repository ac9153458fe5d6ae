// Intake of the public X12 samples kept beside the repository, each as published and as mail
// programs and clearinghouses pass files on: wrapped at 80 columns, with CR LF line ends, with a
// byte-order mark, or with a blank first line.
#include <cstdlib>
#include <map>

#include "IntakeFixture.h"
#include "fixtures/TextEdits.h"
#include "platform/os/Strings.h"

namespace {

using namespace intaketest;
using fixtures::Replace;
using fixtures::Without;

// What intake makes of a sample: a catalogue row of this kind and Type, or (kind "835") a
// hand-over to remittance intake with this component separator, or (x12 false) a row by name
// with the file stored as it came.
struct Outcome {
  // Doubles as the expected EXT of the row, except that "835" selects the hand-over checks, where
  // no row may exist and type is not compared.
  const char* kind;
  int type;
  // When false, the stored bytes must equal the variant's own, byte-order mark and added line ends
  // included; when true, every variant must end as the same text, one segment per line.
  bool x12 = true;
  char component = ':';
};

// Keys are the file names exactly as published; rows are looked up under their upper-case form.
// The test wants keys and folder to match in both directions, so adding or removing a sample means
// changing this table too.
const std::map<std::string, Outcome>& Expected() {
  static const std::map<std::string, Outcome> outcomes = {
      {"277CA_accepted__imsweb.txt", {"277CA", 10}},
      {"277CA_rejected__imsweb.txt", {"277CA", 10}},
      {"835_blue_cross_nc_sample__edi835parser.txt", {"TXT", 10, false}},  // no ISA envelope
      {"835_cob-contractural-adjustment__lfh.835", {"835", 0}},
      {"835_denials_PLB__moovx12.txt", {"835", 0, true, '>'}},
      {"835_emedny_sample__edi835parser.txt", {"835", 0}},
      {"835_managed-care__lfh.835", {"835", 0}},
      {"835_medicare-part-a__lfh.835", {"835", 0}},
      {"835_mult_loops__pyx12.997", {"999", 10}},  // a 999 by its content
      {"835_mult_loops__pyx12.txt", {"835", 0}},
      {"835_sample_PLB__affect.txt", {"835", 0, true, '>'}},
      {"835_secondary-payment__lfh.835", {"835", 0}},
      {"835_tertiary-payment__lfh.835", {"835", 0}},
      {"835_united_healthcare_legacy_sample__edi835parser.txt", {"835", 0, true, '>'}},
      {"837I_institutional-claim__lfh.837i", {"837", 5}},
      {"837I_ppo-repriced-claim__lfh.837i", {"837", 5}},
      {"837I_two-claims-single-provider__lfh.837i", {"837", 5}},
      {"837I_x223test__imsweb.txt", {"837", 5}},
      {"837P_complex__imsweb.txt", {"837", 5}},
      {"837P_demo.ambulance.example5__lfh.837", {"837", 5}},
      {"837P_demo.cob.example3.B__lfh.837", {"837", 5}},
      {"837P_demo.cob.example4__lfh.837", {"837", 5}},
      {"837P_demo.example1__lfh.837", {"837", 5}},
      {"997_rejected__staedi.edi", {"997", 10}},
      {"999_accepted__imsweb.txt", {"999", 10}},
      {"999_partial_IK3_IK4_CTX__staedi.edi", {"999", 10}},
      {"999_rejected__imsweb.txt", {"999", 10, true, '|'}},
      {"TA1_only__staedi.txt", {"TXT", 10}},  // X12 without a transaction set: by name, rewritten
      {"TA1_plus_999_rejected__imsweb.txt", {"999", 10}},
  };
  return outcomes;
}

std::string SamplesFolder() {
  const char* source = std::getenv("QUORVANE_SOURCE_DIR");
  // An unset or empty variable gives an empty path, which the test turns into a skip rather than a
  // failure.
  return source && *source ? std::string(source) + "/../shared/x12-samples/" : std::string();
}

// An X12 sample (terminator "~") one segment per line: the ISA ended by CR, every further
// segment by LF.
std::string OneSegmentPerLine(const std::string& sample) {
  // Line breaks go first because the ISA is cut off by position: 106 characters, its own "~"
  // included. A break left inside it would shift the cut.
  const std::string oneLine = Without(sample, "\r\n");
  // The terminator stays: "GS*1~ST*2~" becomes "GS*1~", LF, "ST*2~", LF. Fewer than 106 characters
  // would make substr throw.
  return oneLine.substr(0, 106) + "\r" + Replace(oneLine.substr(106), "~", "~\n");
}

struct Variant {
  const char* name;
  // A plain function pointer, so the lambdas in the table below cannot capture anything.
  std::string (*make)(const std::string&);
};

const Variant kVariants[] = {
    {"as published", [](const std::string& s) { return s; }},
    {"wrapped at 80 columns",
     [](const std::string& s) {
       // Rewrapping starts from one long line, so the pieces are even: 200 characters give 80, 80
       // and 40, each followed by CR LF. The first break falls inside the 106-character ISA.
       const std::string oneLine = Without(s, "\r\n");
       std::string out;
       for (size_t at = 0; at < oneLine.size(); at += 80) out += oneLine.substr(at, 80) + "\r\n";
       return out;
     }},
    {"CR LF", [](const std::string& s) { return Replace(Without(s, "\r"), "\n", "\r\n"); }},
    {"byte-order mark", [](const std::string& s) { return "\xEF\xBB\xBF" + s; }},
    {"blank first line", [](const std::string& s) { return "\r\n" + s; }},
};

class IntakeSamples : public IntakeTest {};

TEST_F(IntakeSamples, everySampleIsTakenInByItsKindInEveryForm) {
  const std::string folder = SamplesFolder();
  if (folder.empty() || !fs::is_directory(folder))
    GTEST_SKIP() << "The public X12 samples are not beside the repository (" << folder
                 << "): clone with the shared folder next to it.";

  std::map<std::string, std::string> samples;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name == "README.md" || name[0] == '.') continue;
    // A new sample fails here by name instead of going unchecked.
    ASSERT_TRUE(Expected().count(name)) << "a sample without its expected outcome: " << name;
    samples[name] = fixtures::ReadAll(e.path().string());
  }
  // Every name read is a key of the table, so equal sizes also prove that no expected sample is
  // missing from the folder.
  ASSERT_EQ(samples.size(), Expected().size());
  SetERAExport(eraExport.dir());

  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.name);
    // Only the hand-overs are reset. Catalogue and stored files stay, so from the second variant
    // on the same names are taken in again over their earlier rows.
    remitted.clear();
    for (const auto& [name, content] : samples) Waiting(name, variant.make(content));

    inbox->ImportNew(gWorkDir, gReportDir);

    // The streamed front() is evaluated only when the check fails, and then there is a text to
    // show.
    EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
    EXPECT_TRUE(WorkFiles().empty());
    std::map<std::string, CatalogueRow> rows;
    for (const CatalogueRow& row : Rows()) rows[row.fileName] = row;
    std::map<std::string, Remitted> handed;
    for (const Remitted& r : remitted) handed[fs::path(r.file).filename().string()] = r;

    for (const auto& [name, content] : samples) {
      SCOPED_TRACE(name);
      const Outcome& expected = Expected().at(name);
      const std::string upper = os::UpperAscii(name);
      const std::string given = variant.make(content);
      // Built from the published content, not from the variant, so every form of an X12 sample has
      // to come out identical.
      const std::string stored = expected.x12 ? OneSegmentPerLine(content) : given;
      if (std::string(expected.kind) == "835") {
        ASSERT_TRUE(handed.count(name));
        const Remitted& r = handed.at(name);
        // The hand-over names the path in the work folder, although by now the file lies under
        // 835/ with its modification time kept.
        EXPECT_EQ(r.file, gWorkDir + name);
        EXPECT_EQ(r.inPath, gReportDir + "835/");
        EXPECT_EQ(r.fDel, '*');
        EXPECT_EQ(r.eDel, expected.component);
        EXPECT_EQ(r.sEnd, '~');
        EXPECT_EQ(r.content, stored);
        // The export copy has the upper-case name, while the file under 835/ keeps its own
        // spelling.
        EXPECT_EQ(fixtures::ReadAll(eraExport.file(upper)), stored);
        EXPECT_EQ(ModifiedOf(eraExport.file(upper)), kArrived);
        EXPECT_EQ(ModifiedOf(gReportDir + "835/" + name), kArrived);
        EXPECT_FALSE(rows.count(upper));
        continue;
      }
      EXPECT_FALSE(handed.count(name));
      ASSERT_TRUE(rows.count(upper));
      const CatalogueRow& row = rows.at(upper);
      EXPECT_EQ(row.ext, expected.kind);
      EXPECT_EQ(row.type, expected.type);
      EXPECT_EQ(row.date, LocalDateOf(kArrived));
      EXPECT_FALSE(row.printed);
      EXPECT_TRUE(row.processed);  // every row of this partner starts processed
      EXPECT_EQ(fixtures::ReadAll(gReportDir + upper), stored);
      EXPECT_EQ(ModifiedOf(gReportDir + upper), kArrived);
    }
    size_t catalogued = 0;
    for (const auto& [name, outcome] : Expected()) catalogued += std::string(outcome.kind) != "835";
    // The table above has 29 samples, 10 of them handed over, so 19 names must have rows. This
    // catches rows under names that no sample explains.
    EXPECT_EQ(rows.size(), catalogued);
    // Counted on the list itself, because the map by name would hide a file handed over twice.
    EXPECT_EQ(remitted.size(), Expected().size() - catalogued);
  }
}

}  // namespace

// The code tables' file format: table files and the manifest are read back as written, and
// every fault that could let a damaged or wrong set through is refused with a text that names
// the file and line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/TempDir.h"
#include "remittance/EraCodeTables.h"
#include "test_code_tables_fixture.h"

using codetables::CodeTable;
using codetables::CodeTableError;
using codetabletest::TablesOf;
using fixtures::TempDir;

namespace {

// The text of the CodeTableError that f throws; "" when it throws none.
template <class F>
std::string RefusalOf(F&& f) {
  // Only CodeTableError counts as a refusal. Any other exception, such as one from the file
  // system, leaves the helper and fails the test.
  try {
    f();
  } catch (const CodeTableError& e) {
    return e.what();
  }
  return "";
}

TEST(CodeTableFormat, aWrittenSetReadsBackValueForValue) {
  TempDir dir;
  std::vector<CodeTable> tables = TablesOf("v1");
  // Values the format must carry through its escapes, and text outside ASCII.
  tables[1].rows.push_back({"M15", "line one\nline two\r\n\ttabbed \\ back\\slash \\n not an escape"});
  // The blanks at both ends and the accented letters must come back unchanged, so neither the
  // writer nor the reader may trim a value.
  tables[1].rows.push_back({"N4", "  Réclamation refusée, trailing blanks kept  "});
  tables[4].columns = {"Category", "code", "DESCRIPTION", "Note_2"};  // any order, any letter case
  // The rows are replaced together with the columns because each row needs one value per column,
  // now four. The last value is empty, so the line ends in a tab and the reader must still count
  // the empty value after it.
  tables[4].rows = {{"Entity", "41", "Submitter", ""}};
  codetables::WriteSet(dir.dir(), tables);

  const std::vector<CodeTable> read = codetables::ReadSet(dir.dir());
  // Asserted, not merely expected, because the loop below indexes both vectors by the same number.
  ASSERT_EQ(read.size(), tables.size());
  for (size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(read[i].name, tables[i].name);
    EXPECT_EQ(read[i].columns, tables[i].columns);
    EXPECT_EQ(read[i].rows, tables[i].rows) << tables[i].name;
  }
}

TEST(CodeTableFormat, tableFilesInOtherSpellingsOfTheFormatAreRead) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The byte order mark stands in a literal of its own because a hexadecimal escape takes in every
  // hexadecimal digit that follows, and the C of Code is one.
  const std::vector<Case> cases{
      {"CR LF line ends", "Code\tDescription\r\n45\tFee schedule\r\n"},
      {"a byte order mark",
       "\xEF\xBB\xBF"
       "Code\tDescription\n45\tFee schedule\n"},
      {"names in other letter case and more columns", "Remark\tCODE\tdescription\nx\t45\tFee schedule\n"},
  };
  for (const Case& c : cases) {
    const CodeTable t = codetables::ParseTable(kERAadjReasons, c.text);
    ASSERT_EQ(t.rows.size(), 1u) << c.what;
    // The parser keeps the columns in the order of the file. With the extra Remark column in
    // front, Code is at index 1 and Description at 2; otherwise they are at 0 and 1.
    const size_t code = t.columns.size() == 3 ? 1 : 0;
    EXPECT_EQ(t.rows[0][code], "45") << c.what;
    EXPECT_EQ(t.rows[0][code + 1], "Fee schedule") << c.what;
  }
}

TEST(CodeTableFormat, damagedOrWrongTableFilesAreRefusedNamingTheFault) {
  struct Case {
    const char* what;
    std::string text;
    const char* refusal;  // a part of the text of the refusal
  };
  const std::vector<Case> cases{
      {"nothing at all", "", "ERAadjReasons.tsv is empty"},
      {"a body cut in a line", "Code\tDescription\n45\tFee sche", "ends in the middle of a line"},
      {"no Code column", "Kode\tDescription\n45\tx\n", "has no column Code"},
      {"no Description column", "Code\tText\n45\tx\n", "has no column Description"},
      {"a column name that is no plain name", "Code\tDescription\tA;B\n45\tx\ty\n", "names a column \"A;B\""},
      {"an empty column name", "Code\tDescription\t\n45\tx\ty\n", "names a column \"\""},
      {"a column named twice", "Code\tDescription\tcode\n45\tx\t45\n", "names the column code twice"},
      {"a row with a value too many", "Code\tDescription\n1\tok\n45\tx\ty\n", "line 3, has 3 values"},
      {"a row with a value too few", "Code\tDescription\n45\n", "line 2, has 1 values"},
      {"a blank line", "Code\tDescription\n1\tok\n\n45\tx\n", "line 3, has 1 values"},
      {"an unknown escape", "Code\tDescription\n45\tC:\\temp\\x\n", "line 2, has a backslash"},
      {"a backslash at the end of a value", "Code\tDescription\n45\tx\\\n", "line 2, has a backslash"},
      {"a row without code", "Code\tDescription\n\tx\n", "line 2, has no code"},
      {"a code twice", "Code\tDescription\n45\tx\n1\ty\n45\tz\n", "line 4, repeats the code 45 of line 2"},
      {"no rows", "Code\tDescription\n", "has no codes"},
      {"bytes that are not UTF-8",
       "Code\tDescription\n45\tR\xE9"
       "clamation\n",
       "is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    const std::string refusal = RefusalOf([&] { codetables::ParseTable(kERAadjReasons, c.text); });
    // If nothing is thrown, the refusal is empty and the search finds nothing, so a damaged file
    // that is accepted fails here as well.
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
  }
}

TEST(CodeTableFormat, codesDifferingOnlyInBlanksOrLetterCaseAreDifferentCodes) {
  const CodeTable t =
      codetables::ParseTable(kERAMOAREMARKS, "Code\tDescription\nN1\ta\nn1\tb\nN1 \tc\n N1\td\n");
  // N1, n1, "N1 " and " N1" are four codes. Comparing them trimmed or without regard to case would
  // refuse the table for repeating a code, and trimming on reading would lose the blank checked
  // next.
  ASSERT_EQ(t.rows.size(), 4u);
  EXPECT_EQ(t.rows[2][0], "N1 ");
}

TEST(CodeTableFormat, aManifestMustNameEachTableFileOnceWithLengthAndChecksum) {
  const std::string sha(64, 'a');
  // An empty sum stands for the well-formed one, so a case spells out only the part it spoils. The
  // sum of 64 letters a belongs to no real file: ParseManifest checks the form, and only ReadSet
  // compares it with the files.
  auto line = [&](const std::string& file, const std::string& bytes = "10", const std::string& sum = "") {
    return file + "\t" + bytes + "\t" + (sum.empty() ? sha : sum) + "\n";
  };
  const std::string header = std::string(codetables::kManifestHeader) + "\n";
  const std::string allButLast = line("ERAadjReasons.tsv") + line("ERAMOAREMARKS.tsv") +
                                 line("ClaimStatusCategoryCodes.tsv") + line("ClaimStatusCodes.tsv");
  const std::string complete = header + allButLast + line("EDICodeDescriptions.tsv");
  ASSERT_EQ(codetables::ParseManifest(complete).size(), 5u);
  EXPECT_EQ(codetables::ParseManifest(complete)[3].file, "ClaimStatusCodes.tsv");
  EXPECT_EQ(codetables::ParseManifest(complete)[3].bytes, 10);

  struct Case {
    const char* what;
    std::string text;
    const char* refusal;
  };
  // The cut manifest loses its last five characters, the line end and four digits of the checksum.
  // The refusal expected is the one for the missing line end, not the one for a short checksum.
  const std::vector<Case> cases{
      {"another format", "Some other list 2\n" + allButLast + line("EDICodeDescriptions.tsv"),
       "does not begin with"},
      {"an HTML error page", "<html><body>Not here</body></html>\n", "does not begin with"},
      {"a table left out", header + allButLast, "does not name EDICodeDescriptions.tsv"},
      {"a file it does not know", complete + line("Other.tsv"),
       "line 7, names Other.tsv, which is no code table file"},
      {"a table twice", complete + line("ERAadjReasons.tsv"), "names ERAadjReasons.tsv a second time"},
      {"a length that is no number", header + allButLast + line("EDICodeDescriptions.tsv", "-4"), "line 6"},
      {"a short checksum", header + allButLast + line("EDICodeDescriptions.tsv", "10", "abc"),
       "64 hexadecimal"},
      {"a line without checksum", header + allButLast + "EDICodeDescriptions.tsv\t10\n", "line 6, is not"},
      {"a cut manifest", complete.substr(0, complete.size() - 5), "ends in the middle of a line"},
  };
  for (const Case& c : cases) {
    const std::string refusal = RefusalOf([&] { codetables::ParseManifest(c.text); });
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
  }
}

TEST(CodeTableFormat, aSetWhoseFilesDoNotMatchTheManifestIsRefusedWhole) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> spoil;
    const char* refusal;
  };
  // Each fault is made after a valid set was written, so the manifest still describes the unspoilt
  // files.
  const std::vector<Case> cases{
      {"no manifest", [](const TempDir& d) { std::filesystem::remove(d.file("ERASupport.manifest")); },
       "ERASupport.manifest is missing"},
      {"a table file missing",
       [](const TempDir& d) { std::filesystem::remove(d.file("ClaimStatusCodes.tsv")); },
       "ClaimStatusCodes.tsv is missing"},
      {"a table file cut short",
       [](const TempDir& d) { std::filesystem::resize_file(d.file("ERAMOAREMARKS.tsv"), 20); },
       "ERAMOAREMARKS.tsv has 20 bytes; the manifest says"},
      {"a table file changed, same length",
       [](const TempDir& d) {
         // Turning "receipt" into "Receipt" changes one byte and leaves the length alone, so the
         // length check passes and the checksum has to find it.
         std::string text = fixtures::ReadAll(d.file("ClaimStatusCategoryCodes.tsv"));
         text[text.find("receipt")] = 'R';
         d.write("ClaimStatusCategoryCodes.tsv", text);
       },
       "ClaimStatusCategoryCodes.tsv does not match its checksum"},
      {"a table file from another set",
       [](const TempDir& d) {
         // The texts of "v1" and "v2" are equally long, so this file is valid by itself and has
         // the right length. Only its checksum shows that it belongs to another set.
         d.write("EDICodeDescriptions.tsv", codetables::FormatTable(TablesOf("v2")[4]));
       },
       "EDICodeDescriptions.tsv does not match its checksum"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case keeps the damage of one from reaching the next.
    TempDir dir;
    codetables::WriteSet(dir.dir(), TablesOf("v1"));
    c.spoil(dir);
    const std::string refusal = RefusalOf([&] { codetables::ReadSet(dir.dir()); });
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
  }
}

TEST(CodeTableFormat, theWriterWritesOnlySetsTheProgramAccepts) {
  struct Case {
    const char* what;
    std::function<void(std::vector<CodeTable>&)> change;
    const char* refusal;
  };
  // The changes go by table order: index 2 is ClaimStatusCategoryCodes, whose added row has one
  // value for two columns, and index 3 is ClaimStatusCodes, whose first code, 20, is added again.
  const std::vector<Case> cases{
      {"a table left out", [](auto& t) { t.pop_back(); }, "The set has no table EDICodeDescriptions"},
      {"a table twice", [](auto& t) { t.push_back(t[0]); }, "each once"},
      {"a row of the wrong width", [](auto& t) { t[2].rows.push_back({"A9"}); },
       "a row has 1 values for 2 columns"},
      {"a code twice", [](auto& t) { t[3].rows.push_back(t[3].rows[0]); }, "repeats the code 20"},
      {"no Description", [](auto& t) { t[0].columns[1] = "Text"; }, "has no column Description"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::vector<CodeTable> tables = TablesOf("v1");
    c.change(tables);
    const std::string refusal = RefusalOf([&] { codetables::WriteSet(dir.dir(), tables); });
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.what << ": " << refusal;
    // A folder without a manifest is refused by ReadSet, so a write that was turned down must not
    // leave one behind that would vouch for a bad set.
    EXPECT_FALSE(std::filesystem::exists(dir.file(codetables::kManifestFile))) << c.what;
  }
}

TEST(CodeTableFormat, theSampleSetIsAValidSet) {
  TempDir dir;
  codetables::WriteSet(dir.dir(), codetables::SampleTables());
  // ReadSet does the checking here: it throws if the sample breaks any rule of the format, and
  // that fails the test.
  const std::vector<CodeTable> read = codetables::ReadSet(dir.dir());
  ASSERT_EQ(read.size(), 5u);
  for (const CodeTable& t : read) EXPECT_FALSE(t.rows.empty()) << t.name;
}

}  // namespace

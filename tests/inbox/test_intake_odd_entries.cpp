// The odd entries of the work folder: a named pipe, links to a file or a folder outside, and a
// file whose name is not UTF-8. Intake takes in only files themselves and says what it left;
// a report of any name, once taken in, opens in the report view.
#include <algorithm>

#include "ReportViewFixture.h"
#include "fixtures/PipeWatch.h"

namespace {

using namespace reportviewtest;

TEST_F(ReportView, intakeLeavesPipesAndLinksInTheWorkFolderAndSaysWhy) {
  fixtures::TempDir outside;
  const std::string secret = outside.write("passwd", "root:x:0:0:root:/root:/bin/bash\n");
  fs::create_directories(outside.file("reports"));
  outside.write("reports/INSIDE.TXT", "a report in a linked folder");
  fixtures::PipeWatch pipe(gWorkDir + "PIPE.999");
  ASSERT_TRUE(pipe.Made());
  fs::create_symlink(secret, gWorkDir + "PASSWD.999");
  fs::create_symlink(outside.file("reports"), gWorkDir + "LINKED");
  fs::create_directories(gWorkDir + "Other");  // a folder of its own is no report and is not named
  Waiting("REPORT.TXT", "a report");

  const std::size_t before = answers.Texts().size();
  inbox->ImportNew(gWorkDir, gReportDir);
  EXPECT_FALSE(pipe.Waited()) << "intake waited on the named pipe";

  const std::vector<std::string> texts = answers.Texts();
  std::vector<std::string> said(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said, (std::vector<std::string>{
                      "LINKED is left in " + gWorkDir +
                          ": it is a symbolic link, not a file, and only files are taken in.",
                      "PASSWD.999 is left in " + gWorkDir +
                          ": it is a symbolic link, not a file, and only files are taken in.",
                      "PIPE.999 is left in " + gWorkDir +
                          ": it is a named pipe, not a file, and only files are taken in.",
                  }));
  const std::vector<CatalogueRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fileName, "REPORT.TXT");
  EXPECT_EQ(Stored(), std::vector<std::string>{"REPORT.TXT"});
  EXPECT_FALSE(fs::exists(fs::symlink_status(gReportDir + "PASSWD.999")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(gReportDir + "LINKED")));
  // The entries stay as they were, and so do the files they point to.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(gWorkDir + "PIPE.999")));
  EXPECT_TRUE(fs::is_symlink(gWorkDir + "PASSWD.999"));
  EXPECT_TRUE(fs::is_symlink(gWorkDir + "LINKED"));
  EXPECT_EQ(fixtures::ReadAll(secret), "root:x:0:0:root:/root:/bin/bash\n");
  EXPECT_EQ(fixtures::ReadAll(outside.file("reports/INSIDE.TXT")), "a report in a linked folder");
}

// A file named as one of the report folder's own files (its tables, the hold's lock file) would
// take that file's place there: it is left where it is, and said.
TEST_F(ReportView, aFileNamedAsOneOfTheReportFoldersOwnFilesIsLeftAndSaid) {
  const char* names[] = {"tables.sqlite", "TABLES.SQLITE-WAL", "Rejectionstmp.lock"};
  for (const char* name : names) Waiting(name, "not a report");
  Waiting("REPORT.TXT", "a report");
  const std::size_t before = answers.Texts().size();
  inbox->ImportNew(gWorkDir, gReportDir);
  const std::vector<std::string> texts = answers.Texts();
  std::vector<std::string> said(texts.begin() + static_cast<std::ptrdiff_t>(before), texts.end());
  std::sort(said.begin(), said.end());
  const std::string why = ": the report folder keeps a file of that name for the program's own use, so it is not "
                          "taken in.";
  EXPECT_EQ(said, (std::vector<std::string>{"Rejectionstmp.lock is left in " + gWorkDir + why,
                                            "TABLES.SQLITE-WAL is left in " + gWorkDir + why,
                                            "tables.sqlite is left in " + gWorkDir + why}));
  for (const char* name : names) EXPECT_TRUE(fs::exists(gWorkDir + name)) << name;
  const std::vector<CatalogueRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fileName, "REPORT.TXT");
  EXPECT_FALSE(fs::exists(gReportDir + "TABLES.SQLITE"));
  EXPECT_FALSE(fs::exists(gReportDir + "REJECTIONSTMP.LOCK"));
}

// The transfer methods hand each downloaded file to intake one by one.
TEST_F(ReportView, aPipeOrALinkHandedOverByATransferIsLeftAndSaid) {
  fixtures::TempDir outside;
  const std::string secret = outside.write("claims.837", "not a report of this receiver");
  fixtures::PipeWatch pipe(gWorkDir + "PIPE.999");
  ASSERT_TRUE(pipe.Made());
  fs::create_symlink(secret, gWorkDir + "NOTICE.TXT");
  fs::create_symlink(outside.dir(), gWorkDir + "FOLDER.999");
  fs::create_symlink(outside.file("gone"), gWorkDir + "DANGLING.999");
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"PIPE.999", "a named pipe"},
               {"NOTICE.TXT", "a symbolic link"},
               {"FOLDER.999", "a symbolic link"},
               {"DANGLING.999", "a symbolic link"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = answers.Texts().size();
    inbox->AddFile(gWorkDir + c.name, false, false, "");
    ASSERT_EQ(answers.Texts().size(), before + 1);
    EXPECT_EQ(answers.Texts().back(), std::string(c.name) + " is left in " + gWorkDir + ": it is " + c.kind +
                                          ", not a file, and only files are taken in.");
    EXPECT_TRUE(fs::exists(fs::symlink_status(gWorkDir + c.name)));
  }
  EXPECT_FALSE(pipe.Waited()) << "intake waited on the named pipe";
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(fixtures::ReadAll(secret), "not a report of this receiver");
}

TEST_F(ReportView, aReportWhoseNameIsNotUtf8IsTakenInAndShown) {
  // "résumé.txt" with its é as one Latin-1 byte, as an older clearinghouse names files.
  const std::string name = "r\xE9sum\xE9.txt", stored = "R\xE9SUM\xE9.TXT";
  Waiting(name, "Claims accepted: 3\r\nClaims rejected: 0\r\n");
  inbox->ImportNew(gWorkDir, gReportDir);
  EXPECT_EQ(Stored(), std::vector<std::string>{stored});
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0].fileName, stored);

  View(stored);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Claims accepted: 3", "Claims rejected: 0"}));
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
}

}  // namespace

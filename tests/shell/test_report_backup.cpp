// The backup and restore of the receiver data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/ZipArchive.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/ReportBackup.h"

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;  // relative path ("/" at the end for a folder) -> content

// A receiver data folder: its catalogue, reports, and the 835 and Archive subfolders with
// catalogues and files of their own.
class ReportBackup : public ::testing::Test {
 protected:
  ReportBackup() {
    Catalogue(folder, {"AB1.999", "AB2.277"});
    Catalogue(folder + "835/", {"ERA1.835"});
    Catalogue(folder + "Archive/", {"OLD.999"});
    for (const char* file : {"AB1.999", "AB2.277", "835/ERA1.835", "Archive/OLD.999"})
      temp.write(std::string("AV_123/") + file, std::string("ISA*report ") + file + "~");
    fs::create_directories(folder + "Other");
  }

  // A catalogue (tables.sqlite) in the folder with a row per file name.
  static void Catalogue(const std::string& dir, const std::vector<std::string>& files) {
    fs::create_directories(dir);
    db::Connection c(dir);
    c.Execute("CREATE TABLE ediFiles (FileName Char(60))");
    for (const std::string& f : files) {
      db::Query q(&c);
      q.SQL.Add("Insert Into ediFiles (FileName) Values (:f)");
      q.ParamByName("f").SetString(f);
      q.ExecSQL();
    }
  }
  static std::vector<std::string> CatalogueRows(const std::string& dir) {
    db::Connection c(dir);
    db::Query q(&c);
    q.SQL.Add("Select FileName From ediFiles Order By FileName");
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) rows.push_back(q.FieldByName("FileName").AsString());
    return rows;
  }

  // Every folder and file below root with its content.
  static Tree Contents(const std::string& root) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const std::string rel = e.path().lexically_relative(root).generic_string();
      if (e.is_directory()) {
        tree[rel + "/"] = "";
        continue;
      }
      const std::string bytes = fixtures::ReadAll(e.path().string());
      // A table file by its size and a digest, so that a difference stays readable.
      tree[rel] = rel.find(db::kFolderDatabase) == std::string::npos
                      ? bytes
                      : std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }
    return tree;
  }
  // The names in the folder beside the reports folder: no staging folder may stay behind.
  std::vector<std::string> Beside() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fixtures::TempDir temp;
  std::string folder = temp.dir() + "AV_123/";
  fixtures::TempDir elsewhere;  // where backups are kept
  std::string backup = elsewhere.file("reports.zip");
};

TEST_F(ReportBackup, aRestoreBringsBackTheFolderAsItWasBackedUp) {
  // A workstation still writing: its rows are in the table file's journal, not in the file.
  db::Connection writer(folder);
  writer.Execute("Insert Into ediFiles (FileName) Values ('LIVE.999')");
  BackupReportFolder(folder, backup);
  writer.Disconnect();
  const Tree backedUp = Contents(folder);

  // Afterwards the folder changes: a report comes, one goes, a catalogue row goes.
  temp.write("AV_123/NEW.999", "new");
  fs::remove(folder + "AB2.277");
  db::Connection(folder).Execute("Delete From ediFiles Where FileName = 'AB1.999'");
  fs::remove_all(folder + "Other");

  int closed = 0;
  RestoreReportFolder(backup, folder, [&] {
    // The connections let go while the folder is still the old one.
    EXPECT_TRUE(fs::exists(folder + "NEW.999"));
    ++closed;
  });

  EXPECT_EQ(closed, 1);
  EXPECT_EQ(CatalogueRows(folder), (std::vector<std::string>{"AB1.999", "AB2.277", "LIVE.999"}));
  EXPECT_EQ(CatalogueRows(folder + "835/"), std::vector<std::string>{"ERA1.835"});
  EXPECT_EQ(CatalogueRows(folder + "Archive/"), std::vector<std::string>{"OLD.999"});
  Tree restored = Contents(folder);
  Tree expected = backedUp;
  // The table files are compared by their rows above; their journals are not part of a backup.
  for (Tree* tree : {&restored, &expected})
    std::erase_if(*tree, [](const auto& entry) { return entry.first.find("tables.sqlite") != std::string::npos; });
  EXPECT_EQ(restored, expected);
  EXPECT_EQ(Beside(), std::vector<std::string>{"AV_123"});
}

// An archive made by hand: entries with content, and with a Unix file type where given.
struct Entry {
  std::string name;
  std::string content;
  unsigned type = 0;  // S_IFLNK for a link
};

void MakeZip(const std::string& path, const std::vector<Entry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const Entry& e : entries) {
    zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << e.name;
    if (e.type != 0)
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>((e.type | 0777) << 16));
  }
  ASSERT_EQ(zip_close(archive), 0);
}

TEST_F(ReportBackup, anArchiveThatWouldWriteOutsideOrIsBrokenChangesNothing) {
  BackupReportFolder(folder, backup);
  const std::string whole = fixtures::ReadAll(backup);
  const Tree before = Contents(folder);

  struct Case {
    const char* name;
    std::vector<Entry> entries;  // none: the file holds raw instead
    std::string raw;
    bool refused;  // an entry refused rather than an archive that cannot be read
  };
  const Case cases[] = {
      {"parent step", {{"AB1.999", "x"}, {"../x", "outside"}}, "", true},
      {"parent step inside a path", {{"Archive/../../x", "outside"}}, "", true},
      {"absolute path", {{"/tmp/quorvane-restore-x", "outside"}}, "", true},
      {"backslash path", {{"..\\x", "outside"}}, "", true},
      {"drive letter", {{"C:x", "outside"}}, "", true},
      {"link", {{"AB1.999", "x"}, {"Archive", "/etc", S_IFLNK}}, "", true},
      {"cut off", {}, whole.substr(0, whole.size() / 2), false},
      {"not an archive", {}, "ISA*00*not a zip~", false},
      {"no entries", {}, std::string("PK\x05\x06", 4) + std::string(18, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = elsewhere.file(std::string("case.zip"));
    if (c.entries.empty()) {
      elsewhere.write("case.zip", c.raw);
    } else {
      MakeZip(file, c.entries);
    }
    bool closed = false;
    try {
      RestoreReportFolder(file, folder, [&closed] { closed = true; });
      ADD_FAILURE() << "restored";
    } catch (const os::ZipEntryRefused& e) {
      EXPECT_TRUE(c.refused) << e.what();
    } catch (const std::exception& e) {
      EXPECT_FALSE(c.refused) << e.what();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(Contents(folder), before);
    EXPECT_EQ(Beside(), std::vector<std::string>{"AV_123"});
    EXPECT_FALSE(fs::exists("/tmp/quorvane-restore-x"));
    EXPECT_FALSE(fs::exists(temp.file("x")));
  }

  // A backup kept inside the folder would be deleted with the folder's old content.
  fs::copy_file(backup, folder + "Archive/reports.zip");
  const Tree withBackup = Contents(folder);
  EXPECT_THROW(RestoreReportFolder(folder + "Archive/reports.zip", folder, nullptr), std::runtime_error);
  EXPECT_EQ(Contents(folder), withBackup);
}

TEST_F(ReportBackup, theDialogBacksUpAndRestoresAfterAskingAndSaysHowItWent) {
  ui::ScriptedAnswerer answers;
  TfrmReportBackup dialog;
  int closed = 0;
  dialog.CloseConnections = [&closed] { ++closed; };
  const std::string refused = elsewhere.file("refused.zip");
  MakeZip(refused, {{"../x", "outside"}});

  answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
    answers.AnswerFile(backup);
    dialog.btnBackup->click();
    temp.write("AV_123/NEW.999", "new");
    answers.AnswerFile(backup).Answer(ui::Button::No);
    dialog.btnRestore->click();  // declined: the new report stays
    EXPECT_TRUE(fs::exists(folder + "NEW.999"));
    answers.AnswerFile(backup).Answer(ui::Button::Yes);
    dialog.btnRestore->click();
    answers.AnswerFile(refused).Answer(ui::Button::Yes);
    dialog.btnRestore->click();
    answers.AnswerFile("");  // cancelled
    dialog.btnBackup->click();
  });
  dialog.Execute(folder, "AV_123.zip");

  EXPECT_FALSE(fs::exists(folder + "NEW.999"));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(answers.Pending(), 0u);
  const std::string question = "The reports in " + folder + " will be replaced with those of the backup " + backup +
                               ". Do you want to continue?";
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{
                "The reports were backed up to " + backup + ".", question, question,
                "The reports were restored from " + backup + ".",
                "The reports in " + folder + " will be replaced with those of the backup " + refused +
                    ". Do you want to continue?",
                "The backup " + refused + " was not restored: the entry \"../x\" leads out of the folder."}));
  const auto& shown = answers.AllShown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[1].file.proposedName, "AV_123.zip");
}

TEST_F(ReportBackup, theFileDialogsStartInTheDocumentsFolderOrElseInTheHomeFolder) {
  for (bool documents : {true, false}) {
    SCOPED_TRACE(documents ? "with Documents" : "without Documents");
    ScopedRegistry reg;
    fixtures::TempDir clerk;
    ScopedEnv home("HOME", clerk.dir());
    if (documents) fs::create_directories(clerk.file("Documents"));
    ui::ScriptedAnswerer answers;
    TfrmReportBackup dialog;
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      answers.AnswerFile("");  // cancelled
      dialog.btnBackup->click();
      answers.AnswerFile("");
      dialog.btnRestore->click();
    });
    dialog.Execute(folder, "AV_123.zip");
    const std::string start = documents ? clerk.dir() + "Documents/" : clerk.dir();
    const auto& shown = answers.AllShown();
    ASSERT_EQ(shown.size(), 3u);  // the dialog, then its two pickers
    EXPECT_EQ(shown[1].file.initialDir, start);
    EXPECT_EQ(shown[2].file.initialDir, start);
    EXPECT_TRUE(answers.Texts().empty());
  }
}

}  // namespace

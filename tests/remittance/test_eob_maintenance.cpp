// The 835 viewer's maintenance commands on the catalogue: deleting an EOB's working tables (alone
// and as part of Archive Check) under the EOB's lock and only inside the ERA folder, the
// Archived marks over the rows the grid lists, the hide filter, Mark All Printed and Fix
// Archived Status, and the transaction note type fix in the practice.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "MaintenanceFixture.h"
#include "platform/os/Files.h"

namespace eobtest {
namespace {

// These texts are compared character for character with the messages the commands show, so a
// change of wording on either side makes the tests fail.
const char* const kDeleteQuestion = "Do you want to delete the working tables. All progress for the EOB will be lost.";
const char* const kLocked = "This EOB appears to be locked by another user.";
const char* const kNoFolder = "Working tables for this EOB do not exists.";
const char* const kDeleted = "Directory sucessfully deleted";
const char* const kNotDeleted = "Unable to delete directory";
const char* const kArchiveQuestion = "Do you want to archive this check?";

using Texts = std::vector<std::string>;

// Each test starts with three EOBs in the catalogue: 1 and 2 are the two sets of A.835, and 3 is
// the single set of B.835. A test that acts on one EOB can so watch a neighbour from the same
// file, and a test that acts on a file can watch an EOB outside it.
class EobMaintenance : public MaintenanceTest {
 protected:
  EobMaintenance() {
    TakeIn("A.835", {SetSpec{.st02 = "0001", .payer = "ALPHA"}, SetSpec{.st02 = "0002", .payer = "BRAVO"}});
    TakeIn("B.835", {SetSpec{.st02 = "0001", .payer = "CHARLIE"}}, "000000002");
    // The viewer's way of showing a folder is replaced by a recorder that reports success, so a
    // test can check which folder the clerk would have seen.
    frm835View->OpenFolder = [this](const std::string& folder) {
      opened.push_back(folder);
      return true;
    };
  }
  // EOB 1's working folder with a table in it, as a reading leaves it.
  std::string MakeWorkingFolder() {
    // The viewer itself is asked for the path, so the tables lie exactly where its delete command
    // will look.
    const std::string folder = frm835View->EobWorkingFolder(1);
    os::ForceDirectories(folder);
    db::Connection(folder).Execute("Create Table ERA1000 (ClaimID Integer)");
    return folder;
  }
  // A connection is asked for its file name, so the name is not repeated here. The tests also call
  // this after the folder is deleted and then expect no file, so constructing a connection must
  // not create one.
  std::string Database(const std::string& folder) { return db::Connection(folder).DatabaseFile(); }

  std::vector<std::string> opened;  // folders shown to the clerk
};

// ---- Delete Working Tables ----

TEST_F(EobMaintenance, deleteWorkingTablesRemovesTheFolderAndKeepsWhatIsNotItsTables) {
  struct Case {
    const char* name;
    bool folder;     // the EOB has a working folder
    bool stray;      // a file of the clerk's lies in it
    bool held;       // another workstation applies the EOB
    // Empty when no question is expected: a missing folder and a lock held elsewhere are both
    // reported before the clerk is asked anything.
    std::optional<ui::Button> answer;
    Texts shown;
    // Folder and tables are judged apart because a stray file gives a mixed result: the folder
    // stays, but the database file in it is gone.
    bool folderAfter, tablesAfter;
  };
  const Case cases[] = {
      {"no working folder", false, false, false, {}, {kNoFolder}, false, false},
      {"the clerk says no", true, false, false, ui::Button::No, {kDeleteQuestion}, true, true},
      {"deleted", true, false, false, ui::Button::Yes, {kDeleteQuestion, kDeleted}, false, false},
      {"a file left behind", true, true, false, ui::Button::Yes, {kDeleteQuestion, kNotDeleted}, true, false},
      {"another workstation applies it", true, false, true, {}, {kLocked}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    opened.clear();
    const std::string folder = frm835View->EobWorkingFolder(1);
    // A case may leave its folder behind, as the refused deletion does, so it is cleared first and
    // then built as the case asks.
    std::filesystem::remove_all(folder);
    if (c.folder) MakeWorkingFolder();
    if (c.stray) os::WriteFileAtomic(folder + "notes.txt", "the clerk's notes");
    std::unique_ptr<fixtures::ChildProcess> peer;
    // The lock is held from a child process, as another workstation would hold it. The pointer
    // lives to the end of the loop body, so the peer outlasts the command under test.
    if (c.held) peer = Hold(1);
    // The recorded texts add up over the cases, so this count marks where the messages of this
    // case begin. The first two cases show one text each, so the third is compared from index 2
    // on.
    const size_t before = answers.Texts().size();
    WhileViewing([&] {
      Focus(1);
      // The answer has to be queued before the trigger, because the question comes up while the
      // command runs.
      if (c.answer) answers.Answer(*c.answer);
      frm835View->DeleteWorkingTables1->trigger();
    });
    const Texts all = answers.Texts();
    EXPECT_EQ(Texts(all.begin() + static_cast<long>(before), all.end()), c.shown);
    EXPECT_EQ(os::DirectoryExists(folder), c.folderAfter);
    EXPECT_EQ(os::FileExists(Database(folder)), c.tablesAfter);
    if (c.stray) {
      EXPECT_TRUE(os::FileExists(folder + "notes.txt")) << "no file of the clerk's is lost";
      EXPECT_EQ(opened, std::vector<std::string>{folder}) << "the folder is shown with what is left";
    } else {
      EXPECT_TRUE(opened.empty());
    }
    // Deleting the tables is not archiving: the mark stays False even when the folder is gone.
    EXPECT_EQ(Value(1, "Archived"), "False");
  }
}

TEST_F(EobMaintenance, aWorkingFolderThatWouldLeaveTheEraFolderIsNotTouched) {
  // Files outside the ERA folder that a careless chart prefix or a link would reach.
  const std::string outside = report.dir() + "outside/";
  os::ForceDirectories(outside);
  // This file is the witness: it lies where both cases lead, and its content is compared after
  // each attempt.
  os::WriteFileAtomic(outside + "tables.sqlite", "not the EOB's");
  struct Case {
    const char* name;
    const char* prefix;  // "" without the chart prefix
    bool link;           // the EOB's folder is a link to the outside folder
  };
  const Case cases[] = {
      {"a prefix with a path in it", "x/../../outside", false},
      {"a link to another folder", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first character tells an empty prefix from a filled one. The link case so runs with the
    // prefix switched off, and the EOB's folder is then plainly named 1.
    frm835Setup->cbUsePrefix->setChecked(*c.prefix != 0);
    frm835Setup->edtPrefix->setText(c.prefix);
    // A path with .. in it resolves only if the directories it passes through exist, so 1-x is
    // made for the prefix of the first case.
    os::ForceDirectories(EraFolder() + "1-x");
    const std::string folder = frm835View->EobWorkingFolder(1);
    // This call throws when the name is already taken, so nothing earlier in the test may create
    // the folder of EOB 1.
    if (c.link) std::filesystem::create_directory_symlink(outside, EraFolder() + "1");
    WhileViewing([&] {
      Focus(1);
      frm835View->DeleteWorkingTables1->trigger();
    });
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and leaves the rest of its wording open.
    EXPECT_EQ(answers.Last().text.rfind("The working folder " + folder + " is not a folder of the ERA folder", 0), 0u)
        << answers.Last().text;
    EXPECT_EQ(fixtures::ReadAll(outside + "tables.sqlite"), "not the EOB's");
  }
}

// ---- Archive Check ----

TEST_F(EobMaintenance, archiveCheckDeletesTheWorkingTablesAndMarksTheEobWhateverTheyWere) {
  // The tool button and the menu entry carry different captions, but the cases below expect the
  // same course of questions and results from both.
  EXPECT_EQ(frm835View->tbDeleteReport->toolTip().toStdString(), "Delete Report");
  EXPECT_EQ(frm835View->tbDeleteReport->text().toStdString(), "Archive Check");
  EXPECT_EQ(frm835View->DeleteReport1->text().toStdString(), "Delete Report");
  struct Case {
    const char* name;
    bool fromGrid;  // the context menu's "Delete Report", else the tool button
    bool folder, held;
    std::vector<ui::Button> answers;
    Texts shown;
    // The mark follows the first question and not the fate of the tables: Yes and then No gives
    // True with the folder kept. In these cases only the lock of another workstation prevents it
    // after a Yes.
    const char* archived;
    bool folderAfter;
  };
  const Case cases[] = {
      {"the clerk says no", false, true, false, {ui::Button::No}, {kArchiveQuestion}, "False", true},
      {"no working folder", true, false, false, {ui::Button::Yes}, {kArchiveQuestion, kNoFolder}, "True", false},
      {"the tables are kept", false, true, false, {ui::Button::Yes, ui::Button::No},
       {kArchiveQuestion, kDeleteQuestion}, "True", true},
      {"the tables are deleted", true, true, false, {ui::Button::Yes, ui::Button::Yes},
       {kArchiveQuestion, kDeleteQuestion, kDeleted}, "True", false},
      {"another workstation applies it", false, true, true, {ui::Button::Yes}, {kArchiveQuestion, kLocked}, "False",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases leave EOB 1 marked, so without this reset an expected False could fail and an
    // expected True would prove nothing.
    Sql("Update EOBS Set Archived = False");
    const std::string folder = frm835View->EobWorkingFolder(1);
    std::filesystem::remove_all(folder);
    if (c.folder) MakeWorkingFolder();
    std::unique_ptr<fixtures::ChildProcess> peer;
    if (c.held) peer = Hold(1);
    const size_t before = answers.Texts().size();
    WhileViewing([&] {
      Focus(1);
      // All answers are queued ahead, since the second question comes up within the same trigger.
      for (ui::Button b : c.answers) answers.Answer(b);
      (c.fromGrid ? frm835View->DeleteReport1 : frm835View->tbDeleteReport)->trigger();
      EXPECT_EQ(Grid().Text(Grid().FocusedRow(), "Archived"), c.archived) << "the grid shows the mark";
    });
    const Texts all = answers.Texts();
    EXPECT_EQ(Texts(all.begin() + static_cast<long>(before), all.end()), c.shown);
    EXPECT_EQ(Value(1, "Archived"), c.archived);
    // EOB 2 comes from the same file as EOB 1, so a mark set by file name instead of by EOB would
    // show here.
    EXPECT_EQ(Value(2, "Archived"), "False");
    EXPECT_EQ(os::DirectoryExists(folder), c.folderAfter);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"1", "2", "3"})) << "the EOB waits in the catalogue for the archive run";
  }
}

// ---- Marks and the filter ----

TEST_F(EobMaintenance, listMarksChangeExactlyTheRowsTheGridListsAndTheHideFilterShowsTheRest) {
  const char* const kMark = "Are you sure you want to mark all listed EOBs as Archived?";
  const char* const kUnmark = "Are you sure you want to mark all listed EOBs as not Archived?";
  // Reads the marks by EOB number and not from the grid, so the EOBs that a filter hides are seen
  // as well.
  auto archived = [&] { return std::vector<std::string>{Value(1, "Archived"), Value(2, "Archived"), Value(3, "Archived")}; };
  auto fileFilter = [&](const std::string& file) {
    Grid().SetFilter({{{"FileName", ui::FilterOp::Equal, file}}, ""});
  };
  WhileViewing([&] {
    fileFilter("A.835");
    answers.Answer(ui::Button::No);
    frm835View->MarkThisListArchived1->trigger();
    EXPECT_EQ(archived(), (std::vector<std::string>{"False", "False", "False"}));

    answers.Answer(ui::Button::Yes);
    frm835View->MarkThisListArchived1->trigger();
    EXPECT_EQ(archived(), (std::vector<std::string>{"True", "True", "False"})) << "only the file's EOBs";
    EXPECT_EQ(Grid().Text(0, "Archived"), "True");

    fileFilter("NO SUCH FILE.835");
    // The question comes even when no row is listed, so an answer is needed here, and the unmark
    // question appears twice in the final list.
    answers.Answer(ui::Button::Yes);
    frm835View->UnmarkThisListArchived1->trigger();
    EXPECT_EQ(archived(), (std::vector<std::string>{"True", "True", "False"})) << "an empty list marks nothing";

    Grid().ClearFilter();
    // EOBs 1 and 2 are archived by now, so only 3 stays listed. The command asks nothing and works
    // through the grid's filter, as the filter bar shows.
    frm835View->HideArchivedEOBs1->trigger();
    EXPECT_EQ(Grid().RowCount(), 1);
    EXPECT_EQ(Grid().Text(0, "ID"), "3");
    EXPECT_EQ(Grid().FilterBarText(), "(Archived = False)");
    EXPECT_TRUE(frm835View->Tools1->isEnabled());

    // With the hide filter still on, only EOB 3 would be listed and 1 and 2 would keep their
    // marks, so the filter is cleared before unmarking.
    Grid().ClearFilter();
    answers.Answer(ui::Button::Yes);
    frm835View->UnmarkThisListArchived1->trigger();
    EXPECT_EQ(archived(), (std::vector<std::string>{"False", "False", "False"}));
  });
  EXPECT_EQ(answers.Texts(), (Texts{kMark, kMark, kUnmark, kUnmark}));
}

TEST_F(EobMaintenance, markAllPrintedAndFixArchivedStatusChangeTheCatalogueWhileTheArchiveIsShown) {
  // The null is what Fix Archived Status has to turn into False. The printed EOB 3 gives a mixed
  // start, so a refused Mark All Printed can be seen to change nothing in either direction.
  Sql("Update EOBS Set Archived = Null Where ID = 2");
  Sql("Update EOBS Set Printed = True Where ID = 3");
  auto column = [&](const std::string& name) {
    return std::vector<std::string>{Value(1, name), Value(2, name), Value(3, name)};
  };
  WhileViewing(
      [&] {
        answers.Answer(ui::Button::No);
        frm835View->MarkAllPrinted1->trigger();
        EXPECT_EQ(column("Printed"), (std::vector<std::string>{"False", "False", "True"}));
        answers.Answer(ui::Button::Yes);
        frm835View->MarkAllPrinted1->trigger();
        EXPECT_EQ(column("Printed"), (std::vector<std::string>{"True", "True", "True"}));

        // No answer is queued, and the final list holds only the two print questions: this command
        // runs without asking.
        frm835View->FixArchivedStatus1->trigger();
        EXPECT_EQ(column("Archived"), (std::vector<std::string>{"False", "False", "False"}));
      },
      true);
  EXPECT_EQ(answers.Texts(), (Texts{"Do you want to mark all EOBs printed?", "Do you want to mark all EOBs printed?"}));
}

// ---- The transaction note type ----

TEST_F(EobMaintenance, changeTransactionNoteTypeTurnsOnlyStatementNotesIntoTransactionNotes) {
  const char* const kQuestion =
      "Are you sure you want to change all Statement Note documentation type to Transaction Note(Internal Use)";
  for (const char* type : {"S", "T", "P", "S", ""}) practice.AddCharge({{"Documentation Type", std::string(type)}});
  auto types = [&] {
    std::vector<std::string> out;
    db::Query q(&practice.Db());
    q.SQL.Add("Select \"Documentation Type\" From MWTRN Order By \"Entry Number\"");
    q.Open();
    // Null and empty are kept apart, and trailing blanks are cut, so a padded column compares
    // equal to the bare letter.
    for (; !q.Eof(); q.Next()) out.push_back(q.Fields(0).IsNull() ? "null" : db::RTrim(q.Fields(0).AsString()));
    return out;
  };
  // Read back from the table, so the test does not depend on whether the empty type is stored as
  // null or as an empty text.
  const std::vector<std::string> before = types();
  // The test stops here on any other count, because positions 0 and 3 are changed below and must
  // be the two S charges.
  ASSERT_EQ(before.size(), 5u);
  WhileViewing([&] {
    answers.Answer(ui::Button::No);
    frm835View->ChangeTransactionNoteType1->trigger();
    EXPECT_EQ(types(), before);
    answers.Answer(ui::Button::Yes);
    frm835View->ChangeTransactionNoteType1->trigger();
  });
  std::vector<std::string> expected = before;
  expected[0] = expected[3] = "T";
  EXPECT_EQ(types(), expected);
  // The refusal ends without a closing message; only the confirmed run adds one.
  EXPECT_EQ(answers.Texts(), (Texts{kQuestion, kQuestion, "Update finished."}));
}

}  // namespace
}  // namespace eobtest

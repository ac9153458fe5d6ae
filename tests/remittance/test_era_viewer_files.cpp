// The 835 viewer's commands on the focused EOB's stored 835 file: searching the stored files,
// the file filter, copying, exporting and opening the file, the working folder, and deleting
// the checks of a file after copying it away.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "ViewerFixture.h"
#include "platform/db/Table.h"
#include "shell/OutputWindow.h"
#include "shell/RegistryHelpers.h"

using eobtest::Grid;
using eobtest::Interchange;
using eobtest::SetSpec;
using fixtures::ReadAll;

namespace {

// The tests compare these texts with the viewer's messages character for character, so a change of
// wording in the viewer has to be repeated here.
const char* const kWorkingTablesQuestion =
    "Have you deleted the working tables for each of the checks associated with this file?";
const char* const kDeleteQuestion = "Continue and Delete the Associated Checks?";
const char* const kNotVerified = "File copy could not be verified.";
const char* const kCopyError = "An Error occured while copying the file.";
const char* const kContinueQuestion = "Do you wish to continue searching?";
const char* const kFoundHere = "Text is found in the current file.";
const char* const kNoFile = "No file found.";

}  // namespace

class EraViewerFilesTest : public eobtest::ViewerTest {
 protected:
  // The windows are made in the constructor because the derived fixtures take files in from their
  // own constructors, which already need frm835View.
  EraViewerFilesTest() { CreateWindows(); }

  // Writes the segments as a file in the work folder and hands its path to AddFile, which stores a
  // copy in the ERA folder under the same name and catalogues its EOBs. The name is catalogued in
  // capitals: a.835 appears in the grid as A.835.
  void TakeIn(const std::string& name, const eobtest::Segments& segments) {
    frm835View->AddFile(work.write(name, eobtest::Text(segments)), EraFolder(), '*', ':', '~');
  }
  // One file holding one set: the date orders the grid, the check number marks the file's text.
  void TakeInOne(const std::string& name, const std::string& date, const std::string& check) {
    // The interchange number is the same for each file made here, so files differ by name, date
    // and check number alone.
    TakeIn(name, Interchange("000000001", {SetSpec{.date = date, .check = check}}));
  }

  // Runs body while the viewer is shown over the catalogue (or its archive).
  void WhileShown(const std::function<void(Tfrm835View&)>& body, bool archive = false) {
    // The body runs inside the answer to the modal window. Without this flag, a viewer that never
    // opened would skip every expectation in the body and the test would still pass.
    bool shown = false;
    // The answer has to be queued before ViewReports, which shows the window modally. An ASSERT
    // that fails inside the body leaves just the body, not the calling test.
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      shown = true;
      body(*frm835View);
    });
    frm835View->ViewReports(EraFolder(), ExportDir(), archive);
    ASSERT_TRUE(shown);
  }

  // Names the folder without creating it; a test that needs it there calls ForceDirectories. The
  // closing slash lets file names be appended directly.
  std::string ExportDir() const { return work.dir() + "export/"; }

  // Focuses the first grid row whose column holds value.
  static void FocusWhere(Tfrm835View& v, const std::string& field, const std::string& value) {
    // The comparison is exact, so "TWO.835" does not find "Two.835". When several rows hold the
    // value, the first in grid order is taken.
    for (int row = 0; row < v.grdReports->RowCount(); ++row) {
      if (v.grdReports->Text(row, field) == value) {
        v.grdReports->FocusRow(row);
        return;
      }
    }
    // FAIL returns from this helper only. The test is marked as failed but goes on with whatever
    // row was focused before.
    FAIL() << "no row with " << field << " = " << value;
  }

  // The texts shown since the count given.
  std::vector<std::string> TextsSince(size_t from) const {
    const std::vector<std::string> all = answers.Texts();
    // The start is capped at the number of texts, so a count that is too high gives an empty list
    // instead of an iterator past the end. With three texts and from = 1, the last two are
    // returned.
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
};

// ---- Search ----

// Four files, one EOB each, in grid order A, B, C, D; each file's check number is its marker.
class EraViewerFilesSearch : public EraViewerFilesTest {
 protected:
  EraViewerFilesSearch() {
    // The ascending dates fix the grid rows: A is row 0, B row 1, C row 2 and D row 3. The cases
    // below give their rows by these numbers.
    TakeInOne("a.835", "20240101", "NEEDLEA");
    TakeInOne("b.835", "20240102", "NEEDLEB");
    TakeInOne("c.835", "20240103", "NEEDLEC");
    TakeInOne("d.835", "20240104", "NEEDLED");
  }
};

TEST_F(EraViewerFilesSearch, eachFindNextMovesOnAndTestsTheStoredFilesOfTheFollowingRows) {
  // start is the row focused before the search, down its direction, and focused the row expected
  // afterwards. texts lists the messages the search has to show, empty for a silent hit.
  struct Case {
    const char* what;
    int start;
    std::string text;
    bool down;
    int focused;
    std::vector<std::string> texts;
  };
  // The search texts are in small letters while the files hold capitals, so case must not matter.
  // A search that ends on the grid's edge shows a message whether it found the text or not.
  // Starting at row 1 for "needleb", the search skips row 1, finds nothing in rows 2 and 3, and
  // ends on row 3 with "No file found.". Starting on the edge row itself, there is no row to move
  // to, and that row's own file is tested.
  const Case cases[] = {
      {"a match in a middle row is focused silently", 0, "needlec", true, 2, {}},
      {"upward too", 3, "NeedleB", false, 1, {}},
      {"the focused row itself is passed over", 1, "needleb", true, 3, {kNoFile}},
      {"a match in the last row", 0, "needled", true, 3, {kFoundHere}},
      {"a match in the first row, upward", 3, "needlea", false, 0, {kFoundHere}},
      {"no match downward ends on the last row", 0, "nowhere", true, 3, {kNoFile}},
      {"no match upward ends on the first row", 3, "nowhere", false, 0, {kNoFile}},
      {"on the last row already, its file is tested", 3, "needled", true, 3, {kFoundHere}},
      {"on the first row already, upward", 0, "needleb", false, 0, {kNoFile}},
  };
  WhileShown([&](Tfrm835View& v) {
    ASSERT_EQ(v.grdReports->RowCount(), 4);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      v.grdReports->FocusRow(c.start);
      // The texts of all cases pile up in one list, so each case compares those added after this
      // count.
      const size_t before = answers.Texts().size();
      answers.AnswerFind({{c.text, c.down}});
      v.tbSearchClick();
      EXPECT_EQ(v.grdReports->FocusedRow(), c.focused);
      EXPECT_EQ(TextsSince(before), c.texts);
      // A leftover answer would mean that the find dialog was not opened, or asked less often than
      // scripted.
      EXPECT_EQ(answers.Pending(), 0u);
    }
  });
}

TEST_F(EraViewerFilesSearch, aRowWhoseFileIsMissingHoldsNothing) {
  // The stored file goes but its catalogue row stays, so the search still comes to row 1 and finds
  // nothing to read there.
  ASSERT_TRUE(os::DeleteFile(EraFolder() + "b.835"));
  WhileShown([&](Tfrm835View& v) {
    v.grdReports->FocusFirst();
    // Every file holds the payee's name; each Find Next goes on from the row found before.
    answers.AnswerFind({{"good clinic", true}, {"good clinic", true}});
    // From row 0 the first Find Next passes row 1, whose file is gone, and stops silently on row
    // 2. The second moves to row 3, the last, and reports the hit there.
    v.tbSearchClick();
    EXPECT_EQ(v.grdReports->FocusedRow(), 3);
    // One text in all: the missing file is passed over without a message of its own.
    EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kFoundHere}));
  });
}

TEST_F(EraViewerFilesTest, aLongSearchAsksEvery200RowsWhetherToGoOn) {
  // 205 EOBs of one file without the text, then two of a file holding it.
  std::vector<SetSpec> many;
  // Each set gets its own control number, 0001 to 0205, padded to four digits. The shared January
  // date puts all of them before the February sets of z.835, on rows 0 to 204.
  for (int i = 0; i < 205; ++i) {
    char st02[8];
    std::snprintf(st02, sizeof st02, "%04d", i + 1);
    many.push_back(SetSpec{.st02 = st02, .date = "20240101"});
  }
  TakeIn("many.835", Interchange("000000001", many));
  // The text is in two sets so that the first hit, row 205, is not the last row of the grid. On
  // the last row the search would also say that the text was found, and the expected list of texts
  // would not hold.
  TakeIn("z.835", Interchange("000000002", {SetSpec{.st02 = "0001", .date = "20240201", .check = "NEEDLE"},
                                            SetSpec{.st02 = "0002", .date = "20240202", .check = "NEEDLE"}}));
  struct Case {
    ui::Button answer;
    int focused;
  };
  // No: the search ends on the row it would have tested 200th, without a message. Yes: it goes
  // on to the first row of the file with the text.
  for (const Case& c : {Case{ui::Button::No, 200}, Case{ui::Button::Yes, 205}}) {
    WhileShown([&](Tfrm835View& v) {
      ASSERT_EQ(v.grdReports->RowCount(), 207);
      v.grdReports->FocusFirst();
      const size_t before = answers.Texts().size();
      // The find dialog takes the first answer, and the question that comes up during the search
      // takes the button.
      answers.AnswerFind({{"needle", true}}).Answer(c.answer);
      v.tbSearchClick();
      EXPECT_EQ(v.grdReports->FocusedRow(), c.focused);
      EXPECT_EQ(TextsSince(before), (std::vector<std::string>{kContinueQuestion}));
    });
  }
}

// ---- File filter ----

TEST_F(EraViewerFilesTest, theFileFilterShowsOnlyTheRowsOfTheEobsFileAndFocusesTheLast) {
  // The dates of the two files alternate, so A's EOBs stand on rows 0, 2 and 4 and B's on rows 1
  // and 3. A filter that merely took neighbouring rows would fail.
  TakeIn("a.835", Interchange("000000001", {SetSpec{.st02 = "0001", .date = "20240101"},
                                            SetSpec{.st02 = "0002", .date = "20240103"},
                                            SetSpec{.st02 = "0003", .date = "20240105"}}));
  TakeIn("b.835", Interchange("000000002", {SetSpec{.st02 = "0001", .date = "20240102"},
                                            SetSpec{.st02 = "0002", .date = "20240104"}}));
  WhileShown([&](Tfrm835View& v) {
    ASSERT_EQ(v.grdReports->RowCount(), 5);
    v.grdReports->FocusRow(1);  // B's first EOB
    v.ShowOnlyChecksFromSameFile1Click();
    ASSERT_EQ(v.grdReports->RowCount(), 2);
    for (int row = 0; row < 2; ++row) EXPECT_EQ(v.grdReports->Text(row, "FileName"), "B.835");
    EXPECT_EQ(v.grdReports->FocusedRow(), 1);
    // The dataset has to follow the grid's focus: row 1 of the filtered grid is B's second set,
    // and commands that read tblReports work on that record.
    EXPECT_EQ(v.tblReports.FieldByName("TransactionSetControl").AsString(), "0002");
    EXPECT_EQ(v.grdReports->FilterBarText(), "(FileName = B.835)");
    EXPECT_TRUE(v.View1->isEnabled());
    EXPECT_TRUE(v.Tools1->isEnabled());
    // The filter replaces the one before: A's rows only.
    v.grdReports->ClearFilter();
    // With the filter cleared all five rows are back, and row 0 is A's first EOB.
    v.grdReports->FocusRow(0);
    v.ShowOnlyChecksFromSameFile1Click();
    EXPECT_EQ(v.grdReports->RowCount(), 3);
    EXPECT_EQ(v.grdReports->FocusedRow(), 2);
  });
  EXPECT_TRUE(answers.Texts().empty());
}

// ---- Copy File to..., Export, Open ----

TEST_F(EraViewerFilesTest, copyFileToCopiesTheStoredFileWithoutReplacingAnExistingOne) {
  TakeInOne("a.835", "20240101", "CHK1");
  // Read before the cases run, as the reference for the copies and for the stored file, which must
  // stay as it is.
  const std::string stored = ReadAll(EraFolder() + "a.835");
  struct Case {
    const char* what;
    std::string chosen;         // "" cancels
    const char* existing;       // the target's content before, nullptr: none
    std::string expected;       // the target's content after
    std::vector<std::string> texts;
  };
  const std::string fresh = work.dir() + "copy.835";
  const std::string taken = work.dir() + "taken.835";
  // A cancelled dialog ends the command without a message, while an existing target gives the copy
  // error and keeps its content "OLD".
  const Case cases[] = {
      {"copied", fresh, nullptr, stored, {}},
      {"an existing file is kept", taken, "OLD", "OLD", {kCopyError}},
      {"cancelled", "", nullptr, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.existing) work.write("taken.835", c.existing);
    WhileShown([&](Tfrm835View& v) {
      // AllShown counts dialogs as well as texts, so the entry at this index is the save dialog
      // opened by the command.
      const size_t before = answers.AllShown().size();
      answers.AnswerFile(c.chosen);
      v.CopyFileto1Click();
      // Without a dialog the index used next would lie past the end of the list, so the body stops
      // here.
      ASSERT_GT(answers.AllShown().size(), before);
      const ui::Shown& dialog = answers.AllShown()[before];
      EXPECT_EQ(dialog.prompt, ui::Prompt::SaveFile);
      EXPECT_EQ(dialog.file.initialDir, GetMyDocumentsDir());
      EXPECT_EQ(dialog.file.proposedName, "A.835");
      std::vector<std::string> texts;
      // Starts one entry after the dialog, so that the dialog itself is not taken for a message.
      for (size_t i = before + 1; i < answers.AllShown().size(); ++i) texts.push_back(answers.AllShown()[i].text);
      EXPECT_EQ(texts, c.texts);
    });
    // The cancelled case has no target path to read.
    if (!c.chosen.empty()) {
      EXPECT_EQ(ReadAll(c.chosen), c.expected);
    }
    EXPECT_EQ(ReadAll(EraFolder() + "a.835"), stored);
  }
}

TEST_F(EraViewerFilesTest, exportCopiesTheStoredFileIntoTheExportFolderUnlessThereIsOneAlready) {
  TakeInOne("a.835", "20240101", "CHK1");
  const std::string stored = ReadAll(EraFolder() + "a.835");
  struct Case {
    const char* what;
    bool folder;
    bool storedFile;
    const char* existing;  // an exported file there before
    std::vector<std::string> texts;
    const char* exported;  // the exported file's content after, nullptr: none
  };
  // The pointer from stored.c_str() stays valid because stored outlives the table and is not
  // changed.
  const Case cases[] = {
      {"copied", true, true, nullptr, {}, stored.c_str()},
      {"an existing file stays, silently", true, true, "OLD", {}, "OLD"},
      {"no folder", false, true, nullptr, {"Directory does not exists, " + ExportDir()}, nullptr},
      {"no stored file", true, false, nullptr, {"Could not find " + EraFolder() + "A.835"}, nullptr},
  };
  const std::string held = work.dir() + "held.835";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without an export folder, so a file exported by the case before cannot pass
    // for this one's result.
    os::RemoveDirectoryTree(ExportDir());
    if (c.folder) {
      ASSERT_TRUE(os::ForceDirectories(ExportDir()));
    }
    if (c.existing) os::WriteFileAtomic(ExportDir() + "a.835", c.existing);
    if (!c.storedFile) {
      // The stored file is moved away instead of deleted, so it can be put back at the end of the
      // case for the cases after it.
      ASSERT_TRUE(os::MoveFile(EraFolder() + "a.835", held));
    }
    WhileShown([&](Tfrm835View& v) {
      const size_t before = answers.Texts().size();
      v.Export835file1Click();
      EXPECT_EQ(TextsSince(before), c.texts);
    });
    if (c.exported) {
      EXPECT_EQ(ReadAll(ExportDir() + "a.835"), c.exported);
    } else {
      EXPECT_FALSE(os::FileExists(ExportDir() + "a.835"));
    }
    if (!c.storedFile) {
      ASSERT_TRUE(os::MoveFile(held, EraFolder() + "a.835"));
    }
  }
}

TEST_F(EraViewerFilesTest, open835FileShowsTheStoredFileInTheInformationWindow) {
  // The test owns the window and the global frmOutput just points to it. The pointer is cleared at
  // the end of the test, before the window is destroyed.
  auto output = std::make_unique<TfrmOutput>();
  frmOutput = output.get();
  TakeInOne("a.835", "20240101", "CHK1");
  TakeInOne("b.835", "20240102", "CHK2");
  // The catalogue row of B.835 stays without its file, which gives the second half of the test its
  // message.
  ASSERT_TRUE(os::DeleteFile(EraFolder() + "b.835"));
  WhileShown([&](Tfrm835View& v) {
    v.grdReports->FocusRow(0);
    std::string text;
    // The text is read while the window is shown, since that is when the command has filled it.
    answers.AnswerModal(ui::ModalResult::OK, [&](ui::Form&) { text = frmOutput->mmoOutput->Text(); });
    v.Open835File1Click();
    // The check number in the TRN segment shows that the window holds the file of the focused row
    // and not that of another.
    EXPECT_NE(text.find("TRN*1*CHK1*"), std::string::npos) << text;
    EXPECT_TRUE(answers.Texts().empty());

    v.grdReports->FocusRow(1);
    v.Open835File1Click();  // no window: a modal showing would find no scripted answer
    EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Could not find " + EraFolder() + "B.835"}));
  });
  frmOutput = nullptr;
}

TEST_F(EraViewerFilesTest, aMissingWorkingFolderIsReported) {
  TakeInOne("a.835", "20240101", "CHK1");
  WhileShown([&](Tfrm835View& v) {
    // Taking a file in must not create the working folder; otherwise the message expected below
    // would not come.
    ASSERT_FALSE(os::DirectoryExists(v.EobWorkingFolder(v.tblReports.FieldByName("ID").AsInteger())));
    v.OpenWorkingDirectory1Click();
  });
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Directory does not exist."}));
}

// ---- Copy File and Delete Associated Checks ----

// TWO.835 with three EOBs (the third catalogued with its name in other letters), OTHER.835 with one.
class EraViewerFilesDelete : public EraViewerFilesTest {
 protected:
  EraViewerFilesDelete() { Fill(); }
  // The catalogue and the ERA folder holding the two files (again).
  void Fill() {
    {
      db::Connection conn(EraFolder());
      // The connection is closed at the end of this block, before TakeIn writes to the catalogue
      // again.
      conn.Execute("Delete From EOBS");
    }
    // The delete command removes two.835 but leaves this file, so a refill clears it away first.
    // On the first fill there is none, and the result is ignored.
    os::DeleteFile(EraFolder() + "other.835");
    TakeIn("two.835", Interchange("000000001", {SetSpec{.st02 = "0001", .date = "20240101"},
                                                SetSpec{.st02 = "0002", .date = "20240102"},
                                                SetSpec{.st02 = "0003", .date = "20240103"}}));
    TakeIn("other.835", Interchange("000000002", {SetSpec{.st02 = "0001", .date = "20240104"}}));
    db::Connection conn(EraFolder());
    // The set number keeps the change to one row: sets 0001 and 0002 keep the name in capitals.
    // The row of the other file has a different name and is not touched.
    conn.Execute("Update EOBS Set FileName = 'Two.835' Where FileName = 'TWO.835' And TransactionSetControl = '0003'");
    stored = ReadAll(EraFolder() + "two.835");
  }
  // Reads the catalogue table itself, so the result does not depend on the viewer's grid.
  Grid Rows() const { return eobtest::Catalogue(EraFolder(), {"FileName", "TransactionSetControl"}); }
  // Members get their initial values before the constructor's body runs, so both this list and
  // stored are ready when Fill is called there.
  const Grid all{{"TWO.835", "0001"}, {"TWO.835", "0002"}, {"Two.835", "0003"}, {"OTHER.835", "0001"}};
  std::string stored;
};

TEST_F(EraViewerFilesDelete, nothingIsDeletedUnlessTheCopyIsVerifiedAndTheClerkConfirms) {
  const std::string taken = work.write("taken.835", "OLD");
  const std::string fresh = work.dir() + "copy.835";
  // Each script queues the answers in the order the command asks: the working tables question, the
  // save dialog, then the question before deleting. A case ends at the step it refuses.
  struct Case {
    const char* what;
    std::function<void()> script;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"working tables not deleted", [&] { answers.Answer(ui::Button::No); }, {kWorkingTablesQuestion}},
      {"copy cancelled", [&] { answers.Answer(ui::Button::Yes).AnswerFile(""); },
       {kWorkingTablesQuestion, kNotVerified}},
      {"target exists", [&] { answers.Answer(ui::Button::Yes).AnswerFile(taken); },
       {kWorkingTablesQuestion, kNotVerified}},
      {"deleting not confirmed",
       [&] { answers.Answer(ui::Button::Yes).AnswerFile(fresh).Answer(ui::Button::No); },
       {kWorkingTablesQuestion, kDeleteQuestion}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WhileShown([&](Tfrm835View& v) {
      FocusWhere(v, "FileName", "TWO.835");
      const size_t before = answers.Texts().size();
      c.script();
      v.CopyFileAndDeleteAssociatedChecks1Click();
      EXPECT_EQ(TextsSince(before), c.texts);
      // All scripted answers were used, so the command got as far as the case intends.
      EXPECT_EQ(answers.Pending(), 0u);
      EXPECT_EQ(v.grdReports->RowCount(), 4);
    });
    EXPECT_EQ(Rows(), all);
    EXPECT_EQ(ReadAll(EraFolder() + "two.835"), stored);
    // The existing target must keep its content; it serves as the chosen copy in one of the cases.
    EXPECT_EQ(ReadAll(taken), "OLD");
  }
  EXPECT_EQ(ReadAll(fresh), stored);  // the copy made before the clerk said No stays
}

TEST_F(EraViewerFilesDelete, theFileIsCopiedAndEveryCatalogueRowOfItDeletedAlsoFromTheArchiveView) {
  struct Case {
    const char* what;
    bool archive;
    const char* set;       // the EOB focused
    const char* fileName;  // its FileName
  };
  // Set 0001 exists in both files. FocusWhere takes the first match, which is TWO.835 because of
  // its earlier date.
  const Case cases[] = {
      {"catalogue", false, "0001", "TWO.835"},
      {"the row named in other letters", false, "0003", "Two.835"},
      {"archive", true, "0002", "TWO.835"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before has deleted the file and its rows, so both are set up again.
    Fill();
    if (c.archive) {
      db::Connection conn(EraFolder());
      eobs::CreateArchiveWhenMissing(conn);
      conn.Execute("Delete From EOB_ARCHIVE");
      // The archive receives the same four rows as the catalogue, which lets the test tell which
      // of the two tables the command deletes from.
      conn.Execute("Insert Into EOB_ARCHIVE Select * From EOBS");
    }
    // The name differs for each case, because an existing target would end the command with the
    // copy not verified.
    const std::string target = work.dir() + "copy-" + c.set + ".835";
    WhileShown(
        [&](Tfrm835View& v) {
          FocusWhere(v, "TransactionSetControl", c.set);
          ASSERT_EQ(v.grdReports->Text(v.grdReports->FocusedRow(), "FileName"), c.fileName);
          const size_t before = answers.Texts().size();
          answers.Answer(ui::Button::Yes).AnswerFile(target).Answer(ui::Button::Yes);
          v.CopyFileAndDeleteAssociatedChecks1Click();
          EXPECT_EQ(TextsSince(before), (std::vector<std::string>{kWorkingTablesQuestion, kDeleteQuestion}));
          // The catalogue shown is read again; the archive keeps its own rows.
          EXPECT_EQ(v.grdReports->RowCount(), c.archive ? 4 : 1);
        },
        c.archive);
    // The rows go from the catalogue in all three cases, whichever spelling was focused and even
    // when the archive was shown. Matching the file name must therefore ignore case.
    EXPECT_EQ(Rows(), (Grid{{"OTHER.835", "0001"}}));
    EXPECT_FALSE(os::FileExists(EraFolder() + "two.835"));
    EXPECT_EQ(ReadAll(target), stored);
    EXPECT_TRUE(os::FileExists(EraFolder() + "other.835"));
  }
}

// ---- A FileName that names no file of the ERA folder ----

TEST_F(EraViewerFilesTest, aFileNameOutsideTheEraFolderIsRefusedByEveryFileCommand) {
  TakeInOne("a.835", "20240101", "CHK1");
  const std::string outside = report.write("outside.835", "OUTSIDE");
  // The folder has to exist; otherwise the export could stop at the missing folder, and the
  // refusal of the name would not be tested.
  ASSERT_TRUE(os::ForceDirectories(ExportDir()));
  // Holds a pointer to a member function, so that the same checks run for each of the four
  // commands.
  struct Command {
    const char* what;
    void (Tfrm835View::*run)();
  };
  const Command commands[] = {
      {"copy", &Tfrm835View::CopyFileto1Click},
      {"export", &Tfrm835View::Export835file1Click},
      {"open", &Tfrm835View::Open835File1Click},
      {"copy and delete", &Tfrm835View::CopyFileAndDeleteAssociatedChecks1Click},
  };
  for (const std::string name : {"../outside.835", "..\\outside.835", ".."}) {
    // The viewer's connection is closed before another one changes the catalogue under it.
    frm835View->conn835.Disconnect();
    {
      db::Connection conn(EraFolder());
      db::Query q(&conn);
      q.SQL.Add("Update EOBS Set FileName = :fil");
      q.ParamByName("fil").SetString(name);
      q.ExecSQL();
    }
    for (const Command& c : commands) {
      SCOPED_TRACE(name + " " + c.what);
      WhileShown([&](Tfrm835View& v) {
        const size_t before = answers.Texts().size();
        (v.*c.run)();  // no dialog opens: none has an answer
        // This must be the sole text. For copying and deleting, the name is thus refused even
        // before the question about the working tables.
        EXPECT_EQ(TextsSince(before), (std::vector<std::string>{"The EOB's catalogue row names the file \"" + name +
                                                                "\", which is no file of the ERA folder " +
                                                                EraFolder() + "."}));
      });
      EXPECT_EQ(ReadAll(outside), "OUTSIDE");
      EXPECT_FALSE(os::FileExists(ExportDir() + "outside.835"));
      // The catalogue row is still there, so the refused command has deleted nothing.
      EXPECT_EQ(eobtest::RowCount(EraFolder()), 1);
    }
  }
}

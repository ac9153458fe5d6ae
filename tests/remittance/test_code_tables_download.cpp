// The 835 viewer's downloads from an update service on 127.0.0.1: the ERA code tables fetched
// whole, checked and swapped in, or refused leaving the old tables and the last good set; other
// workstations reading or writing the shared tables meanwhile; the remittance companion program.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "test_code_tables_fixture.h"

using codetables::CodeTable;
using codetabletest::CodeTablesTest;
using codetabletest::TablesOf;
using fixtures::ChildProcess;
using fixtures::ReadAll;

namespace {

using DownloadTest = CodeTablesTest;

// The text of the std::runtime_error that f throws; "" when it throws none.
template <class F>
std::string FailureOf(F&& f) {
  // Only std::runtime_error is caught, so an exception of another type passes through and fails
  // the test under its own text. The tests read an empty result as success and search anything
  // else for the expected reason.
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// The lines of a peer's report that start with one of its answer tags, in order.
std::vector<std::string> Answers(const std::vector<std::string>& lines, const std::string& tag) {
  std::vector<std::string> found;
  // Searching backwards from position 0 can match only at the start of the line, so this is a
  // prefix test. The blank belongs to the prefix and keeps a tag from matching a longer one that
  // begins alike. With the tag COUNT, the line "COUNT 2" yields "2".
  for (const std::string& line : lines)
    if (line.rfind(tag + " ", 0) == 0) found.push_back(line.substr(tag.size() + 1));
  return found;
}

TEST_F(DownloadTest, anUpdateFetchesTheWholeSetAndTheLookupsAnswerFromIt) {
  Serve(TablesOf("v1"));
  viewer.UpdateERASupport();

  // InUse asks each of the five tables for a known code and keeps the text before the colon, so
  // five times "v1" shows that every table was stored and not only the first.
  EXPECT_EQ(InUse(), All("v1"));
  // Neither code is in the served set. An unknown code answers with an empty description and does
  // not throw, which is how it differs from a missing table.
  EXPECT_EQ(CodeDescription(inbox.qryAdjReason, "999"), "");
  EXPECT_EQ(CodeDescription(inbox.tblClaimStatusCatCode, "Z9"), "");

  std::vector<std::string> paths;
  for (const auto& request : server.Requests()) paths.push_back(request.path);
  // The comparison is exact, so it fixes the order as well: the manifest comes first, then the
  // tables in the order of TablesOf. A repeated or an extra request would fail here too.
  EXPECT_EQ(paths, (std::vector<std::string>{
                       ServedPath("ERASupport.manifest"), ServedPath("ERAadjReasons.tsv"),
                       ServedPath("ERAMOAREMARKS.tsv"), ServedPath("ClaimStatusCategoryCodes.tsv"),
                       ServedPath("ClaimStatusCodes.tsv"), ServedPath("EDICodeDescriptions.tsv")}));
  // The download folder keeps the set, and nothing of the download itself.
  EXPECT_EQ(DownloadNames(), (std::vector<std::string>{"ClaimStatusCategoryCodes.tsv", "ClaimStatusCodes.tsv",
                                                       "EDICodeDescriptions.tsv", "ERAMOAREMARKS.tsv",
                                                       "ERASupport.manifest", "ERAadjReasons.tsv"}));
  EXPECT_EQ(SavedGeneration(), "v1");

  EXPECT_FALSE(frmProgress->isVisible());
  EXPECT_EQ(frmProgress->Label1->text(), "Downloading EDICodeDescriptions.tsv");
  // The expected size is taken from the served file, so it follows any change to the sample texts.
  // The window is hidden after the update but not reset: its label and gauge still show the last
  // file fetched, with progress equal to the maximum.
  const int lastSize = static_cast<int>(ReadAll(ServedFolder() + "EDICodeDescriptions.tsv").size());
  EXPECT_EQ(frmProgress->gCurrent->MaxValue(), lastSize);
  EXPECT_EQ(frmProgress->gCurrent->Progress(), lastSize);
  // UpdateERASupport shows no message of its own, on success or on failure. It reports a failure
  // by throwing, and the menu command turns the outcome into a message.
  EXPECT_TRUE(answers.AllShown().empty());
}

TEST_F(DownloadTest, anInstalledProgramsFolderIsNeverWrittenTheSetStaysInTheWorkRoot) {
  namespace fs = std::filesystem;
  Serve(TablesOf("v1"));
  // An installed copy: its folder is not the clerk's to write.
  fs::permissions(program.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Gives the owner full rights again however the test ends. As a local object it is destroyed
  // before the fixture's members, so the program folder is writable again by the time its TempDir
  // goes.
  struct Writable {
    const fs::path& folder;
    ~Writable() { fs::permissions(folder, fs::perms::owner_all); }
  } writable{program.path()};

  viewer.DownloadERAAdjReasonCodes1Click();
  viewer.CopyERASupport(true);  // the next start

  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The ERA support data was updated."});
  EXPECT_EQ(InUse(), All("v1"));
  EXPECT_EQ(SavedGeneration(), "v1");
  // The folder starts out empty, so any entry found is something the viewer wrote. Listing it also
  // catches a write when the tests run under an account that the permission bits do not stop, such
  // as root.
  std::vector<std::string> besideTheProgram;
  for (const auto& entry : fs::directory_iterator(program.path())) besideTheProgram.push_back(entry.path().filename());
  EXPECT_EQ(besideTheProgram, std::vector<std::string>{});
}

TEST_F(DownloadTest, aNewerSetReplacesTheTablesWhole) {
  Serve(TablesOf("v1"));
  viewer.UpdateERASupport();

  std::vector<CodeTable> v2 = TablesOf("v2");
  v2[0].rows.pop_back();  // code 1 is gone from the newer set
  v2[1].rows.push_back({"M80", "v2: a new remark"});
  Serve(v2);
  viewer.UpdateERASupport();

  EXPECT_EQ(InUse(), All("v2"));
  // This tells replacing from merging. If the new rows were only added to or written over the old
  // ones, code 1 would still answer "v1: deductible" from the first set.
  EXPECT_EQ(CodeDescription(inbox.qryAdjReason, "1"), "");
  EXPECT_EQ(CodeDescription(inbox.qryMOAREMARKS, "M80"), "v2: a new remark");
  EXPECT_EQ(SavedGeneration(), "v2");
}

TEST_F(DownloadTest, aFailedOrInvalidDownloadLeavesTheOldTablesAndTheLastGoodSetInUse) {
  Serve(TablesOf("old"));
  viewer.UpdateERASupport();
  ASSERT_EQ(InUse(), All("old"));

  // Each case spoils one thing in an otherwise good set of the generation "new". Since the tables
  // in use are "old", a table that slipped through would show up by its generation.
  struct Case {
    const char* what;
    std::function<void()> arrange;  // after the service was given a good newer set
    const char* reason;             // a part of the message
  };
  const std::vector<Case> cases{
      {"a table the service does not have",
       [this] { server.AnswerStatus(ServedPath("ClaimStatusCodes.tsv"), 404); },
       "The server answered HTTP 404"},
      {"no manifest", [this] { std::filesystem::remove(ServedFolder() + "ERASupport.manifest"); },
       "The server answered HTTP 404"},
      {"a server error", [this] { server.AnswerStatus(ServedPath("ERASupport.manifest"), 500); },
       "The server answered HTTP 500"},
      {"a body cut short", [this] { server.CutShort(ServedPath("ERAMOAREMARKS.tsv"), 10); },
       "The ERA support data could not be downloaded"},
      {"a stopped service", [] { gUpdatePort = fixtures::UnusedLoopbackPort(); },
       "The ERA support data could not be downloaded"},
      {"a malformed table",
       [this] {
         // Index 3 is ClaimStatusCodes in table order. ServeTexts writes a manifest that matches
         // the spoilt text, so length and checksum agree and only the check of the table's columns
         // can refuse it.
         auto files = TextsOf(TablesOf("new"));
         files[3].second = "Code\tText\n20\tnew: accepted\n";
         ServeTexts(files);
       },
       "ClaimStatusCodes.tsv, line 1, has no column Description"},
      {"an empty table",
       [this] {
         auto files = TextsOf(TablesOf("new"));
         files[0].second = "Code\tDescription\n";
         ServeTexts(files);
       },
       "ERAadjReasons.tsv has no codes"},
      {"a table of another set than the manifest's",
       [this] {
         // The generation "wen" has as many letters as "new", so every text keeps its length and
         // the length check passes. The file is written past the manifest, which leaves the
         // checksum as the only thing that can tell the sets apart.
         const auto files = TextsOf(TablesOf("wen"));  // as long as the manifest says
         site.write("updates5/data/ERAMOAREMARKS.tsv", files[1].second);
       },
       "ERAMOAREMARKS.tsv does not match its checksum"},
      {"a page in place of the manifest",
       [this] { server.AnswerStatus(ServedPath("ERASupport.manifest"), 200, "<html>Maintenance</html>\n"); },
       "not a manifest of this format"},
  };
  for (const Case& c : cases) {
    // Answer rules and the port outlive a case: without this reset a 404 rule or the unused port
    // of the stopped service would decide the next case as well. The reset and the good set must
    // come before arrange, which then adds its single fault.
    server.ClearRules();
    gUpdatePort = server.Port();
    Serve(TablesOf("new"));
    c.arrange();

    const std::string failure = FailureOf([this] { viewer.UpdateERASupport(); });
    EXPECT_NE(failure.find(c.reason), std::string::npos) << c.what << ": " << failure;
    EXPECT_NE(failure.find("The code tables in use were not changed."), std::string::npos)
        << c.what << ": " << failure;
    EXPECT_EQ(InUse(), All("old")) << c.what;
    EXPECT_EQ(SavedGeneration(), "old") << c.what;
    // Six names are the manifest and the five tables. DownloadNames lists hidden files too, so an
    // unfinished download would raise the count.
    EXPECT_EQ(DownloadNames().size(), 6u) << c.what;  // no half download left behind
    EXPECT_FALSE(frmProgress->isVisible()) << c.what;

    // The last good set still serves a workstation that lacks a table at start-up.
    Drop(kClaimStatusCodes);
    // With ClaimStatusCodes dropped, InUse would report "missing" for it unless the copy brings it
    // back from the download folder. This also puts the old set in place again for the next case.
    viewer.CopyERASupport(true);
    EXPECT_EQ(InUse(), All("old")) << c.what;
  }
  EXPECT_TRUE(answers.AllShown().empty());
}

TEST_F(DownloadTest, theMenuCommandSaysThatTheUpdateWasMadeOrWhyItFailed) {
  Serve(TablesOf("v1"));
  viewer.DownloadERAAdjReasonCodes1Click();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The ERA support data was updated."});
  EXPECT_EQ(InUse(), All("v1"));

  Serve(TablesOf("v2"));
  server.AnswerStatus(ServedPath("ERAadjReasons.tsv"), 404);
  viewer.DownloadERAAdjReasonCodes1Click();
  // The answerer collects messages over the whole test, so the text of the first, successful
  // update stays at index 0 and the failure is at index 1. The size is asserted first because that
  // index is read next.
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[1].rfind(
                "The ERA support data could not be downloaded: The server answered HTTP 404", 0),
            0u)
      << answers.Texts()[1];
  EXPECT_EQ(InUse(), All("v1"));
}

TEST_F(DownloadTest, theViewersCommandsAreOffWhileItDownloadsAndGetTheirStatesBack) {
  // The menu bar and the buttons are children of the viewer, which deletes them, so the test does
  // not. One action and one button are disabled beforehand to show that each state is restored,
  // not simply switched on.
  auto* bar = new QMenuBar(&viewer);
  QAction* viewMenu = bar->addAction("View");
  QAction* printMenu = bar->addAction("Print");
  printMenu->setEnabled(false);  // off before: stays off
  auto* apply = new QPushButton("Apply", &viewer);
  auto* record = new QPushButton("Record", &viewer);
  record->setEnabled(false);
  auto states = [&] {
    return std::vector<bool>{viewMenu->isEnabled(), printMenu->isEnabled(), apply->isEnabled(),
                             record->isEnabled()};
  };
  const std::vector<bool> before = states();

  // The failing pass comes second and ends in an exception, so it shows that the states are
  // restored and the window is hidden on that way out as well.
  for (bool fails : {false, true}) {
    server.ClearRules();
    Serve(TablesOf(fails ? "v2" : "v1"));
    if (fails) server.AnswerStatus(ServedPath("ClaimStatusCodes.tsv"), 404);
    std::vector<bool> during;
    bool progressShown = false;
    // A zero timer fires only when events are processed, and the first chance for that is inside
    // UpdateERASupport. It therefore samples the states in the middle of the download. Were no
    // events processed there, the vector would stay empty and the comparison with four false
    // values would fail.
    QTimer::singleShot(0, &viewer, [&] {
      during = states();
      progressShown = frmProgress->isVisible();
    });
    const std::string failure = FailureOf([this] { viewer.UpdateERASupport(); });
    EXPECT_EQ(failure.empty(), !fails) << failure;
    EXPECT_EQ(during, std::vector<bool>(4, false)) << (fails ? "failing" : "succeeding");
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(states(), before) << (fails ? "failing" : "succeeding");
    EXPECT_FALSE(frmProgress->isVisible());
  }
}

TEST_F(DownloadTest, aSecondDownloadStartedWhileOneRunsIsRefused) {
  Serve(TablesOf("v1"));
  site.write("downloads/medisoft/Dravelink.exe", "build");
  const std::vector<std::pair<const char*, std::function<void()>>> second{
      {"UpdateERASupport", [this] { viewer.UpdateERASupport(); }},
      {"DownloadFixPax", [this] { viewer.DownloadFixPax(); }},
  };
  for (const auto& [what, start] : second) {
    const size_t requestsBefore = server.Requests().size();
    // The starting text tells two failures apart: it remains if the timer never fired, while an
    // empty string would mean that the second download was let through.
    std::string refusal = "(not started)";
    // Started from a window message processed while the first download runs.
    QTimer::singleShot(0, &viewer, [&, start = start] { refusal = FailureOf(start); });
    viewer.UpdateERASupport();
    EXPECT_EQ(refusal, "A download from the update server is running already.") << what;
    // Six requests are the manifest and five tables of the first download alone. The refused one
    // must not reach the server, nor disturb the set being stored.
    EXPECT_EQ(server.Requests().size(), requestsBefore + 6) << what;
    EXPECT_EQ(InUse(), All("v1")) << what;
  }
  // Once it has ended, the next one runs.
  viewer.DownloadFixPax();
  EXPECT_EQ(ReadAll(program.file("Dravelink.exe")), "build");
}

TEST_F(DownloadTest, theProgressGaugeShowsTheBytesOfTheFileBeingFetched) {
  struct Case {
    std::int64_t position, total;
    int max, progress;
  };
  // The rows run in order on one gauge, so each starts from the state the row before left. The
  // second expects the maximum of 10000 only because the first set it. In the last, both byte
  // counts exceed an int and must be held at INT_MAX, not wrapped round.
  const std::vector<Case> cases{
      {5000, 10000, 10000, 5000},  // past the gauge's earlier maximum of 100
      {10, 0, 10000, 10},          // total not known yet: the range stays
      {200, 300, 300, 200},        // a smaller file after a larger one
      {6000000000, 6000000000, INT_MAX, INT_MAX},
  };
  frmProgress->gCurrent->SetMaxValue(100);
  frmProgress->gCurrent->SetProgress(0);
  for (const Case& c : cases) {
    viewer.httpConnProgress(c.position, c.total);
    EXPECT_EQ(frmProgress->gCurrent->MaxValue(), c.max) << c.position;
    EXPECT_EQ(frmProgress->gCurrent->Progress(), c.progress) << c.position;
  }
}

TEST_F(DownloadTest, anotherWorkstationReadingWhileTheTablesAreReplacedSeesTheOldOrTheNewNeverAMix) {
  Serve(TablesOf("old"));
  viewer.UpdateERASupport();
  // A long new table: the replacement takes a while, and the reader reads all through it.
  Serve(TablesOf("new", 20000));

  ChildProcess reader({CODE_TABLES_PEER, "read", gReportRoot});
  // The update starts only after the reader has reported READY, so the old tables are being read
  // before the replacement begins.
  ASSERT_EQ(reader.ReadLine(), "READY");
  viewer.UpdateERASupport();
  reader.CloseInput();
  const std::vector<std::string> report = reader.ReadAllLines();
  EXPECT_EQ(reader.Wait(), 0);
  ASSERT_FALSE(report.empty());
  // END as the last line shows that the report is whole; a reader that died early could otherwise
  // pass for one that saw no error.
  EXPECT_EQ(report.back(), "END");

  EXPECT_EQ(Answers(report, "ERROR"), std::vector<std::string>{});
  // Exactly two answers are allowed, old and then new. A missing table in between or a return to
  // the old text would add a line.
  EXPECT_EQ(Answers(report, "ADJ45"), (std::vector<std::string>{"old: charge exceeds fee schedule",
                                                                "new: charge exceeds fee schedule"}));
  EXPECT_EQ(Answers(report, "STATUS20"),
            (std::vector<std::string>{"old: accepted for processing", "new: accepted for processing"}));
  // The old table has 2 rows and the new one 2 + 20000 = 20002. Any count between them would mean
  // that the reader saw a half-filled table.
  EXPECT_EQ(Answers(report, "COUNT"), (std::vector<std::string>{"2", "20002"}));
  EXPECT_EQ(InUse(), All("new"));
}

TEST_F(DownloadTest, anotherWorkstationsWriteLockIsWaitedFor) {
  Serve(TablesOf("old"));
  viewer.UpdateERASupport();
  Serve(TablesOf("new"));
  // The other workstation lets go only once this one has its download checked and is about to
  // store it.
  std::filesystem::remove(Downloads() + codetables::kManifestFile);
  // The last argument is the file whose appearance makes the holder let go. The manifest saved by
  // the first update had to be removed beforehand; left there, it would release the lock before
  // the second update came to need it.
  ChildProcess holder({CODE_TABLES_PEER, "hold", gReportRoot, Downloads() + codetables::kManifestFile});
  ASSERT_EQ(holder.ReadLine(), "LOCKED");

  viewer.UpdateERASupport();
  EXPECT_EQ(holder.ReadLine(), "RELEASED");
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(InUse(), All("new"));
  EXPECT_TRUE(answers.AllShown().empty());
}

TEST_F(DownloadTest, aWriteLockHeldTooLongLeavesTheOldTablesAndKeepsTheGoodDownload) {
  Serve(TablesOf("old"));
  viewer.UpdateERASupport();
  Serve(TablesOf("new"));
  // The short wait lets the update give up quickly. This holder is given no file to watch, so it
  // keeps the lock until its input is closed further down.
  viewer.CodeTablesLockWaitMs = 200;
  ChildProcess holder({CODE_TABLES_PEER, "hold", gReportRoot});
  ASSERT_EQ(holder.ReadLine(), "LOCKED");

  const std::string failure = FailureOf([this] { viewer.UpdateERASupport(); });
  EXPECT_NE(failure.find("The ERA code tables could not be copied into " + gReportRoot), std::string::npos)
      << failure;
  EXPECT_NE(failure.find("NativeError = 5035"), std::string::npos) << failure;
  EXPECT_NE(failure.find("The code tables in use were not changed."), std::string::npos) << failure;
  EXPECT_EQ(InUse(), All("old"));
  // The saved and the used generation differ here on purpose: the download folder was updated
  // before the store was tried, and the failed store does not undo that.
  EXPECT_EQ(SavedGeneration(), "new");  // the download was good: it is kept

  holder.CloseInput();
  // RELEASED is awaited before the copy, so that the lock is certainly gone. The copy then stores
  // the kept set without another download.
  EXPECT_EQ(holder.ReadLine(), "RELEASED");
  EXPECT_EQ(holder.Wait(), 0);
  viewer.CopyERASupport(false);
  EXPECT_EQ(InUse(), All("new"));
}

TEST_F(DownloadTest, theCompanionProgramIsFetchedAndNeverReplacesTheProgramFoldersCopy) {
  site.write("downloads/medisoft/Dravelink.exe", "new build");
  struct Case {
    const char* what;
    const char* present;  // the program folder's copy before, or nullptr
  };
  const std::vector<Case> cases{
      {"none there yet", nullptr},
      {"one there", "Dravelink.exe"},
      {"one there in capitals", "DRAVELINK.EXE"},
  };
  // Both spellings and the download folder are cleared first, so no case sees what an earlier one
  // left behind.
  for (const Case& c : cases) {
    std::filesystem::remove_all(Downloads());
    for (const char* name : {"Dravelink.exe", "DRAVELINK.EXE"}) std::filesystem::remove(program.file(name));
    if (c.present) program.write(c.present, "old build");
    const size_t requestsBefore = server.Requests().size();

    viewer.DownloadFixPax();

    // One request only: the program is fetched by itself, with no manifest. The count is asserted
    // before the path of the last request is read.
    ASSERT_EQ(server.Requests().size(), requestsBefore + 1) << c.what;
    EXPECT_EQ(server.Requests().back().path, "/downloads/medisoft/Dravelink.exe") << c.what;
    EXPECT_EQ(ReadAll(Downloads() + "Dravelink.exe"), "new build") << c.what;
    const std::string kept = c.present ? c.present : "Dravelink.exe";
    EXPECT_EQ(ReadAll(program.file(kept)), c.present ? "old build" : "new build") << c.what;
    // The existing copy must be recognised whatever its letter case. Where file names are
    // case-sensitive, overlooking DRAVELINK.EXE would put a second file beside it, which the check
    // of the old copy's content alone would not notice.
    if (c.present && std::string(c.present) != "Dravelink.exe") {
      EXPECT_FALSE(std::filesystem::exists(program.file("Dravelink.exe"))) << c.what;
    }
    EXPECT_FALSE(frmProgress->isVisible()) << c.what;
    EXPECT_EQ(frmProgress->Label1->text(), "Downloading Dravelink.exe") << c.what;
  }
}

TEST_F(DownloadTest, aFailedCompanionDownloadSaysSoAndLeavesTheFilesAsTheyWere) {
  work.write("temp/Dravelink.exe", "earlier download");
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* reason;
  };
  // The order matters: the first case gets its 404 because the site has no such file yet, and the
  // second case puts it there. The third needs no clean-up before it, since its port leads away
  // from the server.
  const std::vector<Case> cases{
      {"not on the service", [] {}, "The server answered HTTP 404"},
      {"cut short",
       [this] {
         site.write("downloads/medisoft/Dravelink.exe", std::string(5000, 'x'));
         server.CutShort("/downloads/medisoft/Dravelink.exe", 100);
       },
       "could not be downloaded"},
      {"a stopped service", [] { gUpdatePort = fixtures::UnusedLoopbackPort(); }, "could not be downloaded"},
  };
  for (const Case& c : cases) {
    c.arrange();
    const std::string failure = FailureOf([this] { viewer.DownloadFixPax(); });
    EXPECT_EQ(failure.rfind("Dravelink.exe could not be downloaded: ", 0), 0u) << c.what << ": " << failure;
    EXPECT_NE(failure.find(c.reason), std::string::npos) << c.what << ": " << failure;
    // The cut body of 100 bytes must not take the place of the earlier complete file, so what
    // arrives may replace it only once it is whole.
    EXPECT_EQ(ReadAll(Downloads() + "Dravelink.exe"), "earlier download") << c.what;
    EXPECT_FALSE(std::filesystem::exists(program.file("Dravelink.exe"))) << c.what;
    EXPECT_FALSE(frmProgress->isVisible()) << c.what;
  }
}

}  // namespace

// The run skeleton of the transfer methods: connection, root listing, send step, receive step,
// result and counters, against a real FTP server on 127.0.0.1.
#include <filesystem>

#include "TransferFixture.h"
#include "transfer/ConnectionSetupWindow.h"

namespace {

namespace fs = std::filesystem;
using fixtures::FtpMode;
using fixtures::FtpServerOptions;
using fixtures::FtpTestServer;

// Fixture for runs against an unthrottled server whose root holds "Inbound" and "outbound". The
// capital letter matters: the folder test accepts "Inbound", but the claim is uploaded to
// "/inbound", so a test that needs a successful send first creates the lower-case folder itself.
// Without that step the upload fails, which aFailedUploadIsNotSentAndNotCatalogued relies on.
class TransferRuns : public TransferWindowTest {
 protected:
  FtpTestServer server{FtpMode::Ftp};
  void SetUp() override {
    TransferWindowTest::SetUp();
    fs::create_directories(server.Root() + "/Inbound");
    fs::create_directories(server.Root() + "/outbound");
  }
};

TEST_F(TransferRuns, aSendRunUploadsTheClaimFileCataloguesItAndReportsItSent) {
  // The folder test ignores letter case; the method uses its own form of the name, which a
  // case-insensitive server takes: here the server holds "inbound" too.
  fs::create_directories(server.Root() + "/inbound");
  const std::string claim = work.write("600123456.837", "ISA*00*claim~");
  // A report must be waiting here, otherwise the later check that a send run fetches nothing would
  // hold with any code.
  ServerFile(server.Root() + "/outbound/r1.999", "ack");

  EXPECT_TRUE(window->RunTransfer(MethodRun(server, claim)));
  EXPECT_TRUE(window->gSent);
  // SRstatus keeps the value of the last step after the run has ended: 1 for sending, 2 for
  // receiving. The progress callbacks further down use the same values to tell the steps apart.
  EXPECT_EQ(window->SRstatus, 1);
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/inbound/600123456.837"), "ISA*00*claim~");
  EXPECT_EQ(catalogued, (std::vector<Catalogued>{{claim, false, false, ""}}));
  // A send run of a method without a download after the send fetches nothing.
  EXPECT_FALSE(window->gReceived);
  EXPECT_TRUE(fs::exists(server.Root() + "/outbound/r1.999"));
  EXPECT_EQ(window->windowTitle().toStdString(), "FTP Transmit  ftp.clearinghouse.test:21");
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->ftpConn.State(), net::kStateDisconnected);
  EXPECT_TRUE(Contains(Log(), "STOR 600123456.837"));
  EXPECT_FALSE(Contains(Log(), server.Password()));
  // Pairs with the check above: an empty log would also lack the password, so the masked PASS line
  // proves that the login was logged and its argument replaced.
  EXPECT_TRUE(Contains(Log(), "PASS ****"));
  EXPECT_TRUE(window->HasFolder("INBOUND") && window->HasFolder("Outbound"));
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(TransferRuns, aDownloadRunFetchesEveryFileCataloguesItAndDeletesTheServerCopy) {
  ServerFile(server.Root() + "/outbound/r1.999", "ack one");
  ServerFile(server.Root() + "/outbound/Report 2.txt", "report two");
  // The non-ASCII name has to survive the whole way: read from the listing, asked for on the
  // server, written to the work folder and deleted on the server.
  ServerFile(server.Root() + "/outbound/Überweisung.835", "ISA*era~");
  fs::create_directories(server.Root() + "/outbound/archive");

  // The result tells whether claims were sent, not whether the run went well, so a successful
  // download run still returns false. gReceived and gFileCount carry the outcome of the download.
  EXPECT_FALSE(window->RunTransfer(MethodRun(server, "")));
  EXPECT_FALSE(window->gSent);
  EXPECT_TRUE(window->gReceived);
  // Four entries stand in the folder but three are counted, because the subfolder "archive" is not
  // a file.
  EXPECT_EQ(window->gFileCount, 3);
  EXPECT_EQ(window->SRstatus, 2);
  // The expected order is byte order, not alphabetical order: "R" (0x52) comes before "r" (0x72),
  // and the first UTF-8 byte of "Ü" (0xC3) comes after both.
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"Report 2.txt", "r1.999", "Überweisung.835"}));
  EXPECT_EQ(fixtures::ReadAll(work.file("Überweisung.835")), "ISA*era~");
  ASSERT_EQ(catalogued.size(), 3u);
  for (const Catalogued& c : catalogued) {
    EXPECT_FALSE(c.archiving);
    EXPECT_FALSE(c.encrypted);
    EXPECT_EQ(c.group, "RPT");
  }
  // The server copies are gone; a folder is never fetched as a file.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(server.Root() + "/outbound")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"archive"});
  EXPECT_TRUE(answers.Texts().empty());
}

// A name clash must lose neither file: the waiting report is not overwritten, and the server copy
// is not deleted, since it was not fetched. The second report shows that the clash skips one item
// and does not end the step.
TEST_F(TransferRuns, aReportWhoseNameAlreadyWaitsStaysOnTheServer) {
  ServerFile(server.Root() + "/outbound/r1.999", "new content");
  ServerFile(server.Root() + "/outbound/r2.999", "second");
  const std::string waiting = work.write("r1.999", "older report not yet catalogued");

  window->RunTransfer(MethodRun(server, ""));
  EXPECT_EQ(fixtures::ReadAll(waiting), "older report not yet catalogued");
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/outbound/r1.999"), "new content");
  EXPECT_FALSE(fs::exists(server.Root() + "/outbound/r2.999"));
  // Of the two listed reports only r2.999 counts; a report left on the server is neither counted
  // nor catalogued.
  EXPECT_EQ(window->gFileCount, 1);
  EXPECT_EQ(catalogued, (std::vector<Catalogued>{{work.file("r2.999"), false, false, "RPT"}}));
  EXPECT_TRUE(Contains(Log(), "r1.999 was left on the server: a file of that name already waits in"));
}

TEST_F(TransferRuns, listedNamesThatAreNoPlainFileNamesAreSkippedAndAFailedItemDoesNotEndTheStep) {
  // These names are legal on the test server's file system but dangerous as local names: on
  // Windows a backslash separates folders and "C:" selects a drive.
  for (const char* name : {"a\\b", "C:x", "bad\rname", "two\nlines"}) ServerFile(server.Root() + "/outbound/" + name, "x");
  // A link to nothing is listed but cannot be fetched.
  fs::create_symlink(server.Root() + "/nowhere", server.Root() + "/outbound/ghost.999");
  // The one file that can be fetched has to arrive in spite of the skipped names and the failed
  // fetch beside it.
  ServerFile(server.Root() + "/outbound/good.999", "good");

  window->RunTransfer(MethodRun(server, ""));
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"good.999"});
  EXPECT_EQ(window->gFileCount, 1);
  EXPECT_TRUE(Contains(Log(), "Skipping \"a\\b\": not a plain file name."));
  EXPECT_TRUE(Contains(Log(), "Skipping \"C:x\": not a plain file name."));
  // A line break inside a listed name breaks the listing line: the pieces name no file, and
  // nothing is fetched or deleted under them.
  EXPECT_TRUE(Contains(Log(), "Could not fetch /outbound/ghost.999"));
  for (const char* name : {"a\\b", "C:x", "bad\rname", "two\nlines"})
    EXPECT_TRUE(fs::exists(server.Root() + "/outbound/" + name)) << name;
}

// The connection and the root listing succeed here, and it is the folder test that stops the send.
// The next test covers the other case, where the folder test passes and the upload itself fails.
TEST_F(TransferRuns, aMissingInboundFolderMeansNotSentEvenAfterAGoodListing) {
  fs::remove_all(server.Root() + "/Inbound");
  const std::string claim = work.write("600123456.837", "ISA~");
  EXPECT_FALSE(window->RunTransfer(MethodRun(server, claim)));
  EXPECT_FALSE(window->gSent);
  EXPECT_TRUE(answers.Saw("The inbound directory could not be found on the server."));
  EXPECT_TRUE(catalogued.empty());
}

TEST_F(TransferRuns, aFailedUploadIsNotSentAndNotCatalogued) {
  // The folder test passes (the listing holds "Inbound") but "/inbound" does not exist on
  // this case-sensitive server.
  const std::string claim = work.write("600123456.837", "ISA~");
  EXPECT_FALSE(window->RunTransfer(MethodRun(server, claim)));
  EXPECT_FALSE(window->gSent);
  EXPECT_TRUE(catalogued.empty());
  // ASSERT rather than EXPECT, because reading element 0 of an empty list on the next line would
  // be undefined behaviour.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "The folder /inbound/ was not found on the server, so 600123456.837 could not be sent.");
}

// The run has a claim to send and a report waits on the server, so both kinds of work were there
// to be done. After the refused login the claim is still alone in the work folder and the report
// is still on the server.
TEST_F(TransferRuns, aRefusedLoginRunsNoStepAndNeverShowsThePassword) {
  ServerFile(server.Root() + "/outbound/r1.999", "ack");
  TransferRun run = MethodRun(server, work.write("600123456.837", "ISA~"));
  run.passw = "not the password 77";
  EXPECT_FALSE(window->RunTransfer(run));
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_TRUE(Contains(answers.Texts()[0], "refused the login of \"clerk\""));
  EXPECT_FALSE(Contains(answers.Texts()[0], "not the password 77"));
  EXPECT_FALSE(Contains(Log(), "not the password 77"));
  EXPECT_TRUE(catalogued.empty());
  EXPECT_TRUE(WorkNames() == std::vector<std::string>{"600123456.837"});
  EXPECT_TRUE(fs::exists(server.Root() + "/outbound/r1.999"));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(TransferRuns, anUnusableComponentIsReportedAndNothingIsTried) {
  // The check is a replaceable function, so the test can make it fail. The missing USER line below
  // shows that the run gives up before any login.
  window->FtpComponentAvailable = [] { return false; };
  EXPECT_FALSE(window->RunTransfer(MethodRun(server, work.write("600123456.837", "ISA~"))));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The FTP component is not setup properly."});
  EXPECT_FALSE(Contains(Log(), "USER"));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(TransferRuns, anAbsentServerIsReportedAndNothingIsLeftBehind) {
  // The run is built while the server is up and started after it has stopped, so it points at a
  // port where nothing answers.
  TransferRun run = MethodRun(server, "");
  server.Stop();
  EXPECT_FALSE(window->RunTransfer(run));
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_TRUE(Contains(answers.Texts()[0], "Could not connect to ftp.clearinghouse.test:21"));
  EXPECT_TRUE(WorkNames().empty());
  EXPECT_FALSE(window->gReceived);
}

TEST_F(TransferRuns, aSecondRunWhileOneRunsIsRefused) {
  fs::create_directories(server.Root() + "/inbound");
  const std::string claim = work.write("600123456.837", "ISA~");
  // Starts as true so that the final check proves two things: the callback really ran, and the
  // inner call was refused. If AddFile were not called, nested would stay true and the test would
  // fail.
  bool nested = true;
  window->AddFile = [&](const std::string&, bool, bool, const std::string&) {
    // Cataloguing happens inside the outer run, which makes this a re-entrant call. The refusal
    // must not disturb the outer run, which still reports its claim as sent.
    nested = window->RunTransfer(MethodRun(server, ""));
  };
  EXPECT_TRUE(window->RunTransfer(MethodRun(server, claim)));
  EXPECT_FALSE(nested);
  EXPECT_TRUE(answers.Saw("A transfer is still running. Wait until it has finished, then try again."));
}

TEST_F(TransferRuns, progressLinesInsertedAtTheTopStandNewestFirst) {
  TransferRun run = MethodRun(server, "");
  // A run may have no receive step; it then does no more than connect and list the root.
  run.receive = nullptr;
  run.rootListingLines = {"ERA Export Directory....   /exports/era/", "Get root file list."};
  window->RunTransfer(run);
  EXPECT_EQ(window->mmoStatus->Line(0), "Get root file list.");
  EXPECT_EQ(window->mmoStatus->Line(1), "ERA Export Directory....   /exports/era/");
  // The component's own lines follow below, in the order they came.
  EXPECT_TRUE(Contains(window->mmoStatus->Line(2), "220"));
  EXPECT_TRUE(Contains(Log(), "LIST"));
}

TEST_F(TransferRuns, doNotDownloadReportsLeavesOnlyTheConnectionAndTheRootListing) {
  ServerFile(server.Root() + "/outbound/r1.999", "ack");
  auto setup = std::make_unique<TfrmFTPSetup>();
  // The run reads the option through this global pointer, so the form has to stay alive for as
  // long as the pointer is set.
  frmFTPSetup = setup.get();
  // Clears the global when the test ends, however it ends. It is declared after setup and so
  // destroyed before it, which means the pointer is reset before the form is freed.
  struct Forget {
    ~Forget() { frmFTPSetup = nullptr; }
  } forget;
  setup->cbNoDownload->setChecked(true);
  EXPECT_FALSE(window->RunTransfer(MethodRun(server, "")));
  EXPECT_FALSE(window->gSent);
  EXPECT_FALSE(window->gReceived);
  // Shows that the root listing did take place, so the empty work folder comes from the option and
  // not from a failed connection.
  EXPECT_TRUE(window->HasFolder("OUTBOUND"));
  EXPECT_TRUE(WorkNames().empty());
  EXPECT_TRUE(fs::exists(server.Root() + "/outbound/r1.999"));

  // A method that does not honour the option fetches all the same.
  TransferRun always = MethodRun(server, "");
  always.honourNoDownload = false;
  window->RunTransfer(always);
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"r1.999"});
}

TEST_F(TransferRuns, aFailedUploadAfterTheClaimFileLeavesTheClaimFileSent) {
  fs::create_directories(server.Root() + "/inbound");
  const std::string claim = work.write("600123456.837", "ISA~");
  TransferRun run = MethodRun(server, claim);
  // Replaces the send step with one that uploads twice. Once UploadClaimFile has succeeded the
  // claim counts as sent, and the failure of the later PutFile is reported to the user without
  // taking that back.
  run.send = [&](TfrmFtp& f) {
    f.UploadClaimFile(claim, "/inbound");
    // An attachment sent after the claim file, into a folder the server does not have.
    f.ftpConn.PutFile(work.write("scan 1.pdf", "%PDF"), "/attachments");
  };
  EXPECT_TRUE(window->RunTransfer(run));
  EXPECT_TRUE(window->gSent);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0],
            "The folder /attachments/ was not found on the server, so scan 1.pdf could not be sent.");
}

TEST_F(TransferRuns, anUnsavedTickOfActiveModeTakesEffectForTheNextTransfer) {
  ServerFile(server.Root() + "/outbound/r1.999", "ack");
  auto setup = std::make_unique<TfrmFTPSetup>();
  // Despite its name, a ticked box asks for active mode: it gives passve = 1, and the log then has
  // to show EPRT or PORT and no EPSV. The form is not saved or assigned to frmFTPSetup, so the
  // value travels in the run alone.
  setup->chkPassiveFTP->setChecked(true);
  TransferRun run = MethodRun(server, "");
  // What the dispatchers pass on: 1 for active mode.
  run.passve = setup->chkPassiveFTP->isChecked() ? 1 : 0;
  window->RunTransfer(run);
  EXPECT_TRUE(Contains(Log(), "EPRT") || Contains(Log(), "PORT "));
  EXPECT_FALSE(Contains(Log(), "EPSV"));
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"r1.999"});
}

TEST_F(TransferRuns, disconnectWhenNotConnectedClosesWithoutAsking) {
  window->Show();
  window->Button2->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(answers.Texts().empty());
}

// Fixture with a throttled server, so that a large file is still under way when a test clicks
// Disconnect or cuts the connection. "inbound" is lower-case here, so uploads find their folder
// without further preparation.
class SlowTransfers : public TransferWindowTest {
 protected:
  FtpTestServer server{FtpMode::Ftp, [] {
                         FtpServerOptions o;
                         o.transferRateKiB = 64;
                         return o;
                       }()};
  void SetUp() override {
    TransferWindowTest::SetUp();
    fs::create_directories(server.Root() + "/inbound");
    fs::create_directories(server.Root() + "/outbound");
  }
};

TEST_F(SlowTransfers, disconnectAnsweredYesStopsTheUploadAndTheClaimsAreNotSent) {
  const std::string claim = work.write("600123456.837", std::string(192 * 1024, 'C'));
  // The answer and the click are both arranged beforehand, because RunTransfer does not return
  // until the transfer is over and the question comes up in the middle of it.
  answers.Answer(ui::Button::Yes);
  ClickDisconnectDuringUpload();
  EXPECT_FALSE(window->RunTransfer(MethodRun(server, claim)));
  EXPECT_FALSE(window->gSent);
  EXPECT_TRUE(answers.Saw(
      "Disconnecting before this process is through will cause the program to not mark your claims sent. Do you want "
      "to continue?"));
  EXPECT_TRUE(catalogued.empty());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->ftpConn.State(), net::kStateDisconnected);
  // What had arrived of the file is gone from the pickup folder.
  EXPECT_TRUE(fs::is_empty(server.Root() + "/inbound"));
  EXPECT_TRUE(Contains(Log(), "The unfinished 600123456.837.part was removed from /inbound/.")) << Log();
}

TEST_F(SlowTransfers, aServerLostDuringTheUploadLeavesNothingInThePickupFolderAndTheClerkIsToldWhy) {
  const std::string claim = work.write("600123456.837", std::string(192 * 1024, 'C'));
  bool killed = false;
  window->ftpConn.OnProgress = [&](std::int64_t position, std::int64_t) {
    // Cuts the connection once, in the send step, after more than 32 KiB of the 192 KiB have gone.
    // The flag keeps later progress calls from killing sessions again, for instance one opened to
    // clean up.
    if (window->SRstatus == 1 && position > 32 * 1024 && !killed) {
      killed = true;
      server.KillSessions();
    }
  };
  EXPECT_FALSE(window->RunTransfer(MethodRun(server, claim)));
  EXPECT_TRUE(killed);
  EXPECT_FALSE(window->gSent);
  EXPECT_TRUE(catalogued.empty());
  // Comparing the whole list also proves that the clerk gets a single message for the lost
  // connection, not a second one about the clean-up.
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{
                "The connection to the server was lost while 600123456.837 was being sent to /inbound/."});
  EXPECT_TRUE(fs::is_empty(server.Root() + "/inbound"));
  // The log keeps the network library's words and says that the unfinished file was removed.
  EXPECT_TRUE(Contains(Log(), "Could not send 600123456.837 to /inbound/: ")) << Log();
  EXPECT_TRUE(Contains(Log(), "The unfinished 600123456.837.part was removed from /inbound/.")) << Log();
  EXPECT_EQ(window->ftpConn.State(), net::kStateDisconnected);
}

TEST_F(SlowTransfers, disconnectAnsweredNoLetsTheTransferFinish) {
  const std::string claim = work.write("600123456.837", std::string(192 * 1024, 'C'));
  answers.Answer(ui::Button::No);
  ClickDisconnectDuringUpload();
  EXPECT_TRUE(window->RunTransfer(MethodRun(server, claim)));
  // The queued No has been used up, which proves that the question was asked. Without this check
  // the test would also pass if the click had never reached the window.
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/inbound/600123456.837"), std::string(192 * 1024, 'C'));
  EXPECT_EQ(catalogued.size(), 1u);
}

TEST_F(SlowTransfers, aConnectionLostWhileReportsArriveEndsTheStepButKeepsTheUploadResult) {
  const std::string claim = work.write("600123456.837", "ISA~");
  ServerFile(server.Root() + "/outbound/a big.835", std::string(256 * 1024, 'E'));
  TransferRun run = MethodRun(server, claim);
  // One run now does both steps: the four-byte claim goes up first, then the 256 KiB report comes
  // down and is cut off after more than 16 KiB.
  run.receiveAfterSend = true;
  bool killed = false;
  window->ftpConn.OnProgress = [&](std::int64_t position, std::int64_t) {
    if (window->SRstatus == 2 && position > 16 * 1024 && !killed) {
      killed = true;
      server.KillSessions();
    }
  };
  // The claim had arrived before the connection broke, so the run still returns true; otherwise
  // claims already delivered would look unsent.
  EXPECT_TRUE(window->RunTransfer(run));
  EXPECT_TRUE(killed);
  EXPECT_TRUE(window->gSent);
  EXPECT_EQ(window->ftpConn.State(), net::kStateDisconnected);
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_TRUE(Contains(answers.Texts()[0], "The connection to the server was lost while reports were downloaded"));
  // Nothing half-fetched, and the server keeps its copies for the next download.
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"600123456.837"});
  // The server copy is deleted only after a complete fetch, so the interrupted report keeps its
  // full 262144 bytes there.
  EXPECT_EQ(fs::file_size(server.Root() + "/outbound/a big.835"), 256u * 1024u);
  EXPECT_EQ(window->gFileCount, 0);
  EXPECT_FALSE(window->gReceived);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace

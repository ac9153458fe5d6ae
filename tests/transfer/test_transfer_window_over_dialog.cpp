// The transfer window while the Electronic Claims dialog runs modally, as on the clerk's desktop:
// the dialog's send and download show the transfer window over the dialog, where its log,
// progress and "Disconnect" take the clerk's clicks, and the dialog's buttons wait meanwhile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "DispatchFixture.h"

namespace {

using fixtures::FtpMode;
using fixtures::FtpServerOptions;
using fixtures::FtpTestServer;

constexpr const char* kDisconnectQuestion =
    "Disconnecting before this process is through will cause the program to not mark your claims sent. "
    "Do you want to continue?";

// What the clerk sees once while a transfer runs from the dialog.
struct DuringTransfer {
  bool seen = false;
  bool windowVisible = false;
  bool windowTakesClicks = false;  // the modal window on top: nothing blocks it
  bool overTheDialog = false;      // a window of the dialog, so shown above it
  std::vector<bool> dialogButtonsEnabled;
};

class TransferOverDialog : public DispatchTest {
 protected:
  // NAVICURE's SFTP server, slow enough for the clerk to act while a file moves.
  FtpTestServer& SlowClearinghouse() {
    FtpServerOptions options;
    options.transferRateKiB = 64;
    FtpTestServer& server = Serve(FtpMode::Sftp, dispatch::kSftpHost, 22, options);
    std::filesystem::create_directories(server.Root() + "/IN");
    std::filesystem::create_directories(server.Root() + "/out");
    UseReceiver("NAVICURE");
    NameServer(servers::kNavicure, dispatch::kSftpHost);
    return server;
  }

  // Runs the dialog modally, as the main window's Send Electronic Claims command shows it, and
  // runs action inside it; the dialog closes when the action is done.
  void InModalDialog(const std::function<void()>& action) {
    QTimer::singleShot(0, claims.get(), [&] {
      try {
        EXPECT_EQ(QApplication::activeModalWidget(), claims.get());
        action();
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
      claims->Close();
    });
    claims->RunModal();
  }

  // Looks once, while an operation of the given step (1 sending, 2 receiving) moves bytes, at
  // what the clerk sees; then runs act.
  void WhileMoving(int step, DuringTransfer& during, std::function<void()> act = nullptr) {
    auto* timer = new QTimer(window.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, window.get(), [this, timer, step, &during, act] {
      if (window->SRstatus != step || !window->ftpConn.Busy()) return;
      timer->stop();
      timer->deleteLater();
      during.seen = true;
      during.windowVisible = window->isVisible();
      during.windowTakesClicks = QApplication::activeModalWidget() == window.get();
      during.overTheDialog = window->parentWidget() == claims.get() && window->isWindow();
      for (QPushButton* button : DialogButtons()) during.dialogButtonsEnabled.push_back(button->isEnabled());
      if (act) act();
    });
    timer->start();
  }

  std::vector<QPushButton*> DialogButtons() const {
    return {claims->Button1, claims->btnDownload, claims->btnViewReports, claims->Button4, claims->Button2};
  }

  // A click of the mouse on "Disconnect" as the desktop delivers it: through the window it lands
  // in, which a modal window above it would block.
  void ClickDisconnect() {
    QWidget* button = window->Button2;
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window.get(), button->rect().center()));
  }

  // After a run the transfer window is a window of its own again, hidden.
  void ExpectWindowOnItsOwn() {
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
  }
};

TEST_F(TransferOverDialog, aSendShowsTheTransferWindowOverTheDialogWhereDisconnectStopsTheUpload) {
  FtpTestServer& server = SlowClearinghouse();
  const std::string claim = outgoing.write("600123456.837", std::string(192 * 1024, 'C'));
  answers.Answer(ui::Button::Yes);
  DuringTransfer during;
  WhileMoving(1, during, [this] { ClickDisconnect(); });
  bool sent = true;

  InModalDialog([&] { sent = claims->TransmitClaims(claim); });

  ASSERT_TRUE(during.seen);
  EXPECT_TRUE(during.windowVisible);
  EXPECT_TRUE(during.windowTakesClicks);
  EXPECT_TRUE(during.overTheDialog);
  // The click reached "Disconnect": the clerk was asked, the upload stopped, nothing is sent.
  EXPECT_TRUE(answers.Saw(kDisconnectQuestion));
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(answers.Saw("The file was not sent."));
  const std::filesystem::path uploaded = server.Root() + "/IN/600123456.837";
  EXPECT_TRUE(!std::filesystem::exists(uploaded) || std::filesystem::file_size(uploaded) < 192u * 1024u);
  ExpectWindowOnItsOwn();
}

TEST_F(TransferOverDialog, aSendLeftRunningReachesTheServerWithTheWindowOverTheDialog) {
  FtpTestServer& server = SlowClearinghouse();
  const std::string claim = outgoing.write("600123456.837", std::string(96 * 1024, 'C'));
  DuringTransfer during;
  WhileMoving(1, during);
  bool sent = false;

  InModalDialog([&] { sent = claims->TransmitClaims(claim); });

  ASSERT_TRUE(during.seen);
  EXPECT_TRUE(during.windowVisible && during.windowTakesClicks && during.overTheDialog);
  EXPECT_TRUE(sent);
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/IN/600123456.837"), std::string(96 * 1024, 'C'));
  ExpectWindowOnItsOwn();
}

TEST_F(TransferOverDialog, theDialogsButtonsWaitWhileItsDownloadRunsAndComeBackAfterIt) {
  FtpTestServer& server = SlowClearinghouse();
  ServerFile(server.Root() + "/out/Reports/a.999", std::string(128 * 1024, '9'));
  ServerFile(server.Root() + "/out/ERA/b.835", "ISA*835~");
  DuringTransfer during;
  WhileMoving(2, during);
  std::vector<bool> enabledAfter;

  InModalDialog([&] {
    claims->btnDownload->click();
    for (QPushButton* button : DialogButtons()) enabledAfter.push_back(button->isEnabled());
  });

  ASSERT_TRUE(during.seen);
  EXPECT_EQ(during.dialogButtonsEnabled, std::vector<bool>(5, false));
  EXPECT_TRUE(during.windowVisible && during.windowTakesClicks && during.overTheDialog);
  EXPECT_EQ(enabledAfter, std::vector<bool>(5, true));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"2 Reports downloaded."});
  ExpectWindowOnItsOwn();
}

TEST_F(TransferOverDialog, theDialogsButtonsComeBackAfterADownloadThatFails) {
  FtpTestServer& server = SlowClearinghouse();
  server.Stop();
  std::vector<bool> enabledAfter;

  InModalDialog([&] {
    claims->btnDownload->click();
    for (QPushButton* button : DialogButtons()) enabledAfter.push_back(button->isEnabled());
  });

  EXPECT_EQ(enabledAfter, std::vector<bool>(5, true));
  EXPECT_FALSE(answers.Texts().empty());
  EXPECT_EQ(answers.Texts().back(), "No reports were downloaded.");
  ExpectWindowOnItsOwn();
}

}  // namespace

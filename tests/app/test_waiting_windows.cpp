// The windows that wait while they are created until the start-up timer has completed the
// practice folders: they also stop waiting when the folders can never come.
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>

#include "StartupFixture.h"
#include "inbox/ReportInboxWindow.h"
#include "shell/PracticeContext.h"
#include "transfer/ConnectionSetupWindow.h"

namespace {

// Runs the creation step of a waiting window; true when it returned by itself within timeoutMs.
template <class Window>
bool CreationReturns(int timeoutMs) {
  Window window;
  // A creation that waits for ever would hang the test: the program is ended after the time
  // allowed, which makes the wait return in any case; the exit code tells who ended it.
  QTimer::singleShot(timeoutMs, &window, [] { ui::Terminate(99); });
  window.FormCreate();
  return !(ui::Terminated() && ui::ExitCode() == 99);
}

struct WaitCase {
  const char* what;
  std::function<void()> arrange;
  bool returns;
};

class WaitingWindows : public ::testing::Test {
 protected:
  void SetUp() override { ResetPracticeContext(); }
  void TearDown() override { ResetPracticeContext(); }

  const std::vector<WaitCase> cases{
      {"folders not complete yet", [] { gSubmitterID = "S", gPartner = "P"; }, false},
      {"folders complete", [] { gWorkRoot = "/w/", gReportRoot = "/r/", gSubmitterID = "S", gPartner = "P"; },
       true},
      {"folders completed meanwhile by a timer",
       [] {
         QTimer::singleShot(
             50, [] { gWorkRoot = "/w/", gReportRoot = "/r/", gSubmitterID = "S", gPartner = "P"; });
       },
       true},
      {"receiver without partner code", [] { gSubmitterID = "S", gNoPartner = true; }, true},
      {"program ending", [] { QTimer::singleShot(50, [] { ui::Terminate(2); }); }, true},
  };
};

}  // namespace

TEST_F(WaitingWindows, reportInboxStopsWaitingWhenTheFoldersCanNeverCome) {
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    EXPECT_EQ(CreationReturns<TfrmPostTransmit>(c.returns ? 5000 : 300), c.returns);
    ResetPracticeContext();
    apptest::ForgetProgramEnd();
  }
}

TEST_F(WaitingWindows, connectionSetupStopsWaitingWhenTheFoldersCanNeverCome) {
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    EXPECT_EQ(CreationReturns<TfrmFTPSetup>(c.returns ? 5000 : 300), c.returns);
    ResetPracticeContext();
    apptest::ForgetProgramEnd();
  }
}

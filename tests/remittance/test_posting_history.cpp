// Posting, undoing and recording an EOB read the rows of the EOB's patients, charges and claims:
// the practice's unrelated history (years of ledger rows, patients, claims and adjudications)
// adds no row to what they read, in the files and on the database server.
#include <gtest/gtest.h>

#include <functional>

#include "PostingEobFixture.h"
#include "fixtures/Engines.h"
#include "fixtures/RowsRead.h"
#include "platform/medisoft/History.h"

namespace eobtest {
namespace {

class PostingHistory : public fixtures::EngineChosen, public PostingEob {
 protected:
  struct Counted {
    int64_t recording = 0, posting = 0, undo = 0;
    Table posted;  // the transactions the posting wrote
  };
  // Records, posts and undoes the EOB once, counting each step's rows.
  Counted Round() {
    Counted read;
    Review();
    read.recording = RowsReadBy([&] {
      frm835Autopost->OpenEob();
      frm835Autopost->Record835();
    });
    read.posting = RowsReadBy([&] { ReviewAndPost(); });
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    read.posted = Postings();
    read.undo = RowsReadBy([&] {
      answers.Answer(ui::Button::Yes).Answer(ui::Button::No);
      frm835Autopost->tbRemovePosted->trigger();
    });
    return read;
  }

  int64_t RowsReadBy(const std::function<void()>& step) {
    fixtures::RowsRead rows(frm835Autopost->conn835APMedisoft, GetParam());
    step();
    return rows.Count();
  }
};

ON_BOTH_ENGINES(PostingHistory);

TEST_P(PostingHistory, aSmallEobReadsNoMoreRowsWhenThePracticeHoldsYearsOfUnrelatedHistory) {
  Read(1);
  // The server's planner has its statistics of the practice in both rounds (the history's are
  // gathered when it is added), as a server that has kept a practice for years has.
  if (GetParam() == fixtures::Engine::Server) practice.Db().Execute("Analyze");
  const Counted small = Round();
  medisoft::AddUnrelatedHistory(practice.Db(), {.transactions = 30000, .patients = 6000, .claims = 6000});
  const Counted large = Round();
  // The steps read rows at all (the count saw them), and no more of them with the history.
  EXPECT_GT(small.recording, 0);
  EXPECT_GT(small.posting, 0);
  EXPECT_GT(small.undo, 0);
  EXPECT_LE(large.recording, small.recording + 10) << small.recording;
  EXPECT_LE(large.posting, small.posting + 10) << small.posting;
  EXPECT_LE(large.undo, small.undo + 10) << small.undo;
  // Posted again after the undo, the EOB writes the same transactions.
  EXPECT_FALSE(small.posted.empty());
  EXPECT_EQ(large.posted, small.posted);
}

}  // namespace
}  // namespace eobtest

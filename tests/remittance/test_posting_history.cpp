// Posting, undoing and recording an EOB read the rows of the EOB's patients, charges and claims:
// the practice's unrelated history (years of ledger rows, patients, claims and adjudications)
// adds no row to what they read.
#include <gtest/gtest.h>

#include <functional>

#include "PostingEobFixture.h"
#include "fixtures/RowTrace.h"
#include "platform/medisoft/History.h"

namespace eobtest {
namespace {

// The rows the practice's statements give on the connection over a step.
int64_t RowsReadBy(db::Connection& conn, const std::function<void()>& step) {
  const fixtures::RowTrace trace(conn);
  step();
  return trace.Rows();
}

class PostingHistory : public PostingEob {
 protected:
  struct Counted {
    int64_t recording = 0, posting = 0, undo = 0;
    Table posted;  // the transactions the posting wrote
  };
  // Records, posts and undoes the EOB once, counting each step's rows.
  Counted Round() {
    db::Connection& conn = frm835Autopost->conn835APMedisoft;
    Counted read;
    Review();
    read.recording = RowsReadBy(conn, [&] {
      frm835Autopost->OpenEob();
      frm835Autopost->Record835();
    });
    read.posting = RowsReadBy(conn, [&] { ReviewAndPost(); });
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    read.posted = Postings();
    read.undo = RowsReadBy(conn, [&] {
      answers.Answer(ui::Button::Yes).Answer(ui::Button::No);
      frm835Autopost->tbRemovePosted->trigger();
    });
    return read;
  }
};

TEST_F(PostingHistory, aSmallEobReadsNoMoreRowsWhenThePracticeHoldsYearsOfUnrelatedHistory) {
  Read(1);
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

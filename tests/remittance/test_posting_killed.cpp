// A workstation that dies while it posts an EOB, or while it undoes the posting, killed at each
// commit of the run in turn (a commit of the practice database, of the EOB's working folder, or
// between the two): the next run ends with the ledger, the journal and the EOB's marks exactly as
// they are after runs that never died. Every amount once. With the practice's tables on the
// database server (each copy of the folders with a database of its own there), the workstation
// is killed as soon as the server has committed, at each commit in turn.
#include <signal.h>

#include <filesystem>
#include <set>

#include "ClaimAdjustmentsFixture.h"
#include "PostingEobFixture.h"
#include "WorkstationCopies.h"

namespace eobtest {
namespace {

template <class Eob>
using Killed = Workstations<Eob>;

class PostingKilled : public Killed<PostingEob> {
 protected:
  PostingKilled() {
    Read(1);
    Review();
    frm835Autopost->CloseEob();
  }
};

// Claims whose claim-level adjustments are taken off their lines' payments and posted in parts.
class ClaimAdjustmentsKilled : public Killed<ClaimAdjustments> {
 protected:
  ClaimAdjustmentsKilled() {
    Read(true);
    Review();
    frm835Autopost->CloseEob();
  }
};

// The same practices with their tables on the database server, whose session with the
// workstation ends while a posting runs.
class PostingSessionEnded : public PostingKilled {};

ON_BOTH_ENGINES(PostingKilled);
ON_BOTH_ENGINES(ClaimAdjustmentsKilled);
INSTANTIATE_TEST_SUITE_P(OnTheServer, PostingSessionEnded, testing::Values(fixtures::Engine::Server),
                         fixtures::EngineName);

TEST_P(PostingKilled, aPostingKilledAtAnyCommitPostsEveryAmountOnceWhenRunAgain) {
  const Copy start = Take("start");
  const std::string twice = PostedTwice(start);
  ASSERT_NE(twice.find("EFT1001"), std::string::npos);

  EXPECT_GT(BreakAtEach(Break::KilledAtCommit, start, "post", {"post"}, {twice}), 10);
}

TEST_P(PostingKilled, anUndoKilledAtAnyCommitTakesEveryAmountOutOnceAndPostingPutsItBack) {
  const Copy start = Take("start");
  const Copy posted = Take(start, "posted");
  ASSERT_EQ(Worker("post", posted), 0);
  const std::string postedDump = Dump(posted);

  const Copy whole = Take(posted, "whole");
  ASSERT_EQ(Worker("undo", whole), 0);
  const std::string undone = Dump(whole);
  // Posted again as the clerk posts: reviewed first. The ledger is the first posting's again.
  ASSERT_EQ(Worker("review-post", whole), 0);
  const std::string postedAgain = Dump(whole);
  ASSERT_EQ(Difference(Ledger(posted), Ledger(whole)), "");

  EXPECT_GT(BreakAtEach(Break::KilledAtCommit, posted, "undo", {"undo", "review-post"}, {undone, postedAgain}), 1);
}

TEST_P(ClaimAdjustmentsKilled, aPostingKilledAtAnyCommitPostsEachClaimsAdjustmentPartsOnce) {
  const Copy start = Take("start");
  const std::string twice = PostedTwice(start);
  ASSERT_NE(twice.find("Claim Adj CO-253"), std::string::npos);

  EXPECT_GT(BreakAtEach(Break::KilledAtCommit, start, "post", {"post"}, {twice}), 5);
}

// The server ends the workstation's session inside each transaction of the posting in turn (it
// was restarted, or the network dropped the workstation): the run says so rather than report a
// clean posting and stops at the claim it was posting, and the next run leaves the ledger, the
// journal and the EOB's marks as runs that never lost the server do. Every amount once.
TEST_P(PostingSessionEnded, aPostingThatLosesTheServerInAnyTransactionPostsEveryAmountOnceWhenRunAgain) {
  const Copy start = Take("start");
  const std::string twice = PostedTwice(start);

  EXPECT_GT(BreakAtEach(Break::SessionEndedInTransaction, start, "post", {"post"}, {twice}), 3);
}

TEST_P(PostingSessionEnded, anUndoThatLosesTheServerTakesNothingOutAndRunAgainTakesEveryAmountOutOnce) {
  const Copy start = Take("start");
  const Copy posted = Take(start, "posted");
  ASSERT_EQ(Worker("post", posted), 0);
  const Copy whole = Take(posted, "whole");
  ASSERT_EQ(Worker("undo", whole), 0);
  const std::string undone = Dump(whole);
  ASSERT_EQ(Worker("post", whole), 0);
  const std::string postedAgain = Dump(whole);

  EXPECT_GT(BreakAtEach(Break::SessionEndedInTransaction, posted, "undo", {"undo", "post"}, {undone, postedAgain}), 0);
}

}  // namespace
}  // namespace eobtest

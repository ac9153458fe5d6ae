// Two workstations posting one check at the same moment, each a process of its own: both post the
// same EOB, or each posts one of two EOBs of the check (the payer's remittance sent again under
// another interchange, both reviewed before either was posted). The ledger ends as one posting of
// the check leaves it, to the cent, with one deposit; in the files and on the database server.
#include <string>
#include <vector>

#include "PostingEobFixture.h"
#include "WorkstationCopies.h"

namespace eobtest {
namespace {

class TwoWorkstations : public Workstations<PostingEob> {
 protected:
  TwoWorkstations() {
    Read(2);
    Review();
    otherFolder = folder;
    Read(1);
    Review();
    frm835Autopost->CloseEob();
  }

  // Runs two workers on copies of start, the second started at each delay after the first, each
  // on its folder of the copy (the copy's working folder, or the other EOB's); every run must end
  // clean or with what it did not post told (3: the EOB held by the other workstation, or its
  // amounts in the ledger already), never with an error, and leave the ledger of one posting.
  void PostAtOnce(const Copy& start, bool otherEob) {
    const Copy once = Take(start, "once");
    ASSERT_EQ(Worker("post", once), 0);
    const std::string expected = Ledger(once);
    ASSERT_NE(expected.find("EFT1001"), std::string::npos);
    for (const int delayMs : {0, 60, 150}) {
      const Copy c = Take(start, "at" + std::to_string(delayMs));
      const std::vector<int> statuses =
          Workers("post", c, {c.working, otherEob ? c.otherWorking : c.working}, "", delayMs);
      for (const int status : statuses) {
        EXPECT_TRUE(status == 0 || status == 3) << "status " << status << ", second started after " << delayMs << " ms";
      }
      EXPECT_EQ(Difference(expected, Ledger(c)), "") << "second started after " << delayMs << " ms";
    }
  }
};

ON_BOTH_ENGINES(TwoWorkstations);

TEST_P(TwoWorkstations, postingOneEobAtOnceTheyPostItOnce) { PostAtOnce(Take("start"), false); }

TEST_P(TwoWorkstations, postingTwoEobsOfOneCheckAtOnceTheyPostTheCheckOnceIntoOneDeposit) {
  PostAtOnce(Take("start"), true);
}

}  // namespace
}  // namespace eobtest

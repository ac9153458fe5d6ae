// A posting that finds no memory left: the claim it was posting is written whole or not at all, the
// run stops there and says why, and posting the EOB again posts the rest exactly once. The memory
// runs out for real: SQLite's own allocations are capped, as they are when the computer has none.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "PostingEobFixture.h"

namespace eobtest {
namespace {

// SQLite's allocations limited to what it holds now and `more` bytes, until the scope ends.
class SqliteMemoryCap {
 public:
  explicit SqliteMemoryCap(sqlite3_int64 more) : before_(sqlite3_hard_heap_limit64(-1)) {
    sqlite3_hard_heap_limit64(sqlite3_memory_used() + more);
  }
  ~SqliteMemoryCap() { sqlite3_hard_heap_limit64(before_); }
  SqliteMemoryCap(const SqliteMemoryCap&) = delete;
  SqliteMemoryCap& operator=(const SqliteMemoryCap&) = delete;

 private:
  sqlite3_int64 before_;
};

class PostingMemory : public PostingEob {
 protected:
  const std::vector<Patient> patients{kFull, kPartial, kZero, kDeductible, kTakeback, kDenied, kChallenged, kSecondary};

  std::vector<std::string> Charges() {
    std::vector<std::string> states;
    for (const Patient& p : patients) states.push_back(ChargeState(p.charge));
    return states;
  }

  void Undo() {
    answers.Answer(ui::Button::Yes).Answer(ui::Button::No);
    frm835Autopost->tbRemovePosted->trigger();
  }
};

TEST_F(PostingMemory, aPostingThatFindsNoMemoryLeftStopsAtAClaimSaysSoAndPostsTheRestWhenRunAgain) {
  Read(1);
  // What the EOB posts, once: the run that meets no shortage, then undone (the charges keep what
  // the undo leaves on purpose: their allowed amounts and whose turn it is).
  ReviewAndPost();
  ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
  const Table posted = Postings();
  const std::vector<std::string> chargesPosted = Charges();
  Undo();
  ASSERT_TRUE(Postings().empty());
  const std::vector<std::string> chargesBefore = Charges();

  // Each charge is as it was or as the posting leaves it, never half of it; what was written is the
  // start of what the whole run writes.
  const auto wholeClaims = [&](const std::string& when) {
    const std::vector<std::string> charges = Charges();
    for (size_t i = 0; i < patients.size(); ++i) {
      EXPECT_TRUE(charges[i] == chargesBefore[i] || charges[i] == chargesPosted[i])
          << when << ", " << patients[i].chart << ": " << charges[i];
    }
    const Table partly = Postings();
    ASSERT_LT(partly.size(), posted.size()) << when;
    EXPECT_EQ(partly, Table(posted.begin(), posted.begin() + static_cast<std::ptrdiff_t>(partly.size()))) << when;
  };

  // The shortage comes at another step for each amount of memory left: before the first claim
  // (the run fails as a whole and writes nothing), inside a claim, between two, after the last, or
  // not at all. The amounts grow until one comes inside a claim; what the others posted is undone.
  const std::string notPosted = "was not posted; nothing of it was written.\n";
  bool insideAClaim = false;
  for (sqlite3_int64 left = 250000; left <= 8000000 && !insideAClaim; left += 250000) {
    const std::string when = std::to_string(left) + " bytes left";
    Review();
    if (frmOutput) frmOutput->mmoOutput->Clear();
    std::string raised;
    if (answers.Pending() == 0) answers.AnswerModal(ui::ModalResult::OK);  // the list of what was not posted
    {
      const SqliteMemoryCap cap(left);
      try {
        frm835Autopost->Post835();
      } catch (const std::exception& e) {
        raised = e.what();
      }
    }
    // Never reported as done; the clerk reads why, in the list of what was not posted or in the
    // message of the step that failed.
    ASSERT_NE(Result(), ui::ModalResult::Yes) << "posted whole with " << when;
    const std::string told = Information() + raised;
    EXPECT_TRUE(told.find("no memory left") != std::string::npos || told.find("out of memory") != std::string::npos)
        << when << ": " << told;
    wholeClaims(when);
    insideAClaim = Information().find(notPosted) != std::string::npos;
    if (!insideAClaim && !Postings().empty()) {
      Undo();
      ASSERT_TRUE(Postings().empty()) << when;
    }
  }
  ASSERT_TRUE(insideAClaim);
  // The clerk reads which claim was not posted and why, and that the run stopped there.
  EXPECT_NE(Information().find("The posting stopped there: the computer had no memory left."), std::string::npos)
      << Information();

  // Posted again with memory enough: every amount once.
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Postings(), posted);
  EXPECT_EQ(Charges(), chargesPosted);
}

// The undo that finds no memory left removes nothing (it is one transaction), says so, and removes
// everything when run again.
TEST_F(PostingMemory, anUndoThatFindsNoMemoryLeftRemovesNothingAndSaysSo) {
  Read(1);
  ReviewAndPost();
  ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
  const Table posted = Postings();
  const std::vector<std::string> chargesPosted = Charges();
  bool failed = false;
  for (sqlite3_int64 left = 100000; left <= 8000000 && !failed; left += 100000) {
    const std::string when = std::to_string(left) + " bytes left";
    ui::ScriptedAnswerer attempt;  // the clerk's answers to this attempt alone
    attempt.Answer(ui::Button::Yes).Answer(ui::Button::No);
    {
      const SqliteMemoryCap cap(left);
      frm835Autopost->tbRemovePosted->trigger();
    }
    if (Postings().empty()) break;  // memory enough: the undo removed everything
    // Nothing removed, and the clerk told why.
    failed = true;
    EXPECT_EQ(Postings(), posted) << when;
    EXPECT_EQ(Charges(), chargesPosted) << when;
    std::string told;
    for (const std::string& text : attempt.Texts()) told += text + "\n";
    EXPECT_NE(told.find("Nothing was removed."), std::string::npos) << when << ": " << told;
    EXPECT_NE(told.find("The computer had no memory left."), std::string::npos) << when << ": " << told;
  }
  ASSERT_TRUE(failed) << "no amount of memory left made the undo fail";
  Undo();
  EXPECT_TRUE(Postings().empty());
}

}  // namespace
}  // namespace eobtest

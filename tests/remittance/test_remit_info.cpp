// The secondary claims list: which claims it lists and in what order, its columns, the minimum
// mark and its refresh after an entry window, the selection and its messages, and the status
// commands.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include "RemitEntryFixture.h"

namespace remittest {
namespace {

// The helpers turn the list into plain texts, so that one comparison covers which claims are
// listed, their order and their marks.
class RemitInfo : public RemitEntryTest {
 protected:
  // Shows the list; body acts as the clerk while it shows.
  void ShowList(const std::function<void(TfrmRemitInfo&)>& body) {
    // The body is queued before ShowModal, because that call returns only after the window has
    // closed. An answer queued later would come too late.
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) { body(*frmRemitInfo); });
    frmRemitInfo->ShowModal();
  }
  // The listed claims: claim number, then "x" when its check box is ticked.
  static std::vector<std::string> Listed(const TfrmRemitInfo& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.lvClaims->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = w.lvClaims->topLevelItem(i);
      // Column 0 carries both the claim number and the check box, although its heading is Status.
      out.push_back(item->text(0).toStdString() + (item->checkState(0) == Qt::Checked ? " x" : ""));
    }
    return out;
  }
  static std::string N(const Claim& c) { return std::to_string(c.number); }
  // The status is read from the claim table and not from the list, because a claim whose status
  // changed is no longer listed.
  std::string Status2(const Claim& c) {
    db::Query q(&practice.Db());
    q.SQL.SetText("Select \"Claim Status 2\" From MWCLA Where \"Claim Number\" = :c");
    q.ParamByName("c").SetInteger(c.number);
    q.Open();
    return q.Fields(0).AsString();
  }
  // Making the item current is what a click does for the window: the label and the menu title
  // follow it. If the claim is missing the failure is recorded but the body goes on with the old
  // selection.
  void Select(TfrmRemitInfo& w, const Claim& c) {
    for (int i = 0; i < w.lvClaims->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = w.lvClaims->topLevelItem(i);
      if (item->text(0).toStdString() == N(c)) {
        w.lvClaims->setCurrentItem(item);
        return;
      }
    }
    ADD_FAILURE() << "claim " << c.number << " is not listed";
  }
};

// Each case changes one column of a claim that would otherwise be listed, so a wrong result points
// to a single condition. The two receiver cases show that the list is not limited to the current
// receiver.
TEST_F(RemitInfo, listsTheClaimsWaitingForAnElectronicSecondaryClaimOfAnyReceiver) {
  struct Case {
    const char* name;
    fixtures::Columns values;
    bool listed;
  };
  const Case cases[] = {
      {"another receiver", {{"EMC Receiver 2", "OTHER"}}, true},
      {"the current receiver", {{"EMC Receiver 2", "RCV01"}}, true},
      {"paper secondary", {{"Secondary Billing Method", "P"}}, false},
      {"no secondary receiver", {{"EMC Receiver 2", db::Value()}}, false},
      {"primary not done", {{"Claim Status 1", "1"}}, false},
      {"secondary on hold", {{"Claim Status 2", "0"}}, false},
      {"secondary done", {{"Claim Status 2", "6"}}, false},
  };
  std::vector<std::string> expected;
  std::vector<std::pair<std::string, int64_t>> claims;
  for (const Case& k : cases) {
    const Claim c = NewClaim(k.values);
    claims.push_back({k.name, c.number});
    // Claims are added in the order they are created, which is also the order expected in the
    // list. None has a remittance row, so no mark follows the numbers.
    if (k.listed) expected.push_back(N(c));
  }
  ShowList([&](TfrmRemitInfo& w) { EXPECT_EQ(Listed(w), expected); });
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(RemitInfo, theColumnsAreTheSameAtEveryShowingAndTheSortChoiceOrdersTheClaims) {
  // The claim created first gets the later chart number, so the order by creation and the order by
  // chart are opposite and the sort choice can be seen to work.
  const Claim b = NewClaim({}, {{"Chart Number", "BBB00001"}});
  const Claim a = NewClaim({{"Secondary Billing Date", db::Date(2024, 2, 2)}, {"Secondary Submission Cnt", 3}},
                           {{"Chart Number", "AAA00001"}});
  const std::vector<std::string> headers{"Status",         "Chart Number",          "Insurance Carrier 2",
                                         "EMC Receiver 2", "Secondary Billing Date", "Initial Billing Date 2",
                                         "Secondary Submission Cnt", "Date Created"};
  // The same check runs at both showings, because the window is used again and columns added at
  // each opening would pile up.
  auto check = [&](TfrmRemitInfo& w) {
    ASSERT_EQ(w.lvClaims->columnCount(), 8);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(w.lvClaims->headerItem()->text(i).toStdString(), headers[i]);
      // Widths follow the length of the heading at 8 pixels a character: Chart Number has 12
      // characters and gets 96. The first column is fixed at 64.
      EXPECT_EQ(w.lvClaims->columnWidth(i), i == 0 ? 64 : 8 * static_cast<int>(headers[i].size())) << headers[i];
    }
  };
  ShowList([&](TfrmRemitInfo& w) {
    check(w);
    // Before a sort is chosen the claims stand in the order they were created, although their
    // charts would put them the other way round.
    EXPECT_EQ(Listed(w), (std::vector<std::string>{N(b), N(a)}));
    const QTreeWidgetItem* item = w.lvClaims->topLevelItem(1);
    EXPECT_EQ(item->text(1).toStdString(), "AAA00001");
    EXPECT_EQ(item->text(2).toStdString(), "BETA1");
    EXPECT_EQ(item->text(3).toStdString(), "OTHER");
    EXPECT_EQ(item->text(4).toStdString(), "2/2/2024");
    EXPECT_EQ(item->text(5).toStdString(), "");  // null
    EXPECT_EQ(item->text(6).toStdString(), "3");
    EXPECT_EQ(item->text(7).toStdString(), "1/16/2024");
    w.cbSortBy->setCurrentText("Chart Number");
  });
  // The sort is the last line of the query's text, and it can still be read after the window has
  // closed.
  EXPECT_EQ(frmRemitInfo->qrySecondary.SQL.Lines().back(), "Order By \"Chart Number\"");
  // The choice made in the first showing is kept, and the second one opens already sorted by it.
  ShowList([&](TfrmRemitInfo& w) {
    check(w);
    EXPECT_EQ(w.cbSortBy->currentText().toStdString(), "Chart Number");
    EXPECT_EQ(Listed(w), (std::vector<std::string>{N(a), N(b)}));
  });
  EXPECT_FALSE(frmRemitInfo->qrySecondary.Active());  // closed with the window
}

// The mark is worked out from the stored row: a claim without a row, without a date or without a
// paid amount stays unmarked. An incomplete row must look the same as none.
TEST_F(RemitInfo, theCheckBoxMarksTheClaimsWhoseRemittanceMeetsTheMinimum) {
  const Claim none = NewClaim();
  const Claim noDate = NewClaim();
  practice.AddClaimRemittance({{"Adjudication Date", db::Value()}, {"Payer Amount Paid", Money("5")}});
  const Claim noPaid = NewClaim();
  // A row added without values still has the default adjudication date, so what is missing here is
  // the paid amount alone.
  practice.AddClaimRemittance({});
  const Claim both = NewClaim();
  practice.AddClaimRemittance({{"Payer Amount Paid", Money("5")}});
  ShowList([&](TfrmRemitInfo& w) {
    EXPECT_EQ(Listed(w), (std::vector<std::string>{N(none), N(noDate), N(noPaid), N(both) + " x"}));
    // The first claim is selected and named.
    EXPECT_EQ(w.lvClaims->currentItem(), w.lvClaims->topLevelItem(0));
    EXPECT_TRUE(w.lvClaims->currentItem()->isSelected());
    EXPECT_EQ(w.lblEditing->text().toStdString(), "Now editing claim " + N(none));
    EXPECT_EQ(w.mnuStatus2->title().toStdString(), "Change Status 2 for claim " + N(none));
    Select(w, both);
    EXPECT_EQ(w.lblEditing->text().toStdString(), "Now editing claim " + N(both));
    EXPECT_EQ(w.mnuStatus2->title().toStdString(), "Change Status 2 for claim " + N(both));
    // Ticking by hand stores nothing.
    w.lvClaims->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Ticking a box also makes its claim the current one: the label goes from the last claim back
    // to the first.
    EXPECT_EQ(w.lblEditing->text().toStdString(), "Now editing claim " + N(none));
  });
  EXPECT_EQ(Remittance(none).size(), 0u);
}

// The list must be brought up to date as soon as the entry window returns, while the list itself
// stays open. The other claim stays unmarked throughout, so the refresh must not mark the wrong
// item.
TEST_F(RemitInfo, theCheckBoxFollowsWhatTheClaimLevelEntrySaved) {
  const Claim first = NewClaim();
  const Claim c = NewClaim();
  PaidCharge(Money("80"), db::Date(2024, 2, 20));
  ShowList([&](TfrmRemitInfo& w) {
    EXPECT_EQ(Listed(w), (std::vector<std::string>{N(first), N(c)}));
    Select(w, c);
    // The click on btnAdvanced opens a second modal window on top of the list and does not return
    // until it closes, so its body has to be queued first.
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form& entry) {
      EXPECT_EQ(&entry, frmRemitCLA);
      EXPECT_EQ(frmRemitCLA->lblClaim->text().toStdString(), N(c));
      EXPECT_EQ(frmRemitCLA->lblChart->text().toStdString(), c.chart);
      // Nothing is typed: the date and the 80 filled in from the payment are enough to meet the
      // minimum.
      frmRemitCLA->btnSave->click();
    });
    w.btnAdvanced->click();
    EXPECT_EQ(Listed(w), (std::vector<std::string>{N(first), N(c) + " x"}));
    // Deleting it in the entry window clears the mark again.
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      // Three levels are nested here: the list, the entry window and the question. The Yes must be
      // waiting before Delete is clicked.
      answers.Answer(ui::Button::Yes);
      frmRemitCLA->btnDelete->click();
    });
    w.btnAdvanced->click();
    EXPECT_EQ(Listed(w), (std::vector<std::string>{N(first), N(c)}));
  });
  EXPECT_EQ(answers.Pending(), 0u);
  // The delete question is the only message, so saving the claim raised none.
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Are you sure you want to delete this claim detail record?"}));
}

TEST_F(RemitInfo, anEntryNeedsASelectedClaim) {
  NewClaim();
  ShowList([&](TfrmRemitInfo& w) {
    w.lvClaims->clearSelection();
    // Qt keeps the current item apart from the selection, so both are cleared to leave no claim
    // chosen in either sense.
    w.lvClaims->setCurrentItem(nullptr);
    w.btnBasic->click();
    EXPECT_EQ(answers.Last().text, "You must select a claim by clicking on the Claim Number from the list.");
    w.btnAdvanced->click();
    // The count of two shows that the second button gives its own message and does not stay silent
    // after the first.
    EXPECT_EQ(answers.Texts().size(), 2u);
  });
  EXPECT_EQ(answers.Pending(), 0u);
}

// An empty list differs from a list without a selection: the clerk has nothing to click on, so the
// entry buttons give no message.
TEST_F(RemitInfo, anEmptyListSelectsNothingAndItsEntryButtonsDoNothing) {
  // The claim exists but its secondary status keeps it out of the list, so the list is empty
  // because of its conditions and not for want of claims.
  NewClaim({{"Claim Status 2", "6"}});
  ShowList([&](TfrmRemitInfo& w) {
    EXPECT_EQ(w.lvClaims->topLevelItemCount(), 0);
    EXPECT_EQ(w.lvClaims->currentItem(), nullptr);
    EXPECT_EQ(w.lblEditing->text().toStdString(), "");
    w.btnBasic->click();
    w.btnAdvanced->click();
    w.Done1->trigger();
  });
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(answers.AllShown().size(), 1u);  // the list alone
}

// The status is stored at once and the list is read again in the same showing, so the claim
// disappears without the window being reopened.
TEST_F(RemitInfo, aStatusCommandWritesClaimStatus2OfTheSelectedClaimWhichLeavesTheList) {
  struct Case {
    QAction* TfrmRemitInfo::*command;
    const char* caption;
    const char* status;
  };
  const Case cases[] = {{&TfrmRemitInfo::Hold1, "Hold", "0"},
                        {&TfrmRemitInfo::Challenge1, "Challenge", "4"},
                        {&TfrmRemitInfo::Alert1, "Alert", "5"},
                        {&TfrmRemitInfo::Done1, "Done", "6"}};
  for (const Case& k : cases) {
    // The unchanged claim shows that the command touches one claim only. It also keeps the list
    // from running empty, which would make the check that the changed claim is gone pass for
    // nothing.
    const Claim kept = NewClaim();
    const Claim changed = NewClaim();
    ShowList([&](TfrmRemitInfo& w) {
      EXPECT_EQ((w.*k.command)->text().toStdString(), k.caption);
      Select(w, changed);
      (w.*k.command)->trigger();
      // Neither claim has a remittance row, so the entries are bare numbers and can be compared
      // without a mark.
      for (const std::string& listed : Listed(w)) EXPECT_NE(listed, N(changed)) << k.caption;
      EXPECT_FALSE(Listed(w).empty()) << k.caption;
      // The query must be open again after the refresh, since the list goes on being used.
      EXPECT_TRUE(w.qrySecondary.Active());
    });
    EXPECT_EQ(Status2(changed), k.status) << k.caption;
    EXPECT_EQ(Status2(kept), "1") << k.caption;
    // Claims already changed are gone from the next showing.
    ShowList([&](TfrmRemitInfo& w) {
      for (const std::string& listed : Listed(w)) EXPECT_NE(listed, N(changed)) << k.caption;
    });
  }
  // Without a selected claim nothing is written.
  const Claim c = NewClaim();
  ShowList([&](TfrmRemitInfo& w) {
    w.lvClaims->clearSelection();
    w.lvClaims->setCurrentItem(nullptr);
    // A status command without a claim is silent, unlike the entry buttons, which ask the clerk to
    // select one.
    w.Done1->trigger();
  });
  EXPECT_EQ(Status2(c), "1");
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(RemitInfo, basicOpensTheLineLevelEntryOfTheSelectedClaim) {
  const Claim c = NewClaim();
  PaidCharge(Money("-80"), db::Date(2024, 2, 1));
  practice.AddClaimRemittance({{"Payer Amount Paid", Money("5")}});
  ShowList([&](TfrmRemitInfo& w) {
    // The claim meets the minimum and opens marked. The mark is taken off by hand so that it can
    // only come back if the row is read again.
    w.lvClaims->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form& entry) {
      EXPECT_EQ(&entry, frmRemitTRN);
      // The list hands the claim over by number and chart, and both must be set by the time the
      // entry window shows.
      EXPECT_EQ(frmRemitTRN->prvClaimNum, c.number);
      EXPECT_EQ(frmRemitTRN->prvClaimChart, c.chart);
    });
    w.btnBasic->click();
    // The mark is read anew from the claim's row when the line-level entry returns.
    EXPECT_EQ(Listed(w), (std::vector<std::string>{N(c) + " x"}));
  });
  EXPECT_TRUE(answers.Texts().empty());
}

}  // namespace
}  // namespace remittest

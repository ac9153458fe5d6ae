// The claim-level entry of a primary EOB: the amount texts it shows and accepts, opening a claim
// with and without its MWERC row, what Save inserts or updates (groups, slots, invalid boxes), a
// slot that is no number, Delete, Cancel and the minimum a secondary claim needs.
#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include "RemitEntryFixture.h"
#include "remittance/RemitAmounts.h"

namespace remittest {
namespace {

// Rounding goes half away from zero on both sides: with two decimals 10.125 shows as 10.13 and
// -10.125 as -10.13. Trailing zeros are not padded, and a zero before the decimal point is
// dropped, so 0.5 reads .5 and -0.25 reads -.25, while a plain 0 stays 0.
TEST(RemitClaimAmounts, storedAmountsShowWithTheirSignAndTheirDecimals) {
  struct Case {
    const char* stored;
    int decimals;
    const char* shown;
  };
  // The number of decimals belongs to the box, not to the value: 0.0125 shows in full in a box of
  // four decimals and as .01 in one of two.
  const Case cases[] = {
      {"0", 2, "0"},          {"10", 2, "10"},         {"10.5", 2, "10.5"},      {"0.5", 2, ".5"},
      {"-12.5", 2, "-12.5"},  {"-0.25", 2, "-.25"},    {"10.125", 2, "10.13"},   {"-10.125", 2, "-10.13"},
      {"0.0125", 4, ".0125"}, {"0.0125", 2, ".01"},    {"-1.0005", 4, "-1.0005"}, {"1234.5", 2, "1234.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(remit::ShowAmount(Money(c.stored), c.decimals), c.shown) << c.stored << " " << c.decimals;
}

// Validation refuses where display rounds: 12.345 in a box of two decimals gives no value at all
// instead of 12.35. Blanks around the number are ignored, while a thousands comma, a currency
// sign, a lone minus and a blank text are refused.
TEST(RemitClaimAmounts, aBoxTextIsValidWhenItIsANumberWithNoMoreDecimalsThanItsBoxShows) {
  struct Case {
    const char* text;
    int decimals;
    const char* value;  // nullptr: not valid
  };
  // The decimals typed are what counts, so 12.50 passes with two and equals 12.5, and 0.0125
  // passes with four but fails with two. A point may stand first or last: .5 is 0.5 and 5. is 5.
  const Case cases[] = {
      {"45", 2, "45"},        {"100", 2, "100"},        {"12.5", 2, "12.5"},   {"12.50", 2, "12.5"},
      {"12.345", 2, nullptr}, {"1,000.00", 2, nullptr}, {"-5.00", 2, "-5"},    {"", 2, nullptr},
      {"  ", 2, nullptr},     {"abc", 2, nullptr},      {" 7.25 ", 2, "7.25"}, {".5", 2, "0.5"},
      {"-", 2, nullptr},      {"0.0125", 4, "0.0125"},  {"0.01255", 4, nullptr}, {"0.0125", 2, nullptr},
      {"$5", 2, nullptr},     {"5.", 2, "5"},
  };
  for (const Case& c : cases) {
    const auto value = remit::ValidAmount(c.text, c.decimals);
    if (!c.value) {
      EXPECT_FALSE(value) << "[" << c.text << "]";
    } else {
      // ASSERT leaves the test here when there is no value, because the next line dereferences it.
      ASSERT_TRUE(value) << "[" << c.text << "]";
      EXPECT_EQ(*value, Money(c.value)) << "[" << c.text << "]";
    }
  }
}

// The helpers read what the window shows as plain text, so a test compares the clerk's view, while
// the stored row is checked apart from it through Remittance and Column.
class RemitClaim : public RemitEntryTest {
 protected:
  static std::string Box(const QLineEdit* edit) { return edit->text().toStdString(); }
  // The date comes as month/day/year without leading zeros, and as an empty text when the date box
  // holds no date.
  static std::string Day(const TfrmRemitCLA& w) { return w.dtAdjDate->Date().US(); }
  // Every amount box of the General tab, in the order of the tab.
  static std::vector<QLineEdit*> GeneralBoxes(const TfrmRemitCLA& w) {
    // The payer amount box is part of the list although it is filled on opening, so a check for
    // empty boxes has to skip it.
    return {w.edtPAP, w.edtPatPaid, w.edtHCPCS, w.edtESRD,     w.edtPCB,   w.edtRRate,
            w.edtTax, w.edtPreTax,  w.edtDiscount, w.edtPerDay, w.edtPatResp};
  }
};

// The payments are entered out of date order: the latest, 2/20, is neither the first nor the last
// one added, so taking the date from either end would fail. The amounts add up to 50.00 + 30.25 +
// 0.10 = 80.35.
TEST_F(RemitClaim, aClaimWithoutRowOpensFromItsPrimaryPaymentsAndSaveInsertsTheRow) {
  const Claim c = NewClaim();
  PaidCharge(Money("50.00"), db::Date(2024, 2, 10));
  PaidCharge(Money("30.25"), db::Date(2024, 2, 20));
  PaidCharge(Money("0.10"), db::Date(2024, 2, 15));
  Entry(c, [&](TfrmRemitCLA& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "Claim Payment Detail");
    EXPECT_EQ(w.pcDetail->currentIndex(), 0);
    EXPECT_EQ(w.lblChart->text().toStdString(), c.chart);
    EXPECT_EQ(w.lblClaim->text().toStdString(), std::to_string(c.number));
    EXPECT_EQ(Day(w), "2/20/2024");  // the latest payment
    EXPECT_EQ(Box(w.edtPAP), "80.35");
    EXPECT_TRUE(w.edtPAP->isReadOnly());
    // A box without a stored value must open empty and not as 0, because an empty box is saved as
    // null and a 0 would be saved as an amount.
    for (QLineEdit* box : GeneralBoxes(w)) {
      if (box != w.edtPAP) {
        EXPECT_EQ(Box(box), "") << box->objectName().toStdString();
      }
    }
    for (QLineEdit* box : w.edtRemark) EXPECT_EQ(Box(box), "");
    EXPECT_EQ(w.cas[0].group->currentText().toStdString(), "");
    w.btnSave->click();
  });
  // The full text of the row is compared, so a column that Save filled without need, for instance
  // with a zero for an untouched box, would show up here.
  EXPECT_EQ(Remittance(c), (std::vector<std::string>{"Chart Number=" + c.chart + "; Claim Number=" +
                                                     std::to_string(c.number) +
                                                     "; Adjudication Date=2/20/2024; Payer Amount Paid=80.35"}));
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(RemitClaim, payerAmountPaidIsWhatThePrimaryPaymentsPaidAndTheDateTheirLatestOrToday) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, db::Date>> payments;  // amount paid, date
    const char* paid;
    const char* date;
  };
  // Without payments the amount is 0, not empty, and the date falls back to today. A takeback
  // larger than the payment keeps its sign: 50 - 70.5 = -20.5, dated by the later takeback.
  const Case cases[] = {
      {"no payment", {}, "0", "3/1/2024"},
      {"one payment", {{"80", db::Date(2024, 2, 3)}}, "80", "2/3/2024"},
      {"a net takeback",
       {{"50", db::Date(2024, 2, 3)}, {"-70.5", db::Date(2024, 2, 25)}},
       "-20.5",
       "2/25/2024"},
      // The payment's date is not known: the date stays empty, not today's or another claim's.
      {"a payment without date", {{"80", db::Date()}}, "80", ""},
  };
  for (const Case& k : cases) {
    // PaidCharge and AddClaimRemittance take no claim: they work on the one NewClaim made last.
    // Keep each claim's payments and row directly after its NewClaim, or they land on another
    // claim.
    const Claim c = NewClaim();
    for (const auto& [amount, date] : k.payments) PaidCharge(Money(amount), date);
    Entry(c, [&](TfrmRemitCLA& w) {
      EXPECT_EQ(Box(w.edtPAP), k.paid) << k.name;
      EXPECT_EQ(Day(w), k.date) << k.name;
      // The fill buttons give the same again after the clerk changed the date.
      w.dtAdjDate->setDate(QDate(2020, 1, 1));
      // The date was set to a wrong day just before, so the expected day can only come back if the
      // button works it out again. The amount box is read-only, so for it the click merely must
      // not change or double the amount.
      w.btnAdjDate->click();
      w.btnPAP->click();
      EXPECT_EQ(Day(w), k.date) << k.name;
      EXPECT_EQ(Box(w.edtPAP), k.paid) << k.name;
      w.btnSave->click();
    });
    // The expected text goes through Money as well, so both sides are written in the same form.
    EXPECT_EQ(Column(c, "Payer Amount Paid"), Money(k.paid).ToString()) << k.name;
    // The first character of the expected date tells whether there is one; an empty text means
    // that the column must be null.
    EXPECT_EQ(Column(c, "Adjudication Date"), *k.date ? k.date : "<null>") << k.name;
  }
  // A payment the payer took back (a reversal) and paid again counts once; the takeback of a
  // write-off is no payment.
  const Claim reversed = NewClaim();
  // The sum is 60.8 - 60.8 + 60.8 = 60.8. The row of 19 has the same type and procedure code as
  // the real takeback and is told apart by its description; if it counted, the result would be
  // 41.8.
  const int64_t repaid = PaidCharge(Money("60.8"), db::Date(2024, 2, 3));
  // AddPayment stores the amount with its sign turned, so a payment is negative in the table and
  // this takeback, passed as -60.8, is positive.
  practice.AddPayment(repaid, Money("-60.8"), {{"Transaction Type", "V"}, {"Procedure Code", "TAKEBK"}});
  practice.AddPayment(repaid, Money("-19"), {{"Transaction Type", "V"}, {"Procedure Code", "TAKEBK"},
                                             {"Description", "Insurance Takeback Adjustment"}});
  PaidCharge(Money("60.8"), db::Date(2024, 2, 20));
  Entry(reversed, [&](TfrmRemitCLA& w) {
    EXPECT_EQ(Box(w.edtPAP), "60.8");
    w.btnSave->click();
  });
  EXPECT_EQ(Column(reversed, "Payer Amount Paid"), "60.8");
  // Another claim's payments and a payment of the secondary payer do not count.
  const Claim other = NewClaim();
  const int64_t charge = PaidCharge(Money("40"), db::Date(2024, 2, 5));
  // This payment is later than the one of 40, so counting it by mistake would change both results:
  // the amount to 55 and the date to 2/28/2024.
  practice.AddPayment(charge, Money("15"), {{"Date From", db::Date(2024, 2, 28)}});
  // The payment of 15 is stored as -15. The update finds it by the amount alone, across all
  // claims, so no other payment in this test may be 15.
  practice.Db().Execute("Update MWPAX Set \"Who Paid\" = '2' Where \"Payment Amount\" = -15");
  Entry(other, [&](TfrmRemitCLA& w) {
    EXPECT_EQ(Box(w.edtPAP), "40");
    EXPECT_EQ(Day(w), "2/5/2024");
  });
  EXPECT_EQ(answers.Pending(), 0u);
}

// A row as recording leaves it for an 835 with a negative claim-level adjustment, a rate of four
// decimals, a third group and a coverage amount the window does not edit.
fixtures::Columns RecordedRow() {
  // The row mixes filled and null columns on purpose: HCPCS Payable is a stored 0, which must stay
  // different from null, Remark Code 2 is missing between 1 and 3, and the second reason of group
  // 1 has no units.
  return {{"Adjudication Date", db::Date(2024, 2, 20)},
          {"Payer Amount Paid", Money("80")},
          {"Patient Responsible", Money("20")},
          {"Patient Amount Paid", Money("-12.5")},
          {"HCPCS Payable", Money("0")},
          {"ESRD Paid", Money("3.25")},
          {"Reimbursement Rate", 0.0125},
          {"Tax", Money("1.5")},
          {"Coverage Amount", Money("7")},
          {"Remark Code 1", "N130"},
          {"Remark Code 3", "MA01"},
          {"1 Group Code", "CO"},
          {"1 Reason Code 1", "45"},
          {"1 Amount 1", Money("-10")},
          {"1 Units 1", 2},
          {"1 Reason Code 2", "253"},
          {"1 Amount 2", Money("1.5")},
          {"2 Group Code", "PR"},
          {"2 Reason Code 1", "2"},
          {"2 Amount 1", Money("5")},
          {"3 Group Code", "OA"},
          {"3 Reason Code 1", "23"},
          {"3 Amount 1", Money("4")}};
}

// Opening and saving without a change must be lossless. That covers null against zero, negative
// amounts, the four decimals of the rate, gaps between remark codes, and the columns that have no
// box in the window.
TEST_F(RemitClaim, aStoredRowIsShownAsStoredAndSavedBackUnchanged) {
  const Claim c = NewClaim();
  PaidCharge(Money("80"), db::Date(2024, 2, 20));
  practice.AddClaimRemittance(RecordedRow());
  // The row is read before the window opens, so the comparison at the end is with what was stored
  // and not with what the window made of it.
  const std::vector<std::string> before = Remittance(c);
  Entry(c, [&](TfrmRemitCLA& w) {
    EXPECT_EQ(Box(w.edtPatPaid), "-12.5");
    EXPECT_EQ(Box(w.edtRRate), ".0125");
    // A stored 0 shows as 0, while the null column behind edtPCB below shows as an empty box.
    EXPECT_EQ(Box(w.edtHCPCS), "0");
    EXPECT_EQ(Box(w.edtESRD), "3.25");
    EXPECT_EQ(Box(w.edtTax), "1.5");
    EXPECT_EQ(Box(w.edtPatResp), "20");
    EXPECT_EQ(Box(w.edtPCB), "");
    EXPECT_EQ(Box(w.edtRemark[0]), "N130");
    EXPECT_EQ(Box(w.edtRemark[1]), "");
    EXPECT_EQ(Box(w.edtRemark[2]), "MA01");
    EXPECT_EQ(w.cas[0].group->currentText().toStdString(), "CO");
    EXPECT_EQ(Box(w.cas[0].reason[0]), "45");
    EXPECT_EQ(Box(w.cas[0].amount[0]), "-10");
    EXPECT_EQ(Box(w.cas[0].units[0]), "2");
    EXPECT_EQ(Box(w.cas[0].units[1]), "");
    EXPECT_EQ(Box(w.cas[0].reason[2]), "");
    EXPECT_EQ(w.cas[1].group->currentText().toStdString(), "PR");
    EXPECT_EQ(Box(w.cas[1].amount[0]), "5");
    w.btnSave->click();
  });
  EXPECT_EQ(Remittance(c), before);
  EXPECT_EQ(answers.Pending(), 0u);
}

// Save writes every box back, so clearing a box sets its column to null and does not leave the old
// value. A slot depends on its reason and a group on its code: without them the amounts and units
// under them become null too.
TEST_F(RemitClaim, saveUpdatesTheStoredRowWithWhatTheClerkChanged) {
  const Claim c = NewClaim();
  PaidCharge(Money("80"), db::Date(2024, 2, 20));
  practice.AddClaimRemittance(RecordedRow());
  Entry(c, [&](TfrmRemitCLA& w) {
    w.edtTax->clear();
    w.edtDiscount->setText("4.75");
    w.edtRRate->setText("0.0333");
    w.edtRemark[0]->setText("m15");  // typed small, kept capital
    w.edtRemark[2]->clear();
    w.cas[0].amount[1]->setText("-2.5");
    // The amount typed one line earlier is a valid number, and it is still dropped, because the
    // reason alone decides whether the slot is kept.
    w.cas[0].reason[1]->clear();  // slot 2 of group 1 given up: its amount goes too
    // Entry 0 of the group list is the empty one. The reason and amount boxes of the group stay
    // filled, and Save must ignore them.
    w.cas[1].group->setCurrentIndex(0);  // group 2 given up
    w.btnSave->click();
  });
  // One row proves that Save updated the stored row and did not insert a second one. The column
  // checks below make sense only then, so the test stops here otherwise.
  ASSERT_EQ(Remittance(c).size(), 1u);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Tax", "<null>"},           {"Discount Amount", "4.75"},   {"Reimbursement Rate", "0.0333"},
      {"Remark Code 1", "M15"},    {"Remark Code 3", "<null>"},   {"1 Group Code", "CO"},
      {"1 Reason Code 1", "45"},   {"1 Amount 1", "-10"},         {"1 Units 1", "2"},
      {"1 Reason Code 2", "<null>"}, {"1 Amount 2", "<null>"},    {"2 Group Code", "<null>"},
      {"2 Reason Code 1", "<null>"}, {"2 Amount 1", "<null>"},
      // Not edited by the window: kept.
      {"3 Group Code", "OA"},      {"3 Amount 1", "4"},           {"Coverage Amount", "7"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(Column(c, column), value) << column;
}

// An invalid text in a General box does not stop Save: the box is emptied, its column becomes
// null, the rest is saved and no message appears. The adjustment slots are stricter and refuse the
// whole save.
TEST_F(RemitClaim, aGeneralBoxThatIsNoValidAmountIsEmptiedAndSavedEmpty) {
  struct Case {
    // A pointer to member lets one table drive different boxes of the window.
    QLineEdit* TfrmRemitCLA::*box;
    const char* column;
    const char* typed;
    const char* stored;  // "<null>": empty
  };
  // The limit follows the box: 12.345 is too long for Tax, while the rate takes 0.0125 and loses
  // 0.01255. Negative amounts are accepted.
  const Case cases[] = {
      {&TfrmRemitCLA::edtTax, "Tax", "12.345", "<null>"},
      {&TfrmRemitCLA::edtTax, "Tax", "12.34", "12.34"},
      {&TfrmRemitCLA::edtTax, "Tax", "12", "12"},
      {&TfrmRemitCLA::edtTax, "Tax", "", "<null>"},
      {&TfrmRemitCLA::edtPreTax, "Pre-Tax Claim Total", "1,000.00", "<null>"},
      {&TfrmRemitCLA::edtPerDay, "Per Day Limit", "-3.5", "-3.5"},
      {&TfrmRemitCLA::edtPCB, "Professional Component Billed", "9.99", "9.99"},
      {&TfrmRemitCLA::edtRRate, "Reimbursement Rate", "0.0125", "0.0125"},
      {&TfrmRemitCLA::edtRRate, "Reimbursement Rate", "0.01255", "<null>"},
  };
  for (const Case& k : cases) {
    const Claim c = NewClaim();
    std::string left;
    Entry(c, [&](TfrmRemitCLA& w) {
      (w.*k.box)->setText(k.typed);
      w.btnSave->click();
      // The box is read straight after the click, because what Save leaves in it is part of the
      // rule.
      left = Box(w.*k.box);
    });
    EXPECT_EQ(Column(c, k.column), k.stored) << k.column << " [" << k.typed << "]";
    // A valid text stays exactly as typed. Wrapping the marker in std::string makes this a
    // comparison of characters; two char pointers would compare addresses.
    EXPECT_EQ(left, k.stored == std::string("<null>") ? "" : k.typed) << k.column << " [" << k.typed << "]";
  }
  EXPECT_TRUE(answers.Texts().empty());
}

// Slots keep their position. Slot 3 is saved as slot 3 although slot 2 is empty, and nothing moves
// up to close the gap.
TEST_F(RemitClaim, groupsSaveTheirCodeAndTheSlotsThatHaveAReason) {
  const Claim c = NewClaim();
  Entry(c, [&](TfrmRemitCLA& w) {
    w.cas[0].group->setCurrentText("CO");
    w.cas[0].reason[0]->setText("45");
    w.cas[0].amount[0]->setText("10");
    w.cas[0].reason[2]->setText("253");  // slot 3 without slot 2
    // Adjustment amounts take more decimals than the General boxes of two: 1.505 is stored in full
    // here, where 12.345 in Tax would be emptied.
    w.cas[0].amount[2]->setText("1.505");
    w.cas[0].units[2]->setText("-1");
    w.cas[0].amount[1]->setText("99");  // no reason: nothing of the slot
    // A group code is stored even when none of its slots has a reason; the slot columns stay null.
    w.cas[1].group->setCurrentText("PR");  // a code without reasons
    w.btnSave->click();
  });
  const std::vector<std::pair<std::string, std::string>> expected{
      {"1 Group Code", "CO"},       {"1 Reason Code 1", "45"},     {"1 Amount 1", "10"},
      {"1 Units 1", "<null>"},      {"1 Reason Code 2", "<null>"}, {"1 Amount 2", "<null>"},
      {"1 Reason Code 3", "253"},   {"1 Amount 3", "1.505"},       {"1 Units 3", "-1"},
      {"2 Group Code", "PR"},       {"2 Reason Code 1", "<null>"}, {"2 Amount 1", "<null>"},
      {"2 Units 1", "<null>"}};
  for (const auto& [column, value] : expected) EXPECT_EQ(Column(c, column), value) << column;
  // The window object outlives its showing, so its lists can still be read after Entry has
  // returned.
  const TfrmRemitCLA& w = *frmRemitCLA;
  EXPECT_EQ(w.cas[0].group->count(), 6);
  // The order matters as well as the codes: other code gives a group up by choosing index 0, which
  // has to be the empty entry.
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(w.cas[0].group->itemText(i).toStdString(), (std::vector<std::string>{"", "CO", "CR", "OA", "PI", "PR"})[i]);
}

// Once a slot has a reason its amount is required and must be a number; the units may stay empty
// but otherwise must be whole. One bad slot refuses the complete save, and the message names
// group, slot and reason code.
TEST_F(RemitClaim, aSlotWhoseAmountOrUnitsAreNoNumberWritesNothingAndSaysWhy) {
  struct Case {
    const char* amount;
    const char* units;
    const char* message;
  };
  // The quotes in the message hold the text as typed, so a missing amount shows as an empty pair.
  const Case cases[] = {
      {"abc", "", "CAS 2, reason 3 (B7): \"abc\" is not a valid amount."},
      {"", "1", "CAS 2, reason 3 (B7): \"\" is not a valid amount."},
      {"5", "1.5", "CAS 2, reason 3 (B7): \"1.5\" is not a whole number of units."},
  };
  for (const Case& k : cases) {
    // Both ways of saving are covered: without a row nothing may be inserted, and with one nothing
    // may be updated.
    for (bool stored : {false, true}) {
      const Claim c = NewClaim();
      if (stored) practice.AddClaimRemittance(RecordedRow());
      const std::vector<std::string> before = Remittance(c);
      Entry(c, [&](TfrmRemitCLA& w) {
        // Tax gets a valid value so that a partial save would be noticed: a 9 in the row would
        // mean that the General boxes were written before the slots were checked.
        w.edtTax->setText("9");
        w.cas[1].group->setCurrentText("CO");
        w.cas[1].reason[2]->setText("B7");
        w.cas[1].amount[2]->setText(k.amount);
        w.cas[1].units[2]->setText(k.units);
        w.btnSave->click();
        // The window closes even though nothing was saved, so the message is the clerk's only sign
        // of it.
        EXPECT_FALSE(w.isVisible());
      });
      EXPECT_EQ(Remittance(c), before) << k.message;
      EXPECT_EQ(answers.Last().text, k.message);
    }
  }
}

// The question decides everything: No keeps both the row and the window, Yes removes the row and
// closes the window.
TEST_F(RemitClaim, deleteRemovesTheRowOnlyWhenTheClerkSaysYes) {
  const Claim c = NewClaim();
  practice.AddClaimRemittance(RecordedRow());
  const Claim neighbour = NewClaim();
  // The neighbour's row is there to show that the delete is limited to one claim; it must survive
  // the Yes below.
  practice.AddClaimRemittance({});
  Entry(c, [&](TfrmRemitCLA& w) {
    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    answers.Answer(ui::Button::No);
    w.btnDelete->click();
    EXPECT_TRUE(w.isVisible());
  });
  EXPECT_EQ(answers.Last().text, "Are you sure you want to delete this claim detail record?");
  EXPECT_EQ(answers.Last().type, ui::DlgType::Information);
  EXPECT_EQ(Remittance(c).size(), 1u);

  Entry(c, [&](TfrmRemitCLA& w) {
    answers.Answer(ui::Button::Yes);
    w.btnDelete->click();
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_TRUE(Remittance(c).empty());
  EXPECT_EQ(Remittance(neighbour).size(), 1u);
  EXPECT_EQ(answers.Pending(), 0u);
}

// Entered values must not leak into the next showing, since the same window object is used again.
// The page, a General box and a group are each changed first and must be back at their start
// afterwards.
TEST_F(RemitClaim, cancelWritesNothingAndTheNextShowingStartsAfresh) {
  const Claim c = NewClaim();
  Entry(c, [&](TfrmRemitCLA& w) {
    w.edtTax->setText("5");
    w.cas[0].group->setCurrentText("CO");
    w.pcDetail->setCurrentIndex(3);
    w.btnCancel->click();
    // Cancel clears the boxes itself; they do not wait for the next opening.
    EXPECT_EQ(Box(w.edtTax), "");
  });
  EXPECT_TRUE(Remittance(c).empty());
  Entry(c, [&](TfrmRemitCLA& w) {
    EXPECT_EQ(w.pcDetail->currentIndex(), 0);
    EXPECT_EQ(Box(w.edtTax), "");
    EXPECT_EQ(w.cas[0].group->currentText().toStdString(), "");
  });
}

// ShowDetail is called directly and not through Entry, because no window is expected to show and
// so there is nothing for a clerk's body to act on.
TEST_F(RemitClaim, aClaimNumberBelowOneIsRefusedWithoutShowingTheWindow) {
  for (int64_t claim : {0, -3}) {
    frmRemitCLA->ShowDetail(claim, "AAA");
    EXPECT_EQ(answers.Last().text, "The claim selected was invalid.");
  }
  // The messages are recorded here too, so the check looks at the kind of each prompt: none of
  // them may be a modal window.
  for (const ui::Shown& s : answers.AllShown()) EXPECT_NE(s.prompt, ui::Prompt::Modal);
}

// Setting the text is enough to trigger the lookup; no key or button is needed. The box turns the
// code into capitals first, and the description label follows the list's current item.
TEST_F(RemitClaim, aRemarkBoxShowsItsCodeInTheRemarkList) {
  const Claim c = NewClaim();
  Entry(c, [&](TfrmRemitCLA& w) {
    // With fewer than two codes in the list, moving from one to another could not be seen.
    ASSERT_GT(w.lstMOA->topLevelItemCount(), 1);
    w.edtRemark[1]->setText("n130");
    EXPECT_EQ(Box(w.edtRemark[1]), "N130");
    ASSERT_TRUE(w.lstMOA->currentItem());
    EXPECT_EQ(w.lstMOA->currentItem()->text(0).toStdString(), "N130");
    EXPECT_EQ(w.lblMOADesc->text(), w.lstMOA->currentItem()->text(1));
    EXPECT_FALSE(w.lblMOADesc->text().isEmpty());
    // No such code: the list stays where it is.
    w.edtRemark[1]->setText("N13");
    EXPECT_EQ(w.lstMOA->currentItem()->text(0).toStdString(), "N130");
    // The three remark boxes share one list, so the box changed last decides which code is
    // current.
    w.edtRemark[0]->setText("MA01");
    EXPECT_EQ(w.lstMOA->currentItem()->text(0).toStdString(), "MA01");
  });
}

TEST_F(RemitClaim, aMissingRemarkTableIsToldAndTheClaimCanStillBeEntered) {
  // The table has to be gone before the window opens, because the codes are loaded for the showing
  // that follows.
  db::Connection(gReportRoot).Execute(std::string("Drop Table ") + kERAMOAREMARKS);
  const Claim c = NewClaim();
  Entry(c, [&](TfrmRemitCLA& w) {
    EXPECT_EQ(w.lstMOA->topLevelItemCount(), 0);
    w.edtTax->setText("2");
    w.btnSave->click();
  });
  // The first message is compared, so the clerk hears about the missing table before anything
  // else.
  EXPECT_EQ(answers.Texts().front(), MissingCodeTableText(kERAMOAREMARKS, gReportRoot));
  EXPECT_EQ(Column(c, "Tax"), "2");
}

// The check reads the stored row, so it works without the window being shown. Both columns must be
// filled, and a payer amount of 0 counts as filled, since a primary payer may have paid nothing.
TEST_F(RemitClaim, theMinimumIsARowWithAnAdjudicationDateAndAPayerAmountPaid) {
  struct Case {
    const char* name;
    bool row;
    fixtures::Columns values;
    bool minimum;
  };
  // The missing date is given as an explicit null because AddClaimRemittance fills in a date by
  // default. The row flag keeps a claim without a row apart from a row without values.
  const Case cases[] = {
      {"no row", false, {}, false},
      {"no date", true, {{"Adjudication Date", db::Value()}, {"Payer Amount Paid", Money("5")}}, false},
      {"no amount paid", true, {{"Adjudication Date", db::Date(2024, 2, 1)}}, false},
      {"both", true, {{"Adjudication Date", db::Date(2024, 2, 1)}, {"Payer Amount Paid", Money("0")}}, true},
  };
  for (const Case& k : cases) {
    const Claim c = NewClaim();
    if (k.row) practice.AddClaimRemittance(k.values);
    EXPECT_EQ(frmRemitCLA->CheckMinimum(c.number, c.chart), k.minimum) << k.name;
    // Claim number and chart must both match, so the right number with a wrong chart fails even in
    // the case that meets the minimum.
    EXPECT_FALSE(frmRemitCLA->CheckMinimum(c.number, "ZZZ")) << k.name;  // another chart's claim
    EXPECT_FALSE(frmRemitCLA->CheckMinimum(0, c.chart)) << k.name;
  }
}

}  // namespace
}  // namespace remittest

// The line-level entry of a primary EOB: balances, writing groups through the adjustment group
// dialog, the quick adjustments, the best guess, the allowed amount editor, the claim-level Save
// and the closing check, on a real practice database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/Practice.h"
#include "platform/db/Query.h"
#include "platform/os/Clock.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "remittance/NewAdjustmentWindow.h"
#include "remittance/RemitTransactionsWindow.h"
#include "shell/PracticeManagement.h"

namespace {

using db::Currency;

Currency Money(const char* text) { return *Currency::Parse(text); }

class RemitTrnTest : public ::testing::Test {
 protected:
  RemitTrnTest() {
    module.connMedisoftPM.SetConnectPath(practice.DictionaryPath());
    frmPracticeManagement = &module;
    frmNewCAS = &dialog;
    practice.AddCarrier();
    chart = practice.AddPatient();
    practice.AddCase();
    claim = practice.AddClaim();
    window = std::make_unique<TfrmRemitTRN>();
    frmRemitTRN = window.get();
  }
  ~RemitTrnTest() override {
    frmRemitTRN = nullptr;
    window.reset();
    frmNewCAS = nullptr;
    frmPracticeManagement = nullptr;
  }

  // A charge of the claim, with the primary payer's payment applied to it when paid is not 0.
  int64_t Charge(const char* amount, const char* paid = "0", fixtures::Columns values = {}) {
    values.emplace("Amount", Money(amount));
    values.emplace("Insurance 1 Amount Paid", -Money(paid));
    const int64_t entry = practice.AddCharge(values);
    if (!Money(paid).IsZero()) practice.AddPayment(entry, Money(paid));
    return entry;
  }
  // A deductible of the primary payer applied to the charge (type P, stored negative).
  void Deductible(int64_t entry, const char* amount) {
    practice.AddPayment(entry, Money(amount),
                        {{"Transaction Type", "P"}, {"Procedure Code", "DEDUCT"}, {"Description", "Deductible"}});
  }

  // The charge's groups as stored: "CO 45:20:~ 253:1.5:2", a slot as reason:amount:units ("~" for
  // null, slots of three nulls left out).
  std::vector<std::string> Groups(int64_t entry) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select * From MWERT Where \"Entry Number\" = :e Order By \"Unique ID\"");
    q.ParamByName("e").SetInteger(entry);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) {
      std::string row = db::RTrim(q.FieldByName("Group Code").AsString());
      EXPECT_EQ(db::RTrim(q.FieldByName("Chart Number").AsString()), chart);
      EXPECT_EQ(q.FieldByName("Claim Number").AsInteger(), claim);
      for (int k = 1; k <= 6; ++k) {
        const std::string n = std::to_string(k);
        const db::Field r = q.FieldByName("Reason Code " + n), a = q.FieldByName("Amount " + n),
                        u = q.FieldByName("Units " + n);
        if (r.IsNull() && a.IsNull() && u.IsNull()) continue;
        row += " " + (r.IsNull() ? "~" : db::RTrim(r.AsString())) + ":" + (a.IsNull() ? "~" : a.AsCurrency().ToString()) +
               ":" + (u.IsNull() ? "~" : u.AsString());
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The claim's MWERC rows: "date|paid".
  std::vector<std::string> ClaimRows() {
    db::Query q(&practice.Db());
    q.SQL.Add("Select * From MWERC Where \"Claim Number\" = :c");
    q.ParamByName("c").SetInteger(claim);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next())
      rows.push_back(q.FieldByName("Adjudication Date").AsDate().US() + "|" +
                     q.FieldByName("Payer Amount Paid").AsCurrency().ToString());
    return rows;
  }

  // Shows the claim; the action runs while the window shows, then it is closed.
  void Show(const std::function<void()>& action) {
    answers.AnswerModal(ui::ModalResult::Cancel, [action](ui::Form&) { action(); });
    window->ShowDetail(claim, chart);
  }
  // The next showing of the group dialog: the edit runs on it, then Save is pressed.
  void SaveDialog(const std::function<void(TfrmNewCAS&)>& edit = nullptr) {
    answers.AnswerModal(ui::ModalResult::Cancel, [edit](ui::Form& f) {
      auto& d = static_cast<TfrmNewCAS&>(f);
      if (edit) edit(d);
      d.btnSave->click();
    });
  }
  // The next showing of the group dialog: what it holds is kept, then Cancel is pressed.
  void CancelDialog(std::string* amount1 = nullptr) {
    answers.AnswerModal(ui::ModalResult::OK, [amount1](ui::Form& f) {
      auto& d = static_cast<TfrmNewCAS&>(f);
      if (amount1) *amount1 = d.GroupCode() + " " + d.edtReasonCode[0]->text().toStdString() + ":" +
                              d.edtAmount[0]->text().toStdString();
      d.btnCancel->click();
    });
  }

  std::string Balance() const { return window->lblBalance->text().toStdString(); }
  int64_t CurrentEntry() const { return std::stoll(window->mdlCharges->CurrentText("Entry Number")); }
  void FocusCharge(int64_t entry) {
    for (int row = 0; row < window->mdlCharges->rowCount(); ++row)
      if (window->mdlCharges->Text(row, "Entry Number") == std::to_string(entry)) window->mdlCharges->SetCurrentRow(row);
    ASSERT_EQ(CurrentEntry(), entry);
  }

  fixtures::Practice practice;
  TfrmPracticeManagement module;
  os::FixedClock clock{os::LocalTime{2024, 3, 1, 10, 0, 0}};
  ui::ScriptedAnswerer answers;
  TfrmNewCAS dialog;
  std::unique_ptr<TfrmRemitTRN> window;
  std::string chart;
  int64_t claim = 0;
};

TEST_F(RemitTrnTest, AClaimThatIsNoneOrHasNoChargesIsNotShown) {
  window->ShowDetail(0, chart);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The claim selected was invalid."});
  window->ShowDetail(claim, chart);  // no charges yet; a payment (type I) is not one
  EXPECT_EQ(answers.Texts().back(), "This claim does not have transactions.");
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(answers.AllShown().size() == 2);  // no window shown
}

TEST_F(RemitTrnTest, AGroupThatExplainsTheBalanceMovesOnToTheNextCharge) {
  const int64_t first = Charge("100.00", "80.00");
  const int64_t second = Charge("50.00", "50.00");
  Show([&] {
    EXPECT_EQ(Balance(), "Unexplained Balance: 20.00");
    SaveDialog([](TfrmNewCAS& d) {
      EXPECT_EQ(d.GroupCode(), "CO");
      d.SetGroupCode("PR");
      d.edtReasonCode[0]->setText("2");
      d.edtAmount[0]->setText("20.00");
    });
    window->actAddGroup->trigger();
    EXPECT_EQ(CurrentEntry(), second);
    EXPECT_EQ(Balance(), "Unexplained Balance: 0.00");
    FocusCharge(first);
    EXPECT_EQ(Balance(), "Unexplained Balance: 0.00");
  });
  EXPECT_EQ(Groups(first), std::vector<std::string>{"PR 2:20:0"});
  EXPECT_TRUE(Groups(second).empty());
}

TEST_F(RemitTrnTest, ADoubleClickRecalculatesTheBalance) {
  const int64_t entry = Charge("100.00", "80.00");
  Show([&] {
    practice.AddLineAdjustment({{"Entry Number", entry}, {"Amount 1", Money("30.00")}});  // another workstation
    EXPECT_EQ(Balance(), "Unexplained Balance: 20.00");
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window->lblBalance, &click);
    EXPECT_EQ(Balance(), "Unexplained Balance: -10.00");
    answers.Answer(ui::Button::Yes);  // 10.00 too much explained
  });
}

TEST_F(RemitTrnTest, CancelInTheDialogWritesNothingAlsoAfterASave) {
  const int64_t entry = Charge("100.00", "60.00");
  Charge("100.00");
  Show([&] {
    SaveDialog([](TfrmNewCAS& d) {
      d.edtReasonCode[0]->setText("45");
      d.edtAmount[0]->setText("10");
    });
    window->actAddGroup->trigger();
    CancelDialog();
    window->actAddGroup->trigger();
    CancelDialog();
    window->actCoInsurance->trigger();
    answers.Answer(ui::Button::Yes);
  });
  EXPECT_EQ(Groups(entry), std::vector<std::string>{"CO 45:10:0"});
}

// What each quick adjustment prepares in the dialog, or the message it refuses with.
struct QuickCase {
  const char* name;
  QAction* TfrmRemitTRN::*command;
  const char* type;
  const char* amount;
  const char* allowed;
  const char* paid;
  const char* deductible;  // "" for none
  const char* prepared;    // "" when refused
  const char* refusal;     // "" when prepared
};

TEST_F(RemitTrnTest, QuickAdjustmentsPrepareTheDialogOrRefuse) {
  const QuickCase cases[] = {
      {"new group on a charge", &TfrmRemitTRN::actAddGroup, "A", "100", "0", "0", "", "CO :", ""},
      {"new group on type E", &TfrmRemitTRN::actAddGroup, "E", "100", "0", "0", "", "", "This transaction is not a charge."},
      {"contractual", &TfrmRemitTRN::actAllowedAmount, "A", "100", "80", "0", "", "CO 45:20.00", ""},
      {"contractual on type H", &TfrmRemitTRN::actAllowedAmount, "H", "100", "80", "0", "", "CO 45:20.00", ""},
      {"contractual with allowed = amount", &TfrmRemitTRN::actAllowedAmount, "A", "100", "100", "0", "", "",
       "Allowed amount adjustments should not be entered when the amount billed is equal to or exceeds the "
       "allowed amount."},
      {"contractual with allowed > amount", &TfrmRemitTRN::actAllowedAmount, "A", "100", "120", "0", "", "",
       "Allowed amount adjustments should not be entered when the amount billed is equal to or exceeds the "
       "allowed amount."},
      {"deductible held in Medisoft", &TfrmRemitTRN::actDeductible, "A", "100", "0", "50", "10", "PR 1:10.00", ""},
      {"deductible from the balance", &TfrmRemitTRN::actDeductible, "A", "100", "0", "70", "", "PR 1:30.00", ""},
      {"deductible from a negative balance", &TfrmRemitTRN::actDeductible, "A", "100", "0", "105", "",
       "PR 1:-5.00", ""},
      {"deductible with nothing left", &TfrmRemitTRN::actDeductible, "A", "100", "0", "100", "", "", "The balance is 0."},
      {"co-insurance", &TfrmRemitTRN::actCoInsurance, "A", "100", "0", "80", "", "PR 2:20.00", ""},
      {"co-insurance from a negative balance", &TfrmRemitTRN::actCoInsurance, "A", "100", "0", "105", "",
       "PR 2:-5.00", ""},
      {"co-insurance with nothing left", &TfrmRemitTRN::actCoInsurance, "A", "100", "0", "100", "", "",
       "The balance is 0."},
  };
  for (const QuickCase& c : cases) {
    SCOPED_TRACE(c.name);
    claim = practice.AddClaim();
    const int64_t entry = Charge(c.amount, c.paid, {{"Transaction Type", c.type}, {"Allowed Amount", Money(c.allowed)}});
    if (*c.deductible) Deductible(entry, c.deductible);
    const size_t before = answers.Texts().size();
    std::string prepared;
    Show([&] {
      if (*c.prepared) CancelDialog(&prepared);
      (window.get()->*c.command)->trigger();
    });
    EXPECT_EQ(prepared, c.prepared);
    const std::vector<std::string> texts = answers.Texts();
    const bool refused = texts.size() > before && texts[before] == c.refusal;
    EXPECT_EQ(refused, *c.refusal != '\0');
    EXPECT_TRUE(Groups(entry).empty());
    EXPECT_EQ(answers.Pending(), 0u);
  }
}

TEST_F(RemitTrnTest, ANegativeCoInsuranceIsStoredNegative) {
  const int64_t entry = Charge("100.00", "105.00");
  Show([&] {
    SaveDialog();
    window->actCoInsurance->trigger();
    EXPECT_EQ(Balance(), "Unexplained Balance: 0.00");
  });
  EXPECT_EQ(Groups(entry), std::vector<std::string>{"PR 2:-5:0"});
}

TEST_F(RemitTrnTest, BestGuessExplainsEachPaidChargeOnceAndSavesTheClaim) {
  // The example: 100.00 billed, 80.00 allowed, 64.00 paid, 10.00 deductible.
  const int64_t example = Charge("100.00", "64.00", {{"Allowed Amount", Money("80.00")}});
  Deductible(example, "10.00");
  const int64_t unpaid = Charge("100.00", "0", {{"Allowed Amount", Money("80.00")}});
  const int64_t grouped = Charge("100.00", "50.00", {{"Allowed Amount", Money("80.00")}});
  practice.AddLineAdjustment({{"Entry Number", grouped}, {"Amount 1", Money("5.00")}});
  // The contractual adjustment alone explains it: nothing more is added.
  const int64_t contractualOnly = Charge("100.00", "80.00", {{"Allowed Amount", Money("80.00")}});
  Deductible(contractualOnly, "3.00");
  // No allowed amount: the co-insurance takes what is left.
  const int64_t coInsuranceOnly = Charge("40.00", "30.00");
  Show([&] {
    window->actBestGuess->trigger();
    answers.Answer(ui::Button::Yes);  // the unpaid and the grouped charges are not explained
  });
  EXPECT_EQ(Groups(example), (std::vector<std::string>{"CO 45:20:0", "PR 1:10:0", "PR 2:6:0"}));
  EXPECT_TRUE(Groups(unpaid).empty());
  EXPECT_EQ(Groups(grouped), std::vector<std::string>{"CO 45:5:~"});
  EXPECT_EQ(Groups(contractualOnly), std::vector<std::string>{"CO 45:20:0"});
  EXPECT_EQ(Groups(coInsuranceOnly), std::vector<std::string>{"PR 2:10:0"});
  // The claim-level Save: the primary payments' total and date.
  EXPECT_EQ(ClaimRows(), std::vector<std::string>{"1/31/2024|224"});
}

TEST_F(RemitTrnTest, EditingAGroupRewritesItsSlotsAndKeepsWhatWasNotChanged) {
  const int64_t entry = Charge("100.00", "80.00");
  // As recorded from an 835: a negative amount, units the payer did not give.
  practice.AddLineAdjustment({{"Group Code", "CO"},
                              {"Reason Code 1", "45"}, {"Amount 1", Money("10.00")}, {"Units 1", 1},
                              {"Reason Code 2", "253"}, {"Amount 2", Money("2.50")},
                              {"Reason Code 3", "94"}, {"Amount 3", Money("-5.00")}, {"Units 3", 2}});
  const std::vector<std::string> stored{"CO 45:10:1 253:2.5:~ 94:-5:2"};
  Show([&] {
    std::string shown;
    SaveDialog([&](TfrmNewCAS& d) { shown = d.edtAmount[2]->text().toStdString(); });
    window->actEditGroup->trigger();  // saved as it was opened
    EXPECT_EQ(shown, "-5.00");
    EXPECT_EQ(Groups(entry), stored);
    SaveDialog([](TfrmNewCAS& d) {
      d.edtReasonCode[1]->clear();
      d.edtUnits[2]->setText("3");  // the negative amount's slot is edited, its amount is kept
    });
    window->actEditGroup->trigger();
    EXPECT_EQ(Groups(entry), std::vector<std::string>{"CO 45:10:1 :0:0 94:-5:3"});
    CancelDialog();
    window->actEditGroup->trigger();
    answers.Answer(ui::Button::Yes);
  });
  EXPECT_EQ(Groups(entry), std::vector<std::string>{"CO 45:10:1 :0:0 94:-5:3"});
}

TEST_F(RemitTrnTest, AStoredGroupCodeThatIsNoEntryIsReportedAndTheRestLoaded) {
  Charge("100.00", "80.00");
  practice.AddLineAdjustment({{"Group Code", "XX"}, {"Reason Code 1", "45"}, {"Amount 1", Money("20.00")}});
  Show([&] {
    EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Invalid Group Code"});
    EXPECT_EQ(dialog.GroupCode(), "");
    EXPECT_EQ(dialog.edtReasonCode[0]->text(), "45");
    EXPECT_EQ(dialog.edtAmount[0]->text(), "20.00");
    EXPECT_EQ(window->lblCurrentGroup->text(), "1");
  });
}

TEST_F(RemitTrnTest, DeletingAGroupAsksFirst) {
  const int64_t entry = Charge("100.00", "80.00");
  practice.AddLineAdjustment({{"Amount 1", Money("20.00")}});
  Show([&] {
    answers.Answer(ui::Button::No);
    window->actDeleteGroup->trigger();
    EXPECT_EQ(Groups(entry).size(), 1u);
    answers.Answer(ui::Button::Yes);
    window->actDeleteGroup->trigger();
    EXPECT_EQ(Balance(), "Unexplained Balance: 20.00");
    EXPECT_EQ(window->lblCurrentGroup->text(), "___");
  });
  EXPECT_TRUE(Groups(entry).empty());
  EXPECT_EQ(answers.Last().text, "Are you sure you want to delete this entry?");
}

TEST_F(RemitTrnTest, TheAllowedAmountEditorWritesWhenLeft) {
  const int64_t entry = Charge("100.00", "80.00");
  const auto allowed = [&] {
    db::Query q(&practice.Db());
    q.SQL.Add("Select \"Allowed Amount\" From MWTRN Where \"Entry Number\" = :e");
    q.ParamByName("e").SetInteger(entry);
    q.Open();
    return q.FieldByName("Allowed Amount").AsCurrency().ToString();
  };
  Show([&] {
    QTableView* grid = window->grdCharges;
    grid->setCurrentIndex(window->mdlCharges->index(0, 7));
    ASSERT_TRUE(window->edtAllowedAmount->isVisible());
    EXPECT_EQ(window->edtAllowedAmount->text(), "0.00");
    window->edtAllowedAmount->setText("85.50");
    grid->setCurrentIndex(window->mdlCharges->index(0, 1));  // leaving the column
    EXPECT_FALSE(window->edtAllowedAmount->isVisible());
    EXPECT_EQ(allowed(), "85.5");

    grid->setCurrentIndex(window->mdlCharges->index(0, 7));
    window->edtAllowedAmount->setText("90");
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QApplication::sendEvent(window->edtAllowedAmount, &f3);
    EXPECT_FALSE(window->edtAllowedAmount->isVisible());
    EXPECT_EQ(allowed(), "90");

    grid->setCurrentIndex(window->mdlCharges->index(0, 1));
    grid->setCurrentIndex(window->mdlCharges->index(0, 7));
    window->edtAllowedAmount->setText("1,000");  // no amount: the stored one stays
    grid->setCurrentIndex(window->mdlCharges->index(0, 1));
    EXPECT_EQ(allowed(), "90");
    // The contractual adjustment writes a pending edit first and starts from it.
    grid->setCurrentIndex(window->mdlCharges->index(0, 7));
    window->edtAllowedAmount->setText("95");
    std::string prepared;
    CancelDialog(&prepared);
    window->actAllowedAmount->trigger();
    EXPECT_EQ(allowed(), "95");
    EXPECT_EQ(prepared, "CO 45:5.00");
  });
}

TEST_F(RemitTrnTest, SaveInsertsTheClaimRowThenUpdatesIt) {
  Charge("100.00", "80.00");
  Charge("60.00", "40.50");
  Show([&] {
    EXPECT_EQ(window->edtPayerAmountPaid->text(), "120.5");
    EXPECT_EQ(window->deAdjudicationDate->date(), QDate(2024, 1, 31));
    window->btnSave->click();
    EXPECT_EQ(ClaimRows(), std::vector<std::string>{"1/31/2024|120.5"});
    window->deAdjudicationDate->setDate(QDate(2024, 2, 5));
    window->btnSave->click();
  });
  EXPECT_EQ(ClaimRows(), std::vector<std::string>{"2/5/2024|120.5"});
}

TEST_F(RemitTrnTest, AClaimWithoutPaymentsStartsFromTodayAndNothingPaid) {
  Charge("100.00");
  Show([&] {
    EXPECT_EQ(window->edtPayerAmountPaid->text(), "0");
    EXPECT_EQ(window->deAdjudicationDate->date(), QDate(2024, 3, 1));
  });
  EXPECT_TRUE(ClaimRows().empty());  // nothing saved, nothing written
}

TEST_F(RemitTrnTest, AStoredClaimRowIsShownAsStored) {
  Charge("100.00", "80.00");
  practice.AddClaimRemittance({{"Adjudication Date", db::Date(2024, 2, 2)}, {"Payer Amount Paid", Money("-75.25")}});
  // A net takeback keeps its minus sign through opening and saving.
  Show([&] {
    EXPECT_EQ(window->edtPayerAmountPaid->text(), "-75.25");
    EXPECT_EQ(window->deAdjudicationDate->date(), QDate(2024, 2, 2));
    window->btnSave->click();
  });
  EXPECT_EQ(ClaimRows(), std::vector<std::string>{"2/2/2024|-75.25"});
}

// The window is shown again for claim after claim: a claim without adjudication date shows an
// empty date, whatever the claim before showed, and Save or No to the closing question writes
// back the empty date, not the other claim's.
TEST_F(RemitTrnTest, AClaimWithoutAdjudicationDateShowsNoneAndKeepsNone) {
  const int64_t first = claim;
  Charge("100.00", "80.00");
  practice.AddClaimRemittance(
      {{"Adjudication Date", db::Date(2024, 2, 2)}, {"Payer Amount Paid", Money("80.00")}});
  Show([&] { EXPECT_EQ(window->deAdjudicationDate->Date(), db::Date(2024, 2, 2)); });

  // Save.
  claim = practice.AddClaim();
  Charge("100.00", "70.00");
  practice.AddClaimRemittance({{"Adjudication Date", db::Value()}, {"Payer Amount Paid", Money("70.00")}});
  Show([&] {
    EXPECT_TRUE(window->deAdjudicationDate->IsEmpty());
    EXPECT_TRUE(window->deAdjudicationDate->Date().IsNull());
    EXPECT_EQ(window->deAdjudicationDate->text().trimmed().toStdString(), "");
    window->btnSave->click();
  });
  EXPECT_EQ(ClaimRows(), std::vector<std::string>{"|70"});

  // No to the closing question.
  claim = practice.AddClaim();
  const int64_t entry = Charge("100.00", "60.00");
  practice.AddLineAdjustment({{"Entry Number", entry}, {"Amount 1", Money("15.00")}});
  practice.AddClaimRemittance({{"Adjudication Date", db::Value()}, {"Payer Amount Paid", Money("60.00")}});
  Show([&] {
    answers.Answer(ui::Button::No);
    window->actClose->trigger();
    EXPECT_EQ(ClaimRows(), std::vector<std::string>{"|60"});
    // A date the clerk then gives the empty box is written.
    window->deAdjudicationDate->setDate(QDate(2024, 2, 9));
    window->btnSave->click();
    EXPECT_EQ(ClaimRows(), std::vector<std::string>{"2/9/2024|60"});
    answers.Answer(ui::Button::Yes);
  });

  // No claim row, and the only primary payment has no date: the payment date is empty too.
  claim = practice.AddClaim();
  const int64_t charge = Charge("100.00");
  practice.AddPayment(charge, Money("40.00"), {{"Date From", db::Value()}});
  Show([&] {
    EXPECT_TRUE(window->deAdjudicationDate->IsEmpty());
    window->btnSave->click();
  });
  EXPECT_EQ(ClaimRows(), std::vector<std::string>{"|40"});

  claim = first;
  EXPECT_EQ(ClaimRows(), std::vector<std::string>{"2/2/2024|80"});
}

TEST_F(RemitTrnTest, ClosingAnUnexplainedClaimAsksAndNoKeepsTheWindow) {
  const int64_t entry = Charge("100.00", "80.00");
  practice.AddLineAdjustment({{"Entry Number", entry}, {"Amount 1", Money("15.00")}});
  practice.AddClaimRemittance({{"Adjudication Date", db::Date(2024, 2, 2)}, {"Payer Amount Paid", Money("70.00")}});
  Show([&] {
    window->btnPayerTotal->click();
    window->btnPaymentDate->click();
    answers.Answer(ui::Button::No);
    window->actClose->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(answers.Last().text, "Your are not done with all transactions. Do you want to quit any way?");
    EXPECT_EQ(answers.Last().type, ui::DlgType::Information);
    EXPECT_EQ(window->prvClaimNum, claim);
    EXPECT_EQ(ClaimRows(), std::vector<std::string>{"1/31/2024|80"});  // updated from the boxes
    answers.Answer(ui::Button::Yes);
    window->actClose->trigger();
    EXPECT_FALSE(window->isVisible());
  });
  EXPECT_EQ(answers.Pending(), 0u);

  // A claim without a claim row when the window opened gets none from No.
  claim = practice.AddClaim();
  Charge("100.00", "80.00");
  practice.AddLineAdjustment({{"Amount 1", Money("15.00")}});
  Show([&] {
    answers.Answer(ui::Button::No);
    window->actClose->trigger();
    EXPECT_TRUE(window->isVisible());
    answers.Answer(ui::Button::Yes);
  });
  EXPECT_TRUE(ClaimRows().empty());
}

TEST_F(RemitTrnTest, ClosingAsksNothingWhenNoGroupAmountOrEveryBalanceIsExplained) {
  // No group amount entered: whatever the balances, no question.
  Charge("100.00", "80.00");
  Show([] {});
  // The balances add up to 0 although a group amount was entered.
  claim = practice.AddClaim();
  const int64_t a = Charge("100.00", "80.00");
  const int64_t b = Charge("50.00", "60.00");
  practice.AddLineAdjustment({{"Entry Number", a}, {"Amount 1", Money("10.00")}});
  practice.AddLineAdjustment({{"Entry Number", b}, {"Amount 1", Money("0.00")}});
  Show([] {});
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(ClaimRows().empty());  // no row when the window opened: closing writes none
}

}  // namespace

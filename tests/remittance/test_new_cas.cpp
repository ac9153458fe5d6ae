// The adjustment group dialog: the entry validation of its boxes, and how it is closed (Save,
// Cancel, Escape, F3).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <string>

#include "platform/ui/ScriptedAnswerer.h"
#include "remittance/NewAdjustmentWindow.h"

namespace {

// Each test gets a new dialog and works its boxes and buttons directly, with no user at the
// screen. The validation tests fill a slot, call ValidateEntry and read back what it left in the
// boxes. The closing tests first queue a click or key press with AnswerModal, because ShowModal
// returns only once the dialog has closed, and then compare its result, SaveCas and the group
// code. A slot counts from 1 in the comments but from 0 in the box arrays.
class NewCasTest : public ::testing::Test {
 protected:
  // sendEvent delivers the event before it returns, so the event can live on the stack, and it
  // goes straight to w whether or not w has the focus.
  static void Press(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  // Slot 1 with a reason and the given amount and units, validated; the boxes as they are then.
  std::pair<std::string, std::string> Validated(const std::string& amount, const std::string& units = "1") {
    dialog.ClearDetail();
    // Without a reason, validation would zero the amount and units whatever was typed.
    dialog.edtReasonCode[0]->setText("45");
    dialog.edtAmount[0]->setText(QString::fromStdString(amount));
    dialog.edtUnits[0]->setText(QString::fromStdString(units));
    dialog.ValidateEntry();
    return {dialog.edtAmount[0]->text().toStdString(), dialog.edtUnits[0]->text().toStdString()};
  }

  ui::ScriptedAnswerer answers;
  TfrmNewCAS dialog;
};

// valid and kept are separate because a text can pass ValidateCurr and still be zeroed by
// ValidateEntry, as "1..5" does.
struct AmountCase {
  const char* typed;
  bool valid;
  const char* kept;  // the amount box after the entry validation
};

// An accepted text stays as typed, so "12.5" is not padded to "12.50". A third decimal, a
// thousands comma, a currency sign or a leading space turns the whole amount into "0.00"; nothing
// is rounded or trimmed.
TEST_F(NewCasTest, AmountTextsAreKeptOrBecomeZero) {
  const AmountCase cases[] = {
      {"45", true, "45"},          {"100", true, "100"},          {"12.5", true, "12.5"},
      {"12.50", true, "12.50"},    {"12.345", false, "0.00"},     {"1,000.00", false, "0.00"},
      {"-5.00", true, "-5.00"},    {"-0.5", true, "-0.5"},        {"", false, "0.00"},
      {"-", false, "0.00"},        {"5-", false, "0.00"},         {"--5", false, "0.00"},
      {"$5.00", false, "0.00"},    {" 5", false, "0.00"},         {"1.2.3", false, "0.00"},
      {"1..5", true, "0.00"},  // no amount, although its characters pass
      {"abc", false, "0.00"},
  };
  for (const AmountCase& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(TfrmNewCAS::ValidateCurr(c.typed), c.valid);
    EXPECT_EQ(Validated(c.typed).first, c.kept);
  }
}

// A fraction is not rounded: "2.5" gives "0", not "2" or "3". A leading sign is kept, even the
// plus of "+4".
TEST_F(NewCasTest, UnitsBecomeWholeNumbers) {
  const std::pair<const char*, const char*> cases[] = {
      {"3", "3"}, {"", "0"}, {"2.5", "0"}, {"x", "0"}, {"-2", "-2"}, {"+4", "+4"}};
  for (const auto& [typed, kept] : cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(Validated("10.00", typed).second, kept);
  }
  // The first units box takes five characters; the others take any number, too large for units.
  dialog.edtUnits[0]->setText("1234567");
  EXPECT_EQ(dialog.edtUnits[0]->text(), "12345");
  // The reason makes sure that the "0" expected below comes from the size of the number and not
  // from a slot without a reason.
  dialog.edtReasonCode[1]->setText("2");
  dialog.edtUnits[1]->setText("99999999999999999999");
  dialog.ValidateEntry();
  EXPECT_EQ(dialog.edtUnits[1]->text(), "0");
}

TEST_F(NewCasTest, SlotWithoutReasonLosesItsAmountAndUnits) {
  dialog.ClearDetail();
  dialog.edtReasonCode[0]->setText("45");
  dialog.edtAmount[0]->setText("20.00");
  dialog.edtAmount[2]->setText("7.00");  // no reason in slot 3
  dialog.edtUnits[2]->setText("4");
  dialog.ValidateEntry();
  EXPECT_EQ(dialog.edtAmount[0]->text(), "20.00");
  // No units were typed in slot 1, so validation fills in "0" while its amount stays.
  EXPECT_EQ(dialog.edtUnits[0]->text(), "0");
  // Untouched slots are filled with zeros too, not just slot 3, which loses its 7.00 and 4.
  for (int k = 1; k < TfrmNewCAS::kSlots; ++k) {
    EXPECT_EQ(dialog.edtReasonCode[k]->text(), "");
    EXPECT_EQ(dialog.edtAmount[k]->text(), "0.00");
    EXPECT_EQ(dialog.edtUnits[k]->text(), "0");
  }
}

TEST_F(NewCasTest, ClearDetailEmptiesAndDisablesUntilEnabled) {
  EXPECT_FALSE(dialog.btnSave->isEnabled());
  EXPECT_FALSE(dialog.btnCancel->isEnabled());
  dialog.StatusDetail(true);
  dialog.SetGroupCode("PR");
  dialog.edtReasonCode[5]->setText("2");
  dialog.edtAmount[5]->setText("1.00");
  EXPECT_TRUE(dialog.edtAmount[5]->isEnabled());
  EXPECT_TRUE(dialog.btnSave->isEnabled());
  dialog.ClearDetail();
  EXPECT_EQ(dialog.GroupCode(), "");
  EXPECT_EQ(dialog.edtReasonCode[5]->text(), "");
  // ClearDetail leaves the box empty; the "0.00" of an empty amount comes only from ValidateEntry.
  EXPECT_EQ(dialog.edtAmount[5]->text(), "");
  EXPECT_FALSE(dialog.cbGroupCode->isEnabled());
  EXPECT_FALSE(dialog.edtUnits[5]->isEnabled());
  EXPECT_FALSE(dialog.btnSave->isEnabled());
}

TEST_F(NewCasTest, GroupCodesAreTheFiveEntries) {
  ASSERT_EQ(dialog.cbGroupCode->count(), 5);
  EXPECT_EQ(dialog.cbGroupCode->itemText(4), "PR - Patient Responsibility");
  EXPECT_TRUE(dialog.SetGroupCode("OA"));
  EXPECT_EQ(dialog.cbGroupCode->currentText(), "OA - Other Adjustments");
  EXPECT_EQ(dialog.GroupCode(), "OA");
  // An unknown code also drops the "OA" chosen before, so a failed call does not leave the old
  // group in place.
  EXPECT_FALSE(dialog.SetGroupCode("XX"));
  EXPECT_EQ(dialog.GroupCode(), "");
}

// The same dialog is shown twice, so the true left in SaveCas by the first showing must not
// survive the second.
TEST_F(NewCasTest, CancelAfterAnEarlierSaveLeavesSaveCasFalse) {
  dialog.StatusDetail(true);
  dialog.SetGroupCode("CO");
  // The scripted result is the opposite of the expected one, so the OK can come only from the
  // click.
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& f) { static_cast<TfrmNewCAS&>(f).btnSave->click(); });
  EXPECT_EQ(dialog.ShowModal(), ui::ModalResult::OK);
  EXPECT_TRUE(dialog.SaveCas);

  answers.AnswerModal(ui::ModalResult::OK, [](ui::Form& f) { static_cast<TfrmNewCAS&>(f).btnCancel->click(); });
  EXPECT_EQ(dialog.ShowModal(), ui::ModalResult::Cancel);
  EXPECT_FALSE(dialog.SaveCas);
  EXPECT_EQ(dialog.GroupCode(), "");  // Cancel empties the group code
}

TEST_F(NewCasTest, EscapeActsAsCancel) {
  dialog.StatusDetail(true);
  dialog.SetGroupCode("CO");
  // The key goes to the form itself, not to one of its boxes.
  answers.AnswerModal(ui::ModalResult::OK, [](ui::Form& f) { Press(&f, Qt::Key_Escape); });
  EXPECT_EQ(dialog.ShowModal(), ui::ModalResult::Cancel);
  EXPECT_FALSE(dialog.SaveCas);
  EXPECT_EQ(dialog.GroupCode(), "");
}

TEST_F(NewCasTest, F3OnTheGroupCodeOrOnCancelSaves) {
  dialog.StatusDetail(true);
  // The element type is spelled out because the two pointers differ in type and share only a base
  // class.
  for (QWidget* on : std::initializer_list<QWidget*>{dialog.cbGroupCode, dialog.btnCancel}) {
    SCOPED_TRACE(on->objectName().toStdString());
    dialog.SetGroupCode("CO");
    answers.AnswerModal(ui::ModalResult::Cancel, [on](ui::Form&) { Press(on, Qt::Key_F3); });
    EXPECT_EQ(dialog.ShowModal(), ui::ModalResult::OK);
    EXPECT_TRUE(dialog.SaveCas);
    EXPECT_EQ(dialog.GroupCode(), "CO");
  }
}

// F3 saves from the group code but not from an amount or reason box, and the other keys tried do
// not save from the group code or Cancel.
TEST_F(NewCasTest, OtherKeysDoNotSave) {
  dialog.StatusDetail(true);
  const std::pair<QWidget*, int> presses[] = {{dialog.edtAmount[0], Qt::Key_F3},
                                              {dialog.edtReasonCode[0], Qt::Key_F3},
                                              {dialog.cbGroupCode, Qt::Key_F2},
                                              {dialog.cbGroupCode, Qt::Key_Return},
                                              {dialog.btnCancel, Qt::Key_F4}};
  for (const auto& [on, key] : presses) {
    SCOPED_TRACE(on->objectName().toStdString() + " " + std::to_string(key));
    answers.AnswerModal(ui::ModalResult::Cancel, [w = on, k = key](ui::Form&) { Press(w, k); });
    // The result is not compared; only SaveCas tells whether the key saved.
    dialog.ShowModal();
    EXPECT_FALSE(dialog.SaveCas);
  }
}

}  // namespace

// From a primary EOB that came on paper to the claim for the second payer: the clerk enters the
// primary payer's adjudication of a posted claim through the entry windows (the line-level
// window's best guess on one charge and a group of the adjustment group dialog on the other, the
// remark codes in the claim-level window), then the 837P builder sends the claim to BETA1. What
// the windows wrote must make the file add up and carry what was entered; a claim the clerk left
// unexplained gets the builder's out-of-balance error and no file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RemitEntryFixture.h"
#include "SecondaryBuild.h"

namespace remittest {
namespace {

using eobtest::SecondaryBuilders;
using x12check::Form;

const db::Date kPaidOn(2024, 2, 20);

class ManualEntryRoundTrip : public RemitEntryTest {
 protected:
  ManualEntryRoundTrip() {
    practice.Db().Execute("Update MWINS Set PrimaryClaimsPayerID = '11111' Where Code = 'ACME1'");
    practice.Db().Execute("Update MWINS Set PrimaryClaimsPayerID = '22222' Where Code = 'BETA1'");
    eobtest::AddClaimBuildRows(practice, {{"99213", "Office visit, established, low"},
                                          {"99214", "Office visit, established, moderate"}});
    practice.AddReceiver({{"Code", "RCV01"}});
    // A patient of her own with ACME1 first and BETA1 second (both policies hers, sent
    // electronically through RCV01); the claim is done with ACME1 and waits for BETA1.
    claim.chart =
        practice.AddPatient({{"Chart Number", "HANDE001"}, {"First Name", "Hanna"}, {"Last Name", "Ende"}});
    practice.AddCase({{"Chart Number", claim.chart},
                      {"Insurance Carrier #1", "ACME1"},
                      {"Insurance Carrier #2", "BETA1"},
                      {"Insured #2", claim.chart},
                      {"Insured Relationship #2", "Self"},
                      {"Insured Relationship Code #2", "18"},
                      {"Policy Number #2", "BH-HANDE001"},
                      {"Accept Assignment #2", true}});
    claim.number = practice.AddClaim({{"Insurance Carrier 1", "ACME1"},
                                      {"Insurance Carrier 2", "BETA1"},
                                      {"EMC Receiver 1", "RCV01"},
                                      {"EMC Receiver 2", "RCV01"},
                                      {"Claim Status 1", "6"},
                                      {"Claim Status 2", "1"},
                                      {"Secondary Billing Method", "E"},
                                      {"Primary Submission Count", 1}});
    // 100.00 billed, 80.00 allowed, 64.00 paid and a deductible of 10.00 posted; 180.00 billed
    // and 150.00 paid.
    office = PostedCharge("99213", "100.00", "64.00", "80.00");
    practice.AddPayment(office, Money("10.00"),
                        {{"Transaction Type", "P"}, {"Procedure Code", "DEDUCT"}, {"Date From", kPaidOn}});
    extended = PostedCharge("99214", "180.00", "150.00");
  }

  // A charge of the claim that BETA1 is responsible for next, with ACME1's payment posted and
  // applied to it.
  int64_t PostedCharge(const char* procedure, const char* amount, const char* paid,
                       const char* allowed = "0") {
    const int64_t entry = practice.AddCharge({{"Procedure Code", procedure},
                                              {"Amount", Money(amount)},
                                              {"Allowed Amount", Money(allowed)},
                                              {"Insurance 1 Amount Paid", -Money(paid)},
                                              {"Insurance 2 Responsible", true}});
    practice.AddPayment(entry, Money(paid), {{"Date From", kPaidOn}});
    return entry;
  }

  // Shows the claim in the line-level entry; body acts as the clerk while it shows, then the
  // window is closed.
  void LineEntry(const std::function<void(TfrmRemitTRN&)>& body) {
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) { body(*frmRemitTRN); });
    frmRemitTRN->ShowDetail(claim.number, claim.chart);
  }
  // The charge made current in the line-level window, as the clerk clicks its row.
  static void FocusCharge(TfrmRemitTRN& w, int64_t entry) {
    for (int row = 0; row < w.mdlCharges->rowCount(); ++row)
      if (w.mdlCharges->Text(row, "Entry Number") == std::to_string(entry)) w.mdlCharges->SetCurrentRow(row);
    ASSERT_EQ(w.mdlCharges->CurrentText("Entry Number"), std::to_string(entry));
  }
  // The next showing of the adjustment group dialog: a group of the code with the reasons given
  // (reason, amount), then Save.
  void SaveGroup(const char* code, const std::vector<std::pair<const char*, const char*>>& reasons) {
    answers.AnswerModal(ui::ModalResult::Cancel, [code, reasons](ui::Form& f) {
      auto& d = static_cast<TfrmNewCAS&>(f);
      d.SetGroupCode(code);
      for (size_t k = 0; k < reasons.size(); ++k) {
        d.edtReasonCode[k]->setText(reasons[k].first);
        d.edtAmount[k]->setText(reasons[k].second);
      }
      d.btnSave->click();
    });
  }
  std::string Balance() const { return frmRemitTRN->lblBalance->text().toStdString(); }

  // The claim's statuses with ACME1 and BETA1.
  std::string Statuses() {
    db::Query q(&practice.Db());
    q.SQL.SetText("Select \"Claim Status 1\", \"Claim Status 2\" From MWCLA Where \"Claim Number\" = :clm");
    q.ParamByName("clm").SetInteger(claim.number);
    q.Open();
    return q.Fields(0).AsString() + "|" + q.Fields(1).AsString();
  }

  Claim claim;
  int64_t office = 0, extended = 0;
  SecondaryBuilders builders;
};

// The segments of the text whose first elements are those of the prefix (e.g. "AMT*D").
std::vector<std::string> Segments(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  for (const x12check::Segment& s : x12check::Parse(text).segments)
    if (s.text == prefix || s.text.rfind(prefix + "*", 0) == 0) found.push_back(s.text);
  return found;
}

TEST_F(ManualEntryRoundTrip, aHandEnteredEobGivesASecondaryClaimThatBalancesCarriesTheEntryAndConforms) {
  LineEntry([&](TfrmRemitTRN& w) {
    // The 99214 line: CO-45 and CO-253 in one group of the dialog explain what ACME1 did not pay.
    FocusCharge(w, extended);
    EXPECT_EQ(Balance(), "Unexplained Balance: 30.00");
    SaveGroup("CO", {{"45", "25.00"}, {"253", "5.00"}});
    w.actAddGroup->trigger();
    FocusCharge(w, extended);
    EXPECT_EQ(Balance(), "Unexplained Balance: 0.00");
    // The best guess leaves that charge as it is and explains the 99213 line: the contractual
    // 20.00, the deductible posted, the co-insurance left; then saves the claim row.
    w.actBestGuess->trigger();
    FocusCharge(w, office);
    EXPECT_EQ(Balance(), "Unexplained Balance: 0.00");
  });
  // The claim-level entry: the remark codes of ACME1's EOB on the MOA tab.
  Entry(claim, [&](TfrmRemitCLA& w) {
    w.pcDetail->setCurrentIndex(1);
    EXPECT_EQ(w.edtPAP->text().toStdString(), "214");
    w.edtRemark[0]->setText("n130");
    w.edtRemark[1]->setText("MA01");
    w.btnSave->click();
  });
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();

  builders.Start();
  std::string errors;
  const std::string text = builders.Build(Form::P, &errors);
  ASSERT_FALSE(text.empty()) << errors;
  EXPECT_EQ(eobtest::Unbalanced(text), std::vector<std::string>{});
  EXPECT_EQ(Segments(text, "AMT*D"), std::vector<std::string>{"AMT*D*214"});
  EXPECT_EQ(Segments(text, "MOA"), std::vector<std::string>{"MOA***N130*MA01"});
  EXPECT_EQ(Segments(text, "SVD"),
            (std::vector<std::string>{"SVD*11111*64*HC:99213**1", "SVD*11111*150*HC:99214**1"}));
  EXPECT_EQ(Segments(text, "CAS"),
            (std::vector<std::string>{"CAS*CO*45*20", "CAS*PR*1*10", "CAS*PR*2*6", "CAS*CO*45*25**253*5"}));
  EXPECT_EQ(x12check::Check837(text, Form::P), std::vector<std::string>{});
  EXPECT_TRUE(x12check::MatchesExpected837("manual-entry-secondary.837", text));
}

// A claim the clerk closed with a balance left unexplained, too little or too much, is not sent:
// the build names the claim as out of balance and keeps no file, and the claim still waits for
// its secondary claim.
TEST_F(ManualEntryRoundTrip, aClaimLeftUnexplainedGetsTheOutOfBalanceErrorAndNoFile) {
  struct Case {
    const char* name;
    const char* amount;  // the CO-45 entered on the 99213 line
    const char* left;    // its unexplained balance then
  };
  const Case cases[] = {
      {"too little explained", "20.00", "Unexplained Balance: 16.00"},
      {"too much explained", "40.00", "Unexplained Balance: -4.00"},
  };
  builders.Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    practice.Db().Execute("Delete From MWERT");
    practice.Db().Execute("Delete From MWERC");
    LineEntry([&](TfrmRemitTRN& w) {
      FocusCharge(w, extended);
      SaveGroup("CO", {{"45", "30.00"}});
      w.actAddGroup->trigger();
      FocusCharge(w, office);
      SaveGroup("CO", {{"45", c.amount}});
      w.actAddGroup->trigger();
      FocusCharge(w, office);
      EXPECT_EQ(Balance(), c.left);
      w.btnSave->click();
      answers.Answer(ui::Button::Yes);
      w.actClose->trigger();
    });
    EXPECT_EQ(answers.Last().text, "Your are not done with all transactions. Do you want to quit any way?");
    EXPECT_EQ(answers.Pending(), 0u);

    std::string errors;
    EXPECT_EQ(builders.Build(Form::P, &errors), "");
    EXPECT_EQ(errors,
              "CAS Adjustment Amounts are out of balance with the charge amount. Review the Primary pay "
              "information adjustment amounts to correct this issue. Chart Number: HANDE001 Claim Number:" +
                  std::to_string(claim.number) + "\n");
    EXPECT_EQ(Statuses(), "6|1");
  }
}

}  // namespace
}  // namespace remittest

#pragma once
// An EOB of eight claims read from posting-run.835 into a practice built for it (patients of one
// carrier, a takeback of an earlier payment, a second payer), with the clerk's mappings: the
// fixture of the tests that post it and undo its posting.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "PostingFixture.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "test_eob_reader_fixture.h"

namespace eobtest {

using db::Currency;

// The file's claims, by patient control number (= chart number) and the entry number of the
// charge its line names.
struct Patient {
  const char* chart;
  int64_t charge;
};
constexpr Patient kFull{"PC24001", 3001}, kPartial{"PC24002", 3002}, kZero{"PC24003", 3003},
    kDeductible{"PC24004", 3004}, kTakeback{"PC24005", 3005}, kDenied{"PC24006", 3006},
    kChallenged{"PC24007", 3007}, kSecondary{"PC24008", 3008};

class PostingEob : public PostingTest {
 protected:
  PostingEob() {
    adjustments_ = std::make_unique<Tfrm835Adjs>();
    frm835Adjs = adjustments_.get();
    // The carrier posts reversals; the credit rule stays "Do Not Apply".
    Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}, {"ApplyReversals", true}});
    // The practice writes billing notes with the code of type H that the denials use too.
    practice.SetOptions({{"Create Billing Notes", true}, {"Billing Note Code", "BILLNOTE"}});
    SetOptions({.deniedNote = true, .deniedStatus = true, .markAllComplete = true, .deniedNoteCode = "BILLNOTE"});
    // Patients of ACME1 alone (nothing waits for a second or third payer), each with one charge
    // of the date of service, the patient's balance the charge less what was paid before.
    for (const auto& [p, procedure, amount] : std::vector<std::tuple<Patient, const char*, int>>{
             {kFull, "99213", 100}, {kPartial, "99214", 200}, {kZero, "99213", 150}, {kDeductible, "99213", 100},
             {kDenied, "99213", 100}, {kChallenged, "99213", 100}}) {
      claim[p.chart] = PatientClaim(p.chart, {acme});
      NewCharge(Currency::FromUnits(amount), {{"Entry Number", p.charge}, {"Procedure Code", procedure},
                                              {"Insurance 2 Paid", true}, {"Insurance 3 Paid", true}});
      Balance(p.chart, Currency::FromUnits(amount));
    }
    // Paid 120.00 and written off 50.00 by ACME1 before: the payer takes both back.
    claim[kTakeback.chart] = PatientClaim(kTakeback.chart, {acme});
    NewCharge(Currency::FromUnits(200),
              {{"Entry Number", kTakeback.charge}, {"Procedure Code", "99214"}, {"Insurance 1 Paid", true},
               {"Insurance 2 Paid", true}, {"Insurance 3 Paid", true},
               {"Insurance 1 Amount Paid", Currency::FromUnits(-120)}, {"Adjustment Amount", Currency::FromUnits(-50)},
               {"Allowed Amount", Currency::FromUnits(170)}});
    Balance(kTakeback.chart, Currency::FromUnits(30));
    // BETA1 first paid 70.00 and wrote off 20.00; ACME1 is the second carrier.
    claim[kSecondary.chart] = PatientClaim(kSecondary.chart, {beta, acme});
    NewCharge(Currency::FromUnits(100),
              {{"Entry Number", kSecondary.charge}, {"Insurance 2 Responsible", true}, {"Insurance 1 Paid", true},
               {"Insurance 3 Paid", true}, {"Insurance 1 Amount Paid", Currency::FromUnits(-70)},
               {"Adjustment Amount", Currency::FromUnits(-20)}, {"Allowed Amount", Currency::FromUnits(90)}});
    Balance(kSecondary.chart, Currency::FromUnits(10));
    // The earlier payments take the entry numbers after the charges'.
    practice.AddPayment(kTakeback.charge, Currency::FromUnits(120));
    practice.AddPayment(kTakeback.charge, Currency::FromUnits(50), {{"Transaction Type", "T"}, {"Procedure Code", "INSWO"}});
    practice.AddPayment(kSecondary.charge, Currency::FromUnits(70));
    practice.AddPayment(kSecondary.charge, Currency::FromUnits(20), {{"Transaction Type", "T"}, {"Procedure Code", "INSWO"}});
  }

  void Balance(const std::string& chart, Currency amount) {
    db::Query q(&practice.Db());
    q.SQL.Add("Update MWPAT Set \"Patient Reference Balance\" = :b Where \"Chart Number\" = :c");
    q.ParamByName("b").SetCurrency(amount);
    q.ParamByName("c").SetString(chart);
    q.ExecSQL();
  }

  // Reads posting-run.835 into the EOB id with the mappings the clerk chose for it, in the EOB
  // and in the carrier's standing mappings (which the adjustment review copies into the EOB):
  // CO-45 written off with INSWO (for second payers and reversals too), PR-1 the deductible,
  // CO-97 challenged, and the remark N130 applying a zero payment.
  void Read(int64_t id) {
    ReadEob("posting-run.835", HandMade("posting-run.835"), "000001101", id);
    db::Connection(TablesFolder())
        .Execute(
            "Update APADJS Set Apply = True, AdjustmentCode = 'INSWO' Where InsuranceCode = 'ACME1' And "
            "GroupCode = 'CO' And ReasonCode = '45';"
            "Update APADJS Set ChallengeClaim = True Where InsuranceCode = 'ACME1' And GroupCode = 'CO' And "
            "ReasonCode = '97';"
            "Update APREMS Set ApplyZeroPayment = True Where InsuranceCode = 'ACME1' And Qualifier = 'HE' And "
            "RemarkCode = 'N130'");
    db::Connection conn(folder);
    conn.Execute(
        "Update ADJCODES Set InsuranceCode = 'ACME1';"
        "Update REMCODES Set InsuranceCode = 'ACME1';"
        "Update ADJCODES Set Apply = True, ApplySecondary = True, ApplyReversal = True, AdjustmentCode = 'INSWO' "
        "Where GroupCode = 'CO' And ReasonCode = '45';"
        "Update ADJCODES Set Apply = True, AdjustmentCode = 'DEDUCT' Where GroupCode = 'PR' And ReasonCode = '1';"
        "Update ADJCODES Set ChallengeClaim = True Where GroupCode = 'CO' And ReasonCode = '97';"
        "Update REMCODES Set ApplyZeroPayment = True Where Qualifier = 'HE' And RemarkCode = 'N130'");
  }

  // Reads the file as EOB 1, reviews and posts it.
  void PostFirst() {
    Read(1);
    ReviewAndPost();
    ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
  }

  // What the challenged claim's note is: one per run.
  static std::string ChallengeNote() {
    return "ACME INSURANCE Made Adjustment to this claim on 02-20-2024\r Check number EFT1001\r Check Amount "
           "$347.50\rCO-97 The benefit for this service is included in the payment for another service.\r";
  }

  // The ledger with the challenged claim's comment as it was before: what must not change when
  // the EOB is posted again. The comment itself is returned in comment.
  std::string LedgerBesides(const std::string& commentBefore, std::string& comment) {
    const int64_t challenged = claim[kChallenged.chart];
    comment = ClaimComment(challenged);
    db::Query q(&practice.Db());
    q.SQL.Add("Update MWCLA Set Comment = :c Where \"Claim Number\" = :n");
    q.ParamByName("c").SetString(commentBefore);
    q.ParamByName("n").SetInteger(challenged);
    q.ExecSQL();
    const std::string ledger = Ledger();
    q.ParamByName("c").SetString(comment);
    q.ExecSQL();
    return ledger;
  }

  // The working marks of posted amounts: how many there are, and how many distinct
  // transactions of the practice with a deposit they name.
  std::string Marks() {
    db::Connection conn(folder);
    db::Query q(&conn);
    q.SQL.Add("Select Payment_EntryNumber As n From ERA2110 Where Payment_EntryNumber > 0 Union All "
              "Select Adjustment_EntryNumber From CAS2110 Where Adjustment_EntryNumber > 0");
    std::string entries;
    for (q.Open(); !q.Eof(); q.Next()) entries += (entries.empty() ? "" : ",") + q.Fields(0).AsString();
    q.Close();
    const Table count = Rows("Select Count(*) From MWTRN Where \"Deposit ID\" > 0 And \"Entry Number\" In (" +
                             entries + ")");
    return std::to_string(std::count(entries.begin(), entries.end(), ',') + 1) + "|" + count[0];
  }

  ~PostingEob() override { frm835Adjs = nullptr; }

  std::map<std::string, int64_t> claim;
  std::unique_ptr<Tfrm835Adjs> adjustments_;
};

}  // namespace eobtest

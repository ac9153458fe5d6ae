// "Remove Posted Payments and Adjustments": takes the transactions posting wrote for the open EOB
// out of the practice ledger again and gives back, exactly, what they moved on the charges, the
// patients and the deposit, so that the EOB can be reviewed and posted anew.
//
// Every amount is undone by what posting wrote into the ledger, not by working rows that a claim
// override, a new review or the removal of charge identifiers may have changed since: the
// transaction by its entry number, the charge by the transaction's payment link, the payer by its
// "Who Paid", a deductible by its procedure type, and the part applied to the charge by the
// transaction's unapplied amount. A transaction changed in Medisoft since posting (its amount,
// deposit or application) is left as it is and named to the clerk. The whole walk, ledger and
// working rows, is one transaction: an error leaves everything as it was. The posting journal
// forgets each transaction taken out in the same transaction, and the amounts that were empty
// before posting are empty again afterwards.
#include <optional>

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/SharedWrites.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/PostingJournal.h"
#include "remittance/PostingStatus.h"
#include "remittance/StepErrors.h"
#include "remittance/WorkingTables.h"
#include "remittance/WorkingValues.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"

namespace {

using db::Currency;
using working::Exec;
using working::Money;
using working::Number;
using working::Text;

// One amount posting wrote for the EOB: a service line's payment (or takeback) or one of its
// adjustments.
struct Posted {
  int64_t entry = 0;         // the transaction posting wrote
  Currency amount;           // the EOB's amount (PaymentAmount or AdjustmentAmount)
  bool linePayment = false;  // a line's payment: it also went into the deposit's unapplied amount
  bool reversal = false;     // of a reversed claim (CLP02 22): a takeback
  std::string what;          // "payment", "adjustment CO-45", for the clerk
  std::string where;         // "claim PC0001, line 2", for the clerk
};

class Undo {
 public:
  Undo(Tfrm835Autopost& w, int64_t deposit, posting::Journal& journal) : w_(w), deposit_(deposit), journal_(journal) {
    c_ = &w.conn835APMedisoft;
    qTransaction_.SQL.Assign({"Select \"Amount\", \"Unapplied Amount\", \"Transaction Type\", \"Who Paid\",",
                              "\"Deposit ID\", \"Chart Number\" From MWTRN Where \"Entry Number\" = :ent"});
    qLinks_.SQL.Assign(
        {"Select \"Charge Reference\", \"Payment Amount\" From MWPAX Where \"Payment Reference\" = :ent"});
    delTransaction_.SQL.Assign({"Delete From MWTRN Where \"Entry Number\" = :ent"});
    delLinks_.SQL.Assign({"Delete From MWPAX Where \"Payment Reference\" = :ent"});
    resetLine_.SQL.Assign(
        {"Update ERA2110 Set Payment_EntryNumber = 0, Status = :st, AmountToApply = PaymentAmount,",
         "Apply = False Where ID2100 = :c And ID2110 = :l"});
    resetAdjustment_.SQL.Assign(
        {"Update CAS2110 Set Adjustment_EntryNumber = 0, Status = :st, PostingReason = '',",
         "Apply = False Where rowid = :r"});
    resetPartAdjustment_.SQL.Assign({"Update CAS2100Part Set Adjustment_EntryNumber = 0 Where rowid = :r"});
    resetPartReduction_.SQL.Assign({"Update CAS2100Part Set Reduction_EntryNumber = 0 Where rowid = :r"});
    charge_.IndexName = "Entry Number";
    charge_.SetConnection(c_);
  }

  // Walks the EOB's posted amounts; what could not be undone is in Skipped().
  void Run() {
    db::ExecuteScript(*c_, working::ClaimAdjustmentPartsScript(working::kWorkingSchema));
    db::Query claims(c_), lines(c_), adjustments(c_), parts(c_);
    parts.SQL.Assign(
        {"Select rowid As RowNo, GroupCode, ReasonCode, AdjustmentAmount, Reduction_EntryNumber,",
         "Adjustment_EntryNumber From CAS2100Part Where ID2100 = :c And ID2110 = :l And",
         "(Reduction_EntryNumber > 0 Or Adjustment_EntryNumber > 0) Order By rowid"});
    claims.SQL.Assign({"Select ID2100, ClaimStatus, PatientControl From ERA2100 Order By ID2100"});
    lines.SQL.Assign({"Select ID2110, Payment_EntryNumber, PaymentAmount From ERA2110 Where ID2100 = :c",
                      "Order By ID2110"});
    adjustments.SQL.Assign(
        {"Select rowid As RowNo, Adjustment_EntryNumber, AdjustmentAmount, GroupCode, ReasonCode",
         "From CAS2110 Where ID2100 = :c And ID2110 = :l And Adjustment_EntryNumber > 0", "Order By rowid"});
    claims.Open();
    for (; !claims.Eof(); claims.Next()) {
      const int64_t claim = Number(claims, "ID2100");
      const bool reversal = Number(claims, "ClaimStatus") == 22;
      working::Run(lines, {{"c", db::Value(claim)}});
      for (; !lines.Eof(); lines.Next()) {
        const int64_t line = Number(lines, "ID2110");
        const std::string where =
            "claim " + Text(claims, "PatientControl") + ", line " + std::to_string(line);
        const int64_t payment = Number(lines, "Payment_EntryNumber");
        if (payment > 0 && Take({payment, Money(lines, "PaymentAmount"), true, reversal,
                                 reversal ? "payment takeback" : "payment", where})) {
          Exec(
              resetLine_,
              {{"st", db::Value(posting::kCanNotBePosted)}, {"c", db::Value(claim)}, {"l", db::Value(line)}});
        }
        // A line's adjustments are undone whether or not its payment was.
        working::Run(adjustments, {{"c", db::Value(claim)}, {"l", db::Value(line)}});
        for (; !adjustments.Eof(); adjustments.Next()) {
          const std::string code = Text(adjustments, "GroupCode") + "-" + Text(adjustments, "ReasonCode");
          if (Take({Number(adjustments, "Adjustment_EntryNumber"), Money(adjustments, "AdjustmentAmount"),
                    false, reversal, (reversal ? "adjustment takeback " : "adjustment ") + code, where})) {
            Exec(resetAdjustment_, {{"st", db::Value(posting::kCanNotBePosted)},
                                    {"r", db::Value(Number(adjustments, "RowNo"))}});
          }
        }
        adjustments.Close();
        // The parts of claim-level adjustments on the line: the part posted through its mapping,
        // and the part taken off the line's payment (which moved the deposit's unapplied amount).
        working::Run(parts, {{"c", db::Value(claim)}, {"l", db::Value(line)}});
        for (; !parts.Eof(); parts.Next()) {
          const std::string code = Text(parts, "GroupCode") + "-" + Text(parts, "ReasonCode");
          const Currency amount = Money(parts, "AdjustmentAmount");
          const db::Value row(Number(parts, "RowNo"));
          const int64_t adjustment = Number(parts, "Adjustment_EntryNumber");
          if (adjustment > 0 &&
              Take({adjustment, amount, false, reversal,
                    (reversal ? "claim adjustment takeback " : "claim adjustment ") + code, where}))
            Exec(resetPartAdjustment_, {{"r", row}});
          const int64_t reduction = Number(parts, "Reduction_EntryNumber");
          if (reduction > 0 && Take({reduction, -amount, true, false,
                                     "claim adjustment " + code + " taken off the payment", where}))
            Exec(resetPartReduction_, {{"r", row}});
        }
        parts.Close();
      }
      lines.Close();
    }
  }

  const std::vector<std::string>& Skipped() const { return skipped_; }

 private:
  // Undoes one amount. False, with the reason noted, when its transaction is not as posting left it.
  bool Take(const Posted& p) {
    const std::optional<std::string> why = TakeOrSay(p);
    if (why)
      skipped_.push_back(p.where + ": " + p.what + " " + p.amount.Format("0.00") + " (transaction " +
                         std::to_string(p.entry) + ") was not removed: " + *why);
    return !why;
  }

  std::optional<std::string> TakeOrSay(const Posted& p) {
    working::Run(qTransaction_, {{"ent", db::Value(p.entry)}});
    if (qTransaction_.IsEmpty()) return "it is no longer in the ledger.";
    const Currency booked = Money(qTransaction_, "Amount");
    const Currency unapplied = Money(qTransaction_, "Unapplied Amount");
    const std::string type = Text(qTransaction_, "Transaction Type");
    const std::string whoPaid = Text(qTransaction_, "Who Paid");
    const int64_t deposit = Number(qTransaction_, "Deposit ID");
    const std::string chart = Text(qTransaction_, "Chart Number");
    qTransaction_.Close();

    // A takeback code's transaction is a takeback whatever the claim's status says now (the clerk
    // can override it after posting).
    Posted taken = p;
    taken.reversal = p.reversal || type == "V";
    // As posting decided: an adjustment of a deductible code, and a takeback of one, book no money.
    const bool deductible = !taken.reversal && !p.linePayment && type == "P";
    const bool noMoney = taken.reversal ? type == "P" : deductible;
    if (booked != (noMoney ? Currency() : -p.amount)) return "its amount was changed in Medisoft.";
    if (deposit_ <= 0 || deposit != deposit_) return "it is no longer in the EOB's deposit.";
    if (whoPaid != "1" && whoPaid != "2" && whoPaid != "3") return "it names no payer 1, 2 or 3.";

    // The part posting applied to the charge is what it took off the transaction's unapplied
    // amount; a payment's link holds that part, a takeback's link the amount reported.
    const Currency applied = unapplied - booked;
    working::Run(qLinks_, {{"ent", db::Value(p.entry)}});
    int links = 0;
    int64_t chargeEntry = 0;
    Currency linked;
    for (; !qLinks_.Eof(); qLinks_.Next(), ++links) {
      chargeEntry = Number(qLinks_, "Charge Reference");
      linked = Money(qLinks_, "Payment Amount");
    }
    qLinks_.Close();
    // A transaction without money (a deductible) links the amount without moving it.
    if (links != 1 || (!noMoney && linked != (taken.reversal ? -p.amount : -applied)))
      return "it was applied otherwise in Medisoft.";

    Exec(delTransaction_, {{"ent", db::Value(p.entry)}});
    Exec(delLinks_, {{"ent", db::Value(p.entry)}});
    journal_.Forget(p.entry);
    Exec(w_.updtPatRef, {{"amt", db::Value(-booked)}, {"chart", db::Value(chart)}, {"usr", db::Value(gUserCode)}});
    if (p.linePayment) Exec(w_.updtDepUA, {{"dep", db::Value(deposit)}, {"amt", db::Value(-booked)}});
    GiveBackToCharge(chargeEntry, type, deductible, taken, whoPaid, applied);
    return std::nullopt;
  }

  // The charge gets back what posting moved on it, by the procedure type as posting chose.
  void GiveBackToCharge(int64_t entry, const std::string& type, bool deductible, const Posted& p,
                        const std::string& payer, Currency applied) {
    bool paidAmount = false, paidFlag = false, adjustment = false;
    if (p.reversal) {
      adjustment = type == "V";
      paidFlag = adjustment && p.linePayment;
    } else if (type == "I" || type == "P") {
      paidAmount = paidFlag = !deductible;
    } else if (type == "S" || type == "T" || type == "U") {
      adjustment = !deductible;
    }
    if (!(paidAmount || paidFlag || adjustment)) return;
    // Opened once for the whole walk: each amount reads only its charge's range.
    if (!charge_.Active()) charge_.Open();
    charge_.SetRange({db::Value(entry)}, {db::Value(entry)});
    if (charge_.IsEmpty()) return;  // the charge was deleted in Medisoft: nothing to give back
    const std::string paidColumn = "Insurance " + payer + " Amount Paid";
    working::EditStamped(charge_, gUserCode, [&] {
      if (paidAmount) {
        db::Field paid = charge_.FieldByName(paidColumn);
        paid.SetCurrency(paid.AsCurrency() + applied);
      }
      if (adjustment) {
        db::Field adjusted = charge_.FieldByName("Adjustment Amount");
        adjusted.SetCurrency(adjusted.AsCurrency() + applied);
      }
      // The payer has paid the charge only while an amount of its own stays on it.
      if (paidFlag)
        charge_.FieldByName("Insurance " + payer + " Paid")
            .SetBoolean(charge_.FieldByName(paidColumn).AsCurrency() < Currency());
    });
  }

  Tfrm835Autopost& w_;
  db::Connection* c_;
  const int64_t deposit_;
  posting::Journal& journal_;
  db::Query qTransaction_{&w_.conn835APMedisoft}, qLinks_{&w_.conn835APMedisoft},
      delTransaction_{&w_.conn835APMedisoft}, delLinks_{&w_.conn835APMedisoft},
      resetLine_{&w_.conn835APMedisoft}, resetAdjustment_{&w_.conn835APMedisoft},
      resetPartAdjustment_{&w_.conn835APMedisoft}, resetPartReduction_{&w_.conn835APMedisoft};
  db::Table charge_{nullptr, "MWTRN"};
  std::vector<std::string> skipped_;
};

}  // namespace

void Tfrm835Autopost::InPracticeTransaction(const std::function<void()>& step) {
  CloseEob();
  // A working folder still attached from a run that could not let go of it is let go first.
  conn835APMedisoft.Detach(working::kWorkingSchema);
  conn835APMedisoft.Attach(connAutopostDir.ConnectPath, working::kWorkingSchema);
  std::exception_ptr error;
  try {
    db::Connection::Transaction t(conn835APMedisoft);
    step();
    t.Commit();
  } catch (...) {
    error = std::current_exception();
  }
  try {
    conn835APMedisoft.Detach(working::kWorkingSchema);
    OpenEob();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  if (error) std::rethrow_exception(error);
}

std::string Tfrm835Autopost::JournalKey() { return posting::Journal::EobKey(connAutopostDir); }

void Tfrm835Autopost::WithAgreedMarks(const std::function<void(posting::Journal&, int64_t deposit)>& step) {
  posting::Journal journal(conn835APMedisoft, JournalKey());
  posting::Journal::Prepare(conn835APMedisoft);
  InPracticeTransaction([&] {
    journal.Agree();
    db::Query header(&conn835APMedisoft);
    header.SQL.Assign({"Select DepositID From ERA1000"});
    header.Open();
    const int64_t deposit = header.IsEmpty() ? 0 : Number(header, "DepositID");
    header.Close();
    step(journal, deposit);
  });
}

void Tfrm835Autopost::AgreeWithLedger() {
  WithAgreedMarks([](posting::Journal&, int64_t) {});
}

std::vector<std::string> Tfrm835Autopost::RemovePostedAmounts() {
  std::vector<std::string> skipped;
  try {
    // The marks are first made to say what the ledger holds: an undo or a posting that ended
    // between its two files' commits would otherwise be undone by marks that are not true.
    WithAgreedMarks([&](posting::Journal& journal, int64_t deposit) {
      Undo undo(*this, deposit, journal);
      undo.Run();
      journal.RestoreEmptyAmounts();
      skipped = undo.Skipped();
    });
  } catch (const std::exception& e) {
    throw db::DbError(
        "An error occured removing the posted payments and adjustments. Nothing was removed.\n" +
            posting::WhatFailed(e),
        db::IsOutOfMemory(e) ? db::kOutOfMemory : 0);
  }
  return skipped;
}

void Tfrm835Autopost::DropDepositReference(const std::function<void(int64_t)>& also) {
  WithAgreedMarks([&](posting::Journal& journal, int64_t deposit) {
    db::Query q(&conn835APMedisoft);
    q.SQL.Assign({"Update ERA1000 Set DepositID = 0"});
    q.ExecSQL();
    // The journal forgets it too: otherwise the next review would give the EOB its deposit back.
    journal.Deposit(0);
    also(deposit);
  });
}

std::string Tfrm835Autopost::ClearDepositReference() {
  std::string kept;
  DropDepositReference([&](int64_t deposit) {
    if (deposit <= 0) return;
    // A deposit nothing refers to any more would wait beside the next posting's new deposit for
    // the same check: it goes with the reference.
    db::Query uses(&conn835APMedisoft);
    uses.SQL.Assign({"Select (Select Count(*) From MWTRN Where \"Deposit ID\" = :dep) As Transactions,",
                     "(Select Count(*) From MWPAX Where \"Deposit ID\" = :dep) As Links"});
    working::Run(uses, {{"dep", db::Value(deposit)}});
    const int64_t transactions = Number(uses, "Transactions"), links = Number(uses, "Links");
    uses.Close();
    if (transactions == 0 && links == 0) {
      db::Query del(&conn835APMedisoft);
      del.SQL.Assign({"Delete From MWDEP Where \"Entry Number\" = :dep"});
      Exec(del, {{"dep", db::Value(deposit)}});
    } else {
      kept = "Deposit " + std::to_string(deposit) + " was kept: " + std::to_string(transactions) +
             " transactions and " + std::to_string(links) +
             " payment links of the practice still refer to it.";
    }
  });
  return kept;
}

void Tfrm835Autopost::tbRemovePostedClick() {
  if (!ui::AskYesNo("Do you want to undo this 835?")) return;
  CollapseGrid();
  if (!tblERA1000.Active()) OpenEob();
  tblERA1000.First();
  std::vector<std::string> notDone = RemovePostedAmounts();
  if (ui::AskYesNo("Do you want to clear the Deposit reference?")) {
    const std::string kept = ClearDepositReference();
    if (!kept.empty()) notDone.push_back(kept);
  }
  if (!notDone.empty() && frmOutput) {
    frmOutput->BringOutputToFront();
    frmOutput->mmoOutput->Clear();
    frmOutput->mmoOutput->Add("Some of what posting wrote for this EOB was not removed:");
    for (const std::string& line : notDone) {
      frmOutput->mmoOutput->Add("");
      frmOutput->mmoOutput->Add(line);
    }
    frmOutput->ShowModal();
  }
  Close();
}

// The writers of posted amounts: one ledger transaction per amount of an EOB, tied to its charge by
// a payment link, with the patient's balances, the deposit, the charge's totals and the claim's
// status for the payer kept in step.
#include <QDate>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/PostingJournal.h"
#include "remittance/StepErrors.h"
#include "remittance/WorkingValues.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"

namespace {

// What one call writes. A payment writer and a takeback writer differ only in these values.
struct Amount {
  bool reversal = false;
  int64_t ent = 0;  // the charge
  db::Currency pAmount, appAmount;
  int clmSeq = 0;
  int64_t dep = 0;
  std::string chkNum, proc, desc;
  bool adjDep = false;
  bool deductible = false;  // the payment writer's deductible: recorded without money
  bool isPayment = false;   // the takeback writer's payment: the charge is reopened for the payer
};

// The steps of a write, each with the message its failure raises; a takeback's message ends in
// ". Reversal.".
enum class Step { Code, Transaction, Deposit, Link, Unapplied, Charge };
const char* const kStepMessages[] = {
    "An error occured reading procedure code information",
    "An error occured applying payment information",
    "An error occured adjusting Deposit UnApplied information",
    "An error occured applying payment reference information",
    "An error occured adjusting payment unapplied information",
    "An error occured applying charge and claim status information",
};

std::string StepMessage(Step step, bool reversal) {
  const std::string text = kStepMessages[static_cast<int>(step)];
  return reversal ? text + ". Reversal." : text;
}

// Runs one step; an error is raised again with the step's message before its text.
template <class F>
void Run(Step step, bool reversal, F&& write) {
  posting::RunStep(StepMessage(step, reversal), write);
}

std::string Payer(int clmSeq) { return std::to_string(clmSeq); }

class Writer {
 public:
  Writer(Tfrm835Autopost& w, const Amount& a) : w_(w), a_(a) {}

  int64_t Write() {
    w_.LastRefusal.clear();
    bool stands = false;
    Run(Step::Code, a_.reversal, [&] { stands = ReadCodeAndCharge(); });
    if (!stands) return 0;
    try {
      return WriteRows();
    } catch (...) {
      // A pending edit must not be posted later by a move of its table.
      for (db::Table* t : {&w_.tblMWTRN_pay, &w_.tblMWTRN}) {
        if (t->GetState() == db::Table::State::Insert || t->GetState() == db::Table::State::Edit) t->Cancel();
      }
      throw;
    }
  }

 private:
  // Looks the procedure code up and places the charge table on the charge. False, with the
  // reason in LastRefusal, when the amount cannot be written.
  bool ReadCodeAndCharge() {
    const std::optional<Tfrm835Autopost::ProcedureCode> code = w_.ProcedureCodeOf(a_.proc);
    if (!code) return Refuse("Procedure code \"" + a_.proc + "\" does not exist.");
    type_ = code->type;
    codeDescription_ = code->description;
    if (a_.clmSeq < 1 || a_.clmSeq > 3)
      return Refuse("The payer sequence " + std::to_string(a_.clmSeq) + " is not 1, 2 or 3.");
    if (ent_ <= 0 || !StandOnCharge()) return Refuse("Charge " + std::to_string(ent_) + " was not found.");
    if (const int64_t earlier = PostedOnCheck()) {
      return Refuse("It is in the ledger already: transaction " + std::to_string(earlier) + " of check \"" +
                    a_.chkNum + "\" posted it.");
    }
    return true;
  }

  // While a posting run lasts, the transaction this amount would be, already in the ledger on the
  // charge for the same check and payer and not posted by this EOB (another EOB of the check, a
  // payer's remittance sent again under another interchange, a clerk's entry); 0 when there is
  // none. The review's verdict is older than the ledger: another workstation may have posted the
  // check since.
  int64_t PostedOnCheck() {
    if (!w_.Journal) return 0;
    db::Query& q = w_.qryPostedOnCheck;
    working::Run(q, {{"chg", db::Value(ent_)},
                     {"chk", db::Value(a_.chkNum)},
                     {"wp", db::Value(Payer(a_.clmSeq))},
                     {"code", db::Value(a_.proc)},
                     {"amt", db::Value(Booked())},
                     {"dsc", db::Value(a_.desc)},
                     {"k", db::Value(w_.Journal->Key())}});
    const int64_t entry = q.IsEmpty() ? 0 : q.FieldByName("Entry Number").AsInteger();
    q.Close();
    return entry;
  }

  bool Refuse(const std::string& reason) {
    w_.LastRefusal = reason;
    return false;
  }

  // The charge table always follows the current service line: it is read again so that a charge
  // deleted or changed since the review is seen.
  bool StandOnCharge() {
    db::Table& charge = w_.tblMWTRN;
    if (!charge.Active()) charge.Open();
    charge.Refresh();
    return !charge.IsEmpty() && charge.FieldByName("Entry Number").AsInteger() == ent_;
  }

  db::Field Charge(const char* column) const { return w_.tblMWTRN.FieldByName(column); }
  std::string PayerColumn(const char* prefix, const char* suffix) const {
    return prefix + Payer(a_.clmSeq) + suffix;
  }

  // The money the transaction books: none for a deductible (or a takeback with a deductible code).
  bool NoMoney() const { return a_.reversal ? type_ == "P" : a_.deductible; }
  db::Currency Booked() const { return NoMoney() ? db::Currency() : -a_.pAmount; }
  db::Date PaymentDate() const {
    const QDate d = w_.cxDateEdit1->date();
    return db::Date(d.year(), d.month(), d.day());
  }

  int64_t WriteRows() {
    int64_t entry = 0;
    Run(Step::Transaction, a_.reversal, [&] {
      entry = AppendTransaction();
      UpdatePatient();
    });
    if (a_.adjDep) Run(Step::Deposit, a_.reversal, [&] { UpdateDeposit(); });
    Run(Step::Link, a_.reversal, [&] { LinkToCharge(entry); });
    if (a_.reversal || !a_.deductible) Run(Step::Unapplied, a_.reversal, [&] { SecondEdit(); });
    Run(Step::Charge, a_.reversal, [&] { UpdateChargeAndClaim(); });
    return entry;
  }

  int64_t AppendTransaction() {
    db::Table& t = w_.tblMWTRN_pay;
    if (!t.Active()) t.Open();
    t.Append();
    auto set = [&](const std::string& column, const db::Value& v) { t.FieldByName(column).SetValue(v); };
    for (const char* column :
         {"Chart Number", "Case Number", "Document Number", "Attending Provider", "Facility"})
      set(column, Charge(column).AsValue());
    set("Claim Number", 0);
    set("Date From", PaymentDate());
    set("Date To", PaymentDate());
    set("Description", a_.desc);
    set("Procedure Code", a_.proc);
    set("Transaction Type", type_);
    set("Procedure Description", codeDescription_);
    for (const char* column : {"Visit Number", "Visit Total in Series", "Minutes", "CC Entry Number",
                               "Statement Number", "Quantity"})
      set(column, 0);
    set("Units", 1.0);
    set("Amount", Booked());
    set("Unapplied Amount", Booked());
    for (const char* column :
         {"Diagnosis 1", "Diagnosis 2", "Diagnosis 3", "Diagnosis 4", "Claim Item Rejected",
          "Accept Assignment 1", "Accept Assignment 2", "Accept Assignment 3", "Billed to Insured 1",
          "Billed to Insured 2", "Billed to Insured 3", "Attorney Paid", "Insurance 1 Paid",
          "Insurance 2 Paid", "Insurance 3 Paid", "Guarantor Paid"})
      set(column, false);
    for (const char* column : {"Guarantor Responsible", "Insurance 1 Responsible", "Insurance 2 Responsible",
                               "Insurance 3 Responsible", "Attorney Responsible"})
      set(column, true);
    for (const char* column :
         {"Insurance 1 Amount Paid", "Insurance 2 Amount Paid", "Insurance 3 Amount Paid",
          "Guarantor Amount Paid", "Attorney Amount Paid", "Adjustment Amount", "Allowed Amount"})
      set(column, db::Currency());
    set("Date Created", db::Date::Today());
    set("Date Modified", db::DateTime::Now());
    set("Deposit ID", a_.dep);
    set("Check Number", a_.chkNum);
    set("Price Indicator", "A");
    set("Who Paid", Payer(a_.clmSeq));
    set("Documentation Type", "T");
    set("User Code", gUserCode);
    t.Post();
    return t.FieldByName("Entry Number").AsInteger();
  }

  // The patient's balance takes the booked amount; a payment is also the patient's last payment.
  void UpdatePatient() {
    const db::Value chart = Charge("Chart Number").AsValue();
    if (w_.Journal) w_.Journal->NoteEmptyPatientBalance(Charge("Chart Number").AsString());
    w_.updtPatRef.ParamByName("amt").SetCurrency(Booked());
    w_.updtPatRef.ParamByName("chart").SetValue(chart);
    w_.updtPatRef.ParamByName("usr").SetString(gUserCode);
    w_.updtPatRef.Write();
    if (a_.reversal || type_ != "I") return;
    w_.updtPatLPay.ParamByName("lpamt").SetCurrency(Booked());
    w_.updtPatLPay.ParamByName("lpayd").SetDate(PaymentDate());
    w_.updtPatLPay.ParamByName("chart").SetValue(chart);
    w_.updtPatLPay.Write();
  }

  void UpdateDeposit() {
    w_.updtDepUA.ParamByName("dep").SetInteger(a_.dep);
    w_.updtDepUA.ParamByName("amt").SetCurrency(Booked());
    w_.updtDepUA.Write();
  }

  // A payment links the part applied to the charge, a takeback the amount reported.
  void LinkToCharge(int64_t entry) {
    db::Query& q = w_.addNewPax;
    q.ParamByName("chg").SetInteger(ent_);
    q.ParamByName("pay").SetInteger(entry);
    q.ParamByName("pamt").SetCurrency(a_.reversal ? -a_.pAmount : -a_.appAmount);
    q.ParamByName("wp").SetString(Payer(a_.clmSeq));
    q.ParamByName("dep").SetInteger(a_.dep);
    q.ParamByName("dat").SetDateTime(db::DateTime::Now());
    q.Write();
  }

  // What the charge did not take stays unapplied on the transaction: the applied part is given
  // back to it. A transaction without money keeps nothing unapplied.
  void SecondEdit() {
    db::Table& t = w_.tblMWTRN_pay;
    t.Edit();
    db::Field unapplied = t.FieldByName("Unapplied Amount");
    if (t.FieldByName("Transaction Type").AsString() == "P" && a_.reversal) {
      unapplied.SetCurrency(db::Currency());
    } else {
      unapplied.SetCurrency(unapplied.AsCurrency() + a_.appAmount);
    }
    t.FieldByName("User Code").SetString(gUserCode);
    t.Post();
  }

  // How the amount changes the charge, by the procedure code's type.
  struct ChargeChange {
    bool paidAmount = false;       // payer n's amount paid takes the applied part
    std::optional<bool> paidFlag;  // payer n's paid flag
    bool adjustment = false;       // "Adjustment Amount" takes the applied part
    std::string claimStatus;       // payer n's claim status when no charge waits for the payer
  };

  ChargeChange ChangeOfCharge() const {
    ChargeChange c;
    if (a_.reversal) {
      if (type_ != "V") return c;
      c.adjustment = true;
      if (a_.isPayment) {
        c.paidFlag = false;
        c.claimStatus = "2";
      }
    } else if (type_ == "I" || type_ == "P") {
      if (!a_.deductible) {
        c.paidAmount = true;
        c.paidFlag = true;
      }
      c.claimStatus = "6";
    } else if ((type_ == "S" || type_ == "T" || type_ == "U") && !a_.deductible) {
      c.adjustment = true;
    }
    return c;
  }

  // A charge amount takes the applied part; one that was empty is noted in the journal first, so
  // that the undo can empty it again.
  void Lower(db::Field amount) {
    if (amount.IsNull() && w_.Journal) w_.Journal->NoteEmptyChargeAmount(ent_, amount.Name());
    amount.SetCurrency(amount.AsCurrency() - a_.appAmount);
  }

  void UpdateChargeAndClaim() {
    const ChargeChange c = ChangeOfCharge();
    db::Table& charge = w_.tblMWTRN;
    const int64_t claim = Charge("Claim Number").AsInteger();
    const std::string chart = Charge("Chart Number").AsString();
    if (c.paidAmount || c.paidFlag || c.adjustment) {
      working::EditStamped(charge, gUserCode, [&] {
        if (c.paidAmount) Lower(charge.FieldByName(PayerColumn("Insurance ", " Amount Paid")));
        if (c.paidFlag) charge.FieldByName(PayerColumn("Insurance ", " Paid")).SetBoolean(*c.paidFlag);
        if (c.adjustment) Lower(charge.FieldByName("Adjustment Amount"));
      });
    }
    if (c.claimStatus.empty()) return;
    db::Query* const waiting[] = {&w_.qryClaimStatus1, &w_.qryClaimStatus2, &w_.qryClaimStatus3};
    db::Query* const status[] = {&w_.updtClaimStat1, &w_.updtClaimStat2, &w_.updtClaimStat3};
    db::Query& q = *waiting[a_.clmSeq - 1];
    q.Close();
    q.ParamByName("clm").SetInteger(claim);
    q.Open();
    const bool waits = !q.IsEmpty();
    q.Close();
    if (waits) return;
    db::Query& u = *status[a_.clmSeq - 1];
    u.ParamByName("stat").SetString(c.claimStatus);
    u.ParamByName("clm").SetInteger(claim);
    u.ParamByName("chart").SetString(chart);
    u.ParamByName("usr").SetString(gUserCode);
    u.Write();
  }

  Tfrm835Autopost& w_;
  const Amount& a_;
  const int64_t ent_ = a_.ent;
  std::string type_, codeDescription_;
};

const std::vector<std::string> kByClaimAndChart = {"\"Claim Number\" = :clm",
                                                   "and \"Chart Number\" = :chart"};

}  // namespace

std::optional<Tfrm835Autopost::ProcedureCode> Tfrm835Autopost::ProcedureCodeOf(const std::string& code) {
  if (RunProcedureCodes) {
    if (auto known = RunProcedureCodes->find(code); known != RunProcedureCodes->end()) return known->second;
  }
  qryTrnType.Close();
  qryTrnType.ParamByName("cod").SetString(code);
  qryTrnType.Open();
  std::optional<ProcedureCode> found;
  if (!qryTrnType.IsEmpty()) {
    found = ProcedureCode{qryTrnType.FieldByName("Type").AsString(), qryTrnType.FieldByName("Description").AsString()};
  }
  qryTrnType.Close();
  if (RunProcedureCodes) RunProcedureCodes->emplace(code, found);
  return found;
}

void Tfrm835Autopost::PrepareLedgerStatements() {
  tblMWTRN_pay.IndexName = "Entry Number";
  qryTrnType.SQL.Assign({"Select Description, Type From MWPRO Where \"Code 1\" = :cod"});
  // Amounts added in the database are rounded to the ten-thousandth they are kept to.
  updtPatRef.SQL.Assign({
      "Update MWPAT",
      "Set \"Patient Reference Balance\" = Round(IfNull(\"Patient Reference Balance\", 0) + :amt, 4)",
      "Where \"Chart Number\" = :chart;",
  });
  for (const std::string& line : UserStampStatement("MWPAT", {"\"Chart Number\" = :chart"}))
    updtPatRef.SQL.Add(line);
  updtPatLPay.SQL.Assign({
      "Update MWPAT Set \"Last Payment Amount\" = :lpamt, \"Date of Last Payment\" = :lpayd",
      "Where \"Chart Number\" = :chart",
  });
  updtDepUA.SQL.Assign({
      "Update MWDEP Set \"Unapplied Amount\" = Round(IfNull(\"Unapplied Amount\", 0) + :amt, 4)",
      "Where \"Entry Number\" = :dep",
  });
  addNewPax.SQL.Assign({
      "Insert Into MWPAX (\"Charge Reference\", \"Payment Reference\", \"Payment Amount\", \"Who Paid\",",
      "\"Deposit ID\", \"Date Modified\")",
      "Values (:chg, :pay, :pamt, :wp, :dep, :dat)",
  });
  db::Query* const waiting[] = {&qryClaimStatus1, &qryClaimStatus2, &qryClaimStatus3};
  db::Query* const status[] = {&updtClaimStat1, &updtClaimStat2, &updtClaimStat3};
  for (int n = 1; n <= 3; ++n) {
    const std::string payer = std::to_string(n);
    // A charge waits for the payer while the payer is responsible for it and has not paid it.
    waiting[n - 1]->SQL.Assign({
        "Select \"Entry Number\" From MWTRN",
        "Where \"Claim Number\" = :clm And \"Transaction Type\" In ('A', 'B', 'C', 'D')",
        "And \"Insurance " + payer + " Responsible\" = True",
        "And (\"Insurance " + payer + " Paid\" = False Or \"Insurance " + payer + " Paid\" Is Null)",
    });
    std::vector<std::string> lines = {"Update MWCLA Set \"Claim Status " + payer + "\" = :stat", "Where"};
    lines.insert(lines.end(), kByClaimAndChart.begin(), kByClaimAndChart.end());
    lines.back() += ";";
    for (const std::string& line : UserStampStatement("MWCLA", kByClaimAndChart)) lines.push_back(line);
    status[n - 1]->SQL.Assign(lines);
  }
}

int64_t Tfrm835Autopost::AddPayDetail(int64_t ent, db::Currency pAmount, db::Currency appAmount, int clmSeq,
                                      int64_t DepID, const std::string& chkNum, const std::string& Proc,
                                      const std::string& Desc, bool ADJDep, bool Deductible) {
  // Fields in the order of Amount: reversal, charge, amounts, payer, deposit, texts, flags.
  const Amount a{false,  ent,  pAmount, appAmount, clmSeq,     DepID,
                 chkNum, Proc, Desc,    ADJDep,    Deductible, false};
  return Writer(*this, a).Write();
}

int64_t Tfrm835Autopost::AddReversalDetail(int64_t ent, db::Currency pAmount, db::Currency appAmount,
                                           int clmSeq, int64_t DepID, const std::string& chkNum,
                                           const std::string& Proc, const std::string& Desc, bool ADJDep,
                                           bool IsPayment) {
  const Amount a{true, ent, pAmount, appAmount, clmSeq, DepID, chkNum, Proc, Desc, ADJDep, false, IsPayment};
  return Writer(*this, a).Write();
}

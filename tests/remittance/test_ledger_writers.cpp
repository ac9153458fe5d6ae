// The ledger writers of posting: the transaction, payment link, patient, deposit, charge and claim
// rows that one payment, adjustment, deductible or takeback writes; when they refuse; the claim's
// status for the payer; and what a failing write leaves (nothing, once the caller rolls back).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

#include "HeldRecord.h"
#include "ReviewFixture.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

namespace eobtest {
namespace {

using db::Currency;

// The result of Parse is used unchecked, so the text has to be a valid amount; the callers pass
// literals.
Currency Amount(const char* text) { return *Currency::Parse(text); }

// Values read from the practice: "column" or "part.column" -> the value as read, "<null>" for NULL.
using Values = std::map<std::string, std::string>;

// The entries of `actual` that differ from `expected`, one line each; "" when they agree.
std::string Differences(const Values& expected, const Values& actual) {
  // The first pass finds columns that differ or were not expected, the second those that are
  // missing. Comparing the result with "" makes a failing test print all the differing columns at
  // once instead of just the first.
  std::string out;
  for (const auto& [key, value] : actual) {
    auto it = expected.find(key);
    const std::string want = it == expected.end() ? "<not expected>" : it->second;
    if (want != value) out += key + ": expected \"" + want + "\", got \"" + value + "\"\n";
  }
  for (const auto& [key, value] : expected) {
    if (!actual.count(key)) out += key + ": expected \"" + value + "\", missing\n";
  }
  return out;
}

const char* const kChart = "DOE00001";
// This is the same day as the date set in the auto-post window and the text "2/20/2024" in the
// expected rows; change them together.
const db::Date kPaymentDate(2024, 2, 20);
const char* const kToday = "3/1/2024";            // the fixed clock's day
const char* const kNow = "3/1/2024 10:00:00 AM";  // and time
const char* const kCheck = "EFT778899";
const char* const kDesc = "1/15/2024 Ins Payment";

// One call of a writer.
// One call of a writer.
struct Call {
  // Chooses the writer: AddReversalDetail when true, AddPayDetail otherwise.
  bool reversal = false;
  const char* proc = "INSPAY";
  int seq = 1;
  // The amount reported. The deposit and the patient's balance move by it, while appAmount is the
  // part credited to the charge.
  const char* pAmount = "80";
  const char* appAmount = "80";
  // When false, the deposit's unapplied amount stays as it is, as for an adjustment or a
  // deductible.
  bool adjDep = true;
  bool flag = false;  // Deductible of a payment, IsPayment of a takeback
  std::string desc = kDesc;
  std::string chk = kCheck;
};

class LedgerWritersTest : public ReviewTest {
 protected:
  LedgerWritersTest() {
    gUserCode = "CLERK";
    // The type of a code decides what the writers do: 'P' moves no money, and a takeback reopens
    // the charge for the payer just with a code of type 'V'.
    for (const auto& [code, type, description] :
         std::vector<std::array<const char*, 3>>{{"INSPAY", "I", "Insurance payment"},
                                                 {"WRITEOFF", "T", "Contractual adjustment"},
                                                 {"DEDUCT", "P", "Deductible"},
                                                 {"TAKEBK", "V", "Insurance take back"}})
      practice.AddProcedure({{"Code 1", code}, {"Type", type}, {"Description", description}});
    // The balance, the last payment and the old user are known values, so that each column a
    // writer changes, or wrongly leaves alone, shows up in a comparison.
    practice.AddPatient({{"Chart Number", kChart},
                         {"Patient Reference Balance", Amount("100")},
                         {"Last Payment Amount", Amount("-10")},
                         {"Date of Last Payment", db::Date(2024, 2, 1)},
                         {"User Code", "OLDUSER"}});
    claim = PatientClaim(kChart, {acme, beta, gama});
    // The second and third payers get a status of their own, so that a writer setting the status
    // of the wrong payer is noticed.
    Execute("Update MWCLA Set \"Claim Status 2\" = '1', \"Claim Status 3\" = '1', \"User Code\" = 'OLDUSER'");
    deposit = practice.Insert("MWDEP", {{"Deposit Date", kPaymentDate},
                                        {"Description", "ERA AutoApply 2/20/2024"},
                                        {"Check Number", kCheck},
                                        {"Payment Amount", Amount("500")},
                                        {"Unapplied Amount", Amount("500")}});
    // The posted rows take their dates from this field, not from the clock: "Date From" is
    // 2/20/2024 while "Date Created" is 3/1/2024.
    frm835Autopost->cxDateEdit1->setDate(QDate(2024, 2, 20));
    // The remitted claim carries the chart number and the claim number joined by a dash, which
    // ties it to the practice's claim.
    Claim(std::string(kChart) + "-" + std::to_string(claim), "1");
  }

  void Execute(const std::string& sql) { practice.Db().Execute(sql); }

  // A charge of the claim (100.00, type 'A', the primary insurer responsible, nothing paid)
  // and a service line of the remitted claim that names it. Returns the charge's entry.
  int64_t ChargeAndLine(const fixtures::Columns& values = {}) {
    // The amounts start as zero and not as NULL, and the user and the modification date are old
    // ones, so that a stamp by the writer can be told from the value before.
    fixtures::Columns c{{"Document Number", "2401150001"},
                        {"Facility", "FAC1"},
                        {"User Code", "OLDUSER"},
                        {"Insurance 1 Amount Paid", Currency()},
                        {"Insurance 2 Amount Paid", Currency()},
                        {"Insurance 3 Amount Paid", Currency()},
                        {"Adjustment Amount", Currency()},
                        {"Insurance 3 Paid", false},
                        {"Date Modified", db::DateTime{db::Date(2024, 1, 16), 9, 0, 0}}};
    // Values given by the caller replace the defaults of the same column, or add further columns.
    for (const auto& [k, v] : values) c[k] = v;
    const int64_t entry = Charge(c);
    Line(entry);
    return entry;
  }

  // The auto-post window on the EOB, standing on the service line id2110 of the claim.
  void OnLine(int id2110) {
    // The EOB is opened just when it is closed. A test that adds charges between two writes calls
    // CloseEob first, so that the new service line is read.
    if (!frm835Autopost->tblERA2110.Active()) frm835Autopost->OpenEob();
    // The key is the claim's number, 1, followed by the line's number. Lines count up from 1 in
    // the order ChargeAndLine adds them.
    ASSERT_TRUE(frm835Autopost->tblERA2110.FindKey({db::Value(1), db::Value(id2110)}));
  }

  // The named columns of the rows a statement returns, as "part.column" (part "" for none).
  // Read on the practice's own connection unless another is given.
  Values Read(const std::string& part, const std::string& sql, db::Connection* on = nullptr) {
    // Meant for statements that return one row: with several rows, a later one overwrites the
    // columns of the one before. With no row the map is empty, which Links relies on to show that
    // no link exists.
    Values v;
    // Another connection is needed to see rows written in a transaction that is still open on it.
    db::Query q(on ? on : &practice.Db());
    q.SQL.SetText(sql);
    q.Open();
    for (; !q.Eof(); q.Next()) {
      for (int i = 0; i < q.FieldCount(); ++i) {
        const db::Field f = q.Fields(i);
        v[(part.empty() ? "" : part + ".") + f.Name()] = f.IsNull() ? "<null>" : f.AsString();
      }
    }
    return v;
  }

  // What a writer keeps in step: the deposit, the charge, the patient and the claim.
  Values State(int64_t charge) {
    // The prefixes keep equal column names apart, such as the "User Code" of the charge, the
    // patient and the claim. Without them merge would keep the first and drop the others.
    Values v = Read("deposit", "Select \"Unapplied Amount\" From MWDEP Where \"Entry Number\" = " +
                                   std::to_string(deposit));
    v.merge(Read("charge",
                 "Select \"Insurance 1 Amount Paid\", \"Insurance 2 Amount Paid\", "
                 "\"Insurance 3 Amount Paid\", \"Insurance 1 Paid\", \"Insurance 2 Paid\", "
                 "\"Insurance 3 Paid\", \"Adjustment Amount\", \"User Code\", \"Date Modified\" "
                 "From MWTRN Where \"Entry Number\" = " +
                     std::to_string(charge)));
    // No condition is needed, because the fixture adds a single patient.
    v.merge(Read("patient",
                 "Select \"Patient Reference Balance\", \"Last Payment Amount\", "
                 "\"Date of Last Payment\", \"User Code\" From MWPAT"));
    v.merge(Read("claim",
                 "Select \"Claim Status 1\", \"Claim Status 2\", \"Claim Status 3\", \"User Code\" "
                 "From MWCLA Where \"Claim Number\" = " +
                     std::to_string(claim)));
    return v;
  }

  // Every row of the tables a writer may change, in storage order.
  std::string Ledger() {
    // Equal texts before and after a call mean that no row of these tables was added, removed or
    // changed. Columns are included whatever their names, so a new one is covered too.
    std::string text;
    for (const char* table : {"MWTRN", "MWPAX", "MWPAT", "MWDEP", "MWCLA"}) {
      db::Query q(&practice.Db());
      q.SQL.SetText(std::string("Select * From ") + table + " Order By rowid");
      q.Open();
      text += std::string(table) + "\n";
      for (; !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
          text += (q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString()) + "|";
        text += "\n";
      }
    }
    return text;
  }

  // The highest entry number belongs to the newest transaction. Charges are rows of the same
  // table, so a call that wrote nothing would give the entry of the last charge.
  int64_t LastEntry() { return std::stoll(Read("", "Select Max(\"Entry Number\") n From MWTRN")["n"]); }

  // The new transaction as a payment of 80.00 by the primary insurer, applied whole, with the
  // given columns changed: every column of the row, "<null>" for those not written.
  Values Transaction(int64_t entry, int64_t charge, const Values& changed) {
    // The real row is read just for its column names, and its values are replaced by "<null>" at
    // once. A column that a writer fills without being listed below therefore shows up as a
    // difference.
    Values v = Read("", "Select * From MWTRN Where \"Entry Number\" = " + std::to_string(entry));
    for (auto& [column, value] : v) value = "<null>";
    // The case and the provider are copied from the charge, so they are read from it and not
    // written out here.
    const Values chargeValues = Read("",
                                     "Select \"Case Number\", \"Attending Provider\" From MWTRN Where "
                                     "\"Entry Number\" = " +
                                         std::to_string(charge));
    // The expected row of the default payment. Money received is negative in the ledger, so 80.00
    // paid is stored as -80, and applying it whole leaves 0 unapplied.
    Values written{{"Entry Number", std::to_string(entry)},
                   {"Chart Number", kChart},
                   {"Case Number", chargeValues.at("Case Number")},
                   {"Claim Number", "0"},
                   {"Date From", "2/20/2024"},
                   {"Date To", "2/20/2024"},
                   {"Document Number", "2401150001"},
                   {"Description", kDesc},
                   {"Attending Provider", chargeValues.at("Attending Provider")},
                   {"Procedure Code", "INSPAY"},
                   {"Transaction Type", "I"},
                   {"Visit Number", "0"},
                   {"Visit Total in Series", "0"},
                   {"Units", "1"},
                   {"Minutes", "0"},
                   {"Amount", "-80"},
                   {"Unapplied Amount", "0"},
                   {"Date Created", kToday},
                   {"CC Entry Number", "0"},
                   {"Deposit ID", std::to_string(deposit)},
                   {"Check Number", kCheck},
                   {"Price Indicator", "A"},
                   {"Who Paid", "1"},
                   {"Documentation Type", "T"},
                   {"Date Modified", kNow},
                   {"Facility", "FAC1"},
                   {"Procedure Description", "Insurance payment"},
                   {"Statement Number", "0"},
                   {"Quantity", "0"},
                   {"User Code", "CLERK"}};
    // These flags must be written as false and not left NULL.
    for (const char* column :
         {"Diagnosis 1", "Diagnosis 2", "Diagnosis 3", "Diagnosis 4", "Claim Item Rejected",
          "Accept Assignment 1", "Accept Assignment 2", "Accept Assignment 3", "Billed to Insured 1",
          "Billed to Insured 2", "Billed to Insured 3", "Attorney Paid", "Insurance 1 Paid",
          "Insurance 2 Paid", "Insurance 3 Paid", "Guarantor Paid"})
      written[column] = "False";
    for (const char* column : {"Guarantor Responsible", "Insurance 1 Responsible", "Insurance 2 Responsible",
                               "Insurance 3 Responsible", "Attorney Responsible"})
      written[column] = "True";
    for (const char* column :
         {"Insurance 1 Amount Paid", "Insurance 2 Amount Paid", "Insurance 3 Amount Paid",
          "Guarantor Amount Paid", "Attorney Amount Paid", "Adjustment Amount", "Allowed Amount"})
      written[column] = "0";
    for (const auto& [column, value] : written) v[column] = value;
    // Applied last, so that the case's own values win over the defaults above.
    for (const auto& [column, value] : changed) v[column] = value;
    return v;
  }

  // The payment link of the new transaction to the charge, for a payment of the primary insurer.
  Values Link(int64_t entry, int64_t charge, const std::string& amount, const std::string& whoPaid = "1") {
    return {{"Payment Reference", std::to_string(entry)},
            {"Charge Reference", std::to_string(charge)},
            {"Payment Amount", amount},
            {"Who Paid", whoPaid},
            {"Deposit ID", std::to_string(deposit)},
            {"Date Modified", kNow}};
  }
  // Reads all columns, so a link column that is written but not expected is noticed as well. Empty
  // when the transaction has no link.
  Values Links(int64_t entry) {
    return Read("", "Select * From MWPAX Where \"Payment Reference\" = " + std::to_string(entry));
  }

  // Both writers take the same arguments in the same order. They return the entry number of the
  // new transaction, or 0 when they refuse.
  int64_t Write(int64_t ent, const Call& c) {
    Tfrm835Autopost& w = *frm835Autopost;
    return c.reversal ? w.AddReversalDetail(ent, Amount(c.pAmount), Amount(c.appAmount), c.seq, deposit,
                                            c.chk, c.proc, c.desc, c.adjDep, c.flag)
                      : w.AddPayDetail(ent, Amount(c.pAmount), Amount(c.appAmount), c.seq, deposit, c.chk,
                                       c.proc, c.desc, c.adjDep, c.flag);
  }

  int64_t claim = 0, deposit = 0;
};

// ---- What one amount writes ----

struct WriteCase {
  const char* name;
  Call call;
  fixtures::Columns charge;  // the charge's columns before
  Values transaction;        // the new transaction's columns unlike a primary payment of 80.00
  std::string link;          // the link's "Payment Amount"
  Values changes;            // the deposit, charge, patient and claim columns that change
  // The user logged in during the call; "" stands for nobody.
  const char* user = "CLERK";
};

// Works on a copy of base, and the values in more win. Expected states are built this way: a known
// state plus the columns that change.
Values With(Values base, const Values& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

// The new transaction's code columns, with the description and amounts given.
Values Coded(const char* code, const char* type, const char* codeDescription, const Values& more) {
  return With(
      {{"Procedure Code", code}, {"Transaction Type", type}, {"Procedure Description", codeDescription}},
      more);
}

// A charge edited by the clerk.
const Values kStamped{{"charge.User Code", "CLERK"}, {"charge.Date Modified", kNow}};

// A payment by the payer `seq` that leaves no charge of the claim waiting for that payer.
Values Paid(const std::string& seq, const char* deposit, const char* amountPaid, const char* balance,
            const char* lastPayment) {
  // Besides the amounts passed in, the charge is marked paid, the patient's last payment is dated
  // and the claim's status for that payer becomes 6. The claim's part holds just because no other
  // charge is waiting.
  return With(kStamped, {{"deposit.Unapplied Amount", deposit},
                         {"charge.Insurance " + seq + " Amount Paid", amountPaid},
                         {"charge.Insurance " + seq + " Paid", "True"},
                         {"patient.Patient Reference Balance", balance},
                         {"patient.Last Payment Amount", lastPayment},
                         {"patient.Date of Last Payment", "2/20/2024"},
                         {"patient.User Code", "CLERK"},
                         {"claim.Claim Status " + seq, "6"},
                         {"claim.User Code", "CLERK"}});
}

// A takeback of 80.00 reported, with the deposit's change as given.
Call Takeback(const char* code, const char* applied = "-80", bool isPayment = true, bool adjDep = true,
              const char* desc = "1/15/2024 Take Back") {
  // The reported amount is negative, and applied can be smaller in size for a takeback applied in
  // part. With isPayment and adjDep both false it stands for an adjustment of a reversed claim.
  return {.reversal = true,
          .proc = code,
          .pAmount = "-80",
          .appAmount = applied,
          .adjDep = adjDep,
          .flag = isPayment,
          .desc = desc};
}
// The state a takeback starts from: the primary insurer has paid 80.00, stored as -80.
const fixtures::Columns kPaidByPrimary{{"Insurance 1 Paid", true},
                                       {"Insurance 1 Amount Paid", Amount("-80")}};
// Taking back 80.00 gives the money back to the deposit, 500 + 80 = 580, and the patient owes it
// again, 100 + 80 = 180. The last payment is not touched.
const Values kTakenBack{{"deposit.Unapplied Amount", "580"},
                        {"patient.Patient Reference Balance", "180"},
                        {"patient.User Code", "CLERK"}};

TEST_F(LedgerWritersTest, eachAmountWritesItsTransactionLinkAndBalancesExactly) {
  // Longer than the 30 characters that the description column is expected to keep.
  const std::string longDesc(45, 'D');
  // For a payment the flag marks a deductible: the transaction's amount is 0, and the 30.00 appear
  // in the link alone.
  const Call deductible{.proc = "DEDUCT", .pAmount = "30", .appAmount = "30", .adjDep = false, .flag = true};
  const Values deducted = Coded("DEDUCT", "P", "Deductible", {{"Amount", "0"}, {"Unapplied Amount", "0"}});
  const Values takeback = Coded("TAKEBK", "V", "Insurance take back", {{"Amount", "80"}});
  // Each case starts with a deposit of 500 and a balance of 100. When 50.00 of 80.00 is applied,
  // the deposit falls to 420 and the balance to 20, both by the reported 80, while the charge gets
  // -50 and the transaction keeps -30 unapplied. A payment of -20.25 turns the signs: deposit
  // 520.25, balance 120.25, and the charge's -100 becomes -79.75. In a takeback applied in part,
  // the link carries the reported 80 while the charge's adjustment is 50.
  const std::vector<WriteCase> cases = {
      {"a primary payment in full",
       Call{.pAmount = "100", .appAmount = "100"},
       {},
       {{"Amount", "-100"}},
       "-100",
       Paid("1", "400", "-100", "0", "-100")},
      {"80.00 paid by the secondary insurer after the primary",
       Call{.seq = 2},
       {{"Insurance 1 Paid", true},
        {"Insurance 1 Amount Paid", Amount("-20")},
        {"Insurance 2 Responsible", true}},
       {},
       "-80",
       Paid("2", "420", "-80", "20", "-80")},
      {"50.00 of 80.00 applied",
       Call{.appAmount = "50"},
       {},
       {{"Unapplied Amount", "-30"}},
       "-50",
       Paid("1", "420", "-50", "20", "-80")},
      {"a zero payment marks the charge paid",
       Call{.pAmount = "0", .appAmount = "0"},
       {},
       {{"Amount", "0"}},
       "0",
       Paid("1", "500", "0", "100", "0")},
      {"a negative payment reverses every sign",
       Call{.pAmount = "-20.25", .appAmount = "-20.25"},
       {{"Insurance 1 Paid", true}, {"Insurance 1 Amount Paid", Amount("-100")}},
       {{"Amount", "20.25"}},
       "20.25",
       Paid("1", "520.25", "-79.75", "120.25", "20.25")},
      {"an adjustment without the deposit leaves it and the last payment alone",
       Call{.proc = "WRITEOFF", .pAmount = "20", .appAmount = "20", .adjDep = false},
       {},
       Coded("WRITEOFF", "T", "Contractual adjustment", {{"Amount", "-20"}}),
       "-20",
       With(kStamped, {{"charge.Adjustment Amount", "-20"},
                       {"patient.Patient Reference Balance", "80"},
                       {"patient.User Code", "CLERK"}})},
      {"a deductible is recorded without money; the charge still waits",
       deductible,
       {},
       deducted,
       "-30",
       {{"patient.User Code", "CLERK"}}},
      {"a deductible on a charge the payer has paid completes the claim",
       deductible,
       {{"Insurance 1 Paid", true}},
       deducted,
       "-30",
       {{"patient.User Code", "CLERK"}, {"claim.Claim Status 1", "6"}, {"claim.User Code", "CLERK"}}},
      {"a description of 45 characters and a check number of 20 are cut to their columns",
       Call{.desc = longDesc, .chk = "12345678901234567890"},
       {},
       {{"Description", longDesc.substr(0, 30)}, {"Check Number", "123456789012345"}},
       "-80",
       Paid("1", "420", "-80", "20", "-80")},
      {"with no user logged in the charge, patient and claim keep their user",
       Call{},
       {},
       {{"User Code", ""}},
       "-80",
       With(Paid("1", "420", "-80", "20", "-80"), {{"charge.User Code", "OLDUSER"},
                                                   {"patient.User Code", "OLDUSER"},
                                                   {"claim.User Code", "OLDUSER"}}),
       ""},

      // Takebacks of a reversed claim.
      {"the takeback of a payment reopens the charge for the payer", Takeback("TAKEBK"), kPaidByPrimary,
       takeback, "80",
       With(With(kStamped, kTakenBack),
            {{"charge.Insurance 1 Paid", "False"}, {"charge.Adjustment Amount", "80"}})},
      {"a takeback applied in part links the amount reported", Takeback("TAKEBK", "-50"), kPaidByPrimary,
       With(takeback, {{"Unapplied Amount", "30"}}), "80",
       With(With(kStamped, kTakenBack),
            {{"charge.Insurance 1 Paid", "False"}, {"charge.Adjustment Amount", "50"}})},
      {"a takeback code of type 'P' moves no money but links the amount",
       Takeback("DEDUCT"),
       kPaidByPrimary,
       deducted,
       "80",
       {{"patient.User Code", "CLERK"}}},
      {"a takeback code not of type 'V' leaves the charge and the claim", Takeback("WRITEOFF"),
       kPaidByPrimary, Coded("WRITEOFF", "T", "Contractual adjustment", {{"Amount", "80"}}), "80",
       kTakenBack},
      {"an adjustment of a reversed claim changes only the adjustment amount",
       Takeback("TAKEBK", "-80", false, false, "Insurance Takeback Adjustment"), kPaidByPrimary, takeback,
       "80",
       With(kStamped, {{"charge.Adjustment Amount", "80"},
                       {"patient.Patient Reference Balance", "180"},
                       {"patient.User Code", "CLERK"}})},
  };
  // Each case adds one charge and one service line, so this number also names the line of the
  // current case.
  int line = 0;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    gUserCode = c.user;
    const int64_t charge = ChargeAndLine(c.charge);
    // Closed so that OnLine opens the EOB again with the line just added.
    frm835Autopost->CloseEob();
    OnLine(++line);
    // Each case starts from the same patient, claim and deposit.
    Execute(
        "Update MWPAT Set \"Patient Reference Balance\" = 100, \"Last Payment Amount\" = -10, "
        "\"Date of Last Payment\" = '2024-02-01', \"User Code\" = 'OLDUSER'");
    Execute(
        "Update MWCLA Set \"Claim Status 1\" = '1', \"Claim Status 2\" = '1', \"Claim Status 3\" = '1', "
        "\"User Code\" = 'OLDUSER'");
    // Together with the two updates above, this keeps the expected amounts independent of the
    // order of the cases.
    Execute("Update MWDEP Set \"Unapplied Amount\" = 500");
    // Only this case's charge waits for a payer.
    Execute(
        "Update MWTRN Set \"Insurance 1 Responsible\" = False, \"Insurance 2 Responsible\" = False "
        "Where \"Entry Number\" <> " +
        std::to_string(charge));
    // Taken after the resets, so that it holds just what the call itself can change.
    const Values before = State(charge);

    const int64_t entry = Write(charge, c.call);

    EXPECT_EQ(entry, LastEntry());
    EXPECT_EQ(frm835Autopost->LastRefusal, "");
    const std::string whoPaid = std::to_string(c.call.seq);
    // The payer and the shortened description follow from the call. The case's own columns are
    // laid over them, so a case can still replace either one.
    const Values written =
        With({{"Who Paid", whoPaid}, {"Description", c.call.desc.substr(0, 30)}}, c.transaction);
    EXPECT_EQ(Differences(Transaction(entry, charge, written),
                          Read("", "Select * From MWTRN Where \"Entry Number\" = " + std::to_string(entry))),
              "");
    EXPECT_EQ(Differences(Link(entry, charge, c.link, whoPaid), Links(entry)), "");
    // Columns the case does not list must keep their values, so a write to the wrong payer's
    // column or to the claim fails here.
    EXPECT_EQ(Differences(With(before, c.changes), State(charge)), "");
  }
}

// ---- Refusals ----

TEST_F(LedgerWritersTest, anAmountThatCannotBeWrittenWritesNothingAndSaysWhy) {
  const int64_t charge = ChargeAndLine();
  // A charge that exists in the practice but has no service line. The writer has to refuse it
  // because the current line names a different charge.
  const int64_t other = Charge();
  struct Case {
    const char* name;
    bool reversal;
    const char* proc;
    int seq;
    int64_t ent;
    bool deleteCharge;
    std::string reason;
  };
  // The case that deletes the charge has to stay last, since the cases before it use the same
  // charge. A missing charge, one the line does not name and a deleted one all give the same kind
  // of reason.
  const std::vector<Case> cases = {
      {"a procedure code the practice does not have", false, "NOSUCH", 1, charge, false,
       "Procedure code \"NOSUCH\" does not exist."},
      {"no payer sequence", false, "INSPAY", 0, charge, false, "The payer sequence 0 is not 1, 2 or 3."},
      {"a payer sequence beyond the third insurer", false, "INSPAY", 4, charge, false,
       "The payer sequence 4 is not 1, 2 or 3."},
      {"a takeback without payer sequence", true, "TAKEBK", 0, charge, false,
       "The payer sequence 0 is not 1, 2 or 3."},
      {"no charge", false, "INSPAY", 1, 0, false, "Charge 0 was not found."},
      {"a charge the service line does not name", false, "INSPAY", 1, other, false,
       "Charge " + std::to_string(other) + " was not found."},
      {"a takeback on a charge deleted after the review", true, "TAKEBK", 1, charge, true,
       "Charge " + std::to_string(charge) + " was not found."},
  };
  OnLine(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.deleteCharge) Execute("Delete From MWTRN Where \"Entry Number\" = " + std::to_string(charge));
    // Taken after the deletion, so that the test's own change does not count as a write.
    const std::string before = Ledger();
    // A leftover reason must be replaced by that of the current call.
    frm835Autopost->LastRefusal = "an earlier refusal";
    // A refusal is told by the result 0 and the text in LastRefusal; no exception is thrown.
    EXPECT_EQ(Write(c.ent, {.reversal = c.reversal, .proc = c.proc, .seq = c.seq, .flag = true}), 0);
    EXPECT_EQ(frm835Autopost->LastRefusal, c.reason);
    EXPECT_EQ(Ledger(), before);
  }
}

// ---- The claim's status for the payer ----

TEST_F(LedgerWritersTest, theClaimIsDoneForThePayerOnceNoChargeOfTypesAToDWaits) {
  const int64_t first = ChargeAndLine();
  // A second charge of a counted type, which still waits for the payer after the first one is
  // paid.
  const int64_t second = ChargeAndLine({{"Procedure Code", "99214"}});
  // A charge of type 'E' that the payer has not paid does not hold the claim back.
  ChargeAndLine({{"Transaction Type", "E"}});
  // Nor does a charge the payer is not responsible for, or one of another claim.
  ChargeAndLine({{"Insurance 1 Responsible", false}});
  PatientClaim(kChart, {acme});
  Charge();
  OnLine(1);
  ASSERT_GT(Write(first, {}), 0);
  EXPECT_EQ(State(first)["claim.Claim Status 1"], "1");  // the second charge waits
  OnLine(2);
  ASSERT_GT(Write(second, {}), 0);
  EXPECT_EQ(State(second)["claim.Claim Status 1"], "6");
  // The status is kept for each payer separately: finishing the claim for the first leaves the
  // second at 1.
  EXPECT_EQ(State(second)["claim.Claim Status 2"], "1");
}

TEST_F(LedgerWritersTest, aTakebackSetsTheClaimBackOnlyWhenNoChargeWaitsForThePayer) {
  struct Case {
    const char* name;
    const char* type;  // of the charge taken back
    bool responsible;
    const char* status;
  };
  // Status 6 stays when the charge taken back is again waiting for the payer. If its type or its
  // responsibility keeps it from being counted, nothing waits and the status becomes 2.
  const std::vector<Case> cases = {
      {"the charge taken back waits for the payer again", "A", true, "6"},
      {"a charge of type 'E' is not counted", "E", true, "2"},
      {"a charge the payer is not responsible for is not counted", "B", false, "2"},
  };
  int line = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t charge = ChargeAndLine({{"Transaction Type", c.type},
                                          {"Insurance 1 Responsible", c.responsible},
                                          {"Insurance 1 Paid", true}});
    // Marks the charges of earlier cases as paid too. The first case leaves its charge reopened,
    // and that charge would otherwise still be waiting and keep the status at 6 in the cases after
    // it.
    Execute("Update MWTRN Set \"Insurance 1 Paid\" = True");
    // Each case starts from a claim that is done for the payer, so a change to 2 must come from
    // the takeback.
    Execute("Update MWCLA Set \"Claim Status 1\" = '6'");
    frm835Autopost->CloseEob();
    OnLine(++line);
    ASSERT_GT(Write(charge,
                    {.reversal = true, .proc = "TAKEBK", .pAmount = "-80", .appAmount = "-80", .flag = true}),
              0);
    const Values after = State(charge);
    // The charge is reopened in all three cases; just the claim's status depends on what is
    // counted.
    EXPECT_EQ(after.at("charge.Insurance 1 Paid"), "False");
    EXPECT_EQ(after.at("claim.Claim Status 1"), c.status);
  }
}

// ---- Failures ----

// A write that fails: a trigger that refuses it, or the record held by another workstation.
struct FaultCase {
  const char* name;
  bool reversal;
  const char* trigger;    // SQLite's CREATE TRIGGER, or nullptr
  const char* lockTable;  // the table whose record another workstation edits, or nullptr
  const char* message;    // the first line of the error
  const char* text;       // in the error's text
};

TEST_F(LedgerWritersTest, aFailingWriteRaisesItsStepAndTheCallersRollbackLeavesTheLedgerAsItWas) {
  // RAISE(ABORT) makes the INSERT fail with the text "disk full", which the test looks for in the
  // error.
  const char* const kRefuseTransaction =
      "CREATE TRIGGER refused BEFORE INSERT ON MWTRN BEGIN SELECT RAISE(ABORT, 'disk full'); END";
  const char* const kRefuseLink =
      "CREATE TRIGGER refused BEFORE INSERT ON MWPAX BEGIN SELECT RAISE(ABORT, 'disk full'); END";
  // Refuses the later change of the unapplied amount but not the insert that comes before it. The
  // condition on the type limits it to payments and takebacks, so an edit of the charge, of type
  // 'E' here, is let through.
  const char* const kRefuseSecondEdit =
      "CREATE TRIGGER refused BEFORE UPDATE OF \"Unapplied Amount\" ON MWTRN WHEN OLD.\"Transaction Type\" "
      "IN "
      "('I', 'V') BEGIN SELECT RAISE(ABORT, 'disk full'); END";
  // The first lines show the steps: the transaction and the patient share one message, as do the
  // charge and the claim, while the deposit, the link and the unapplied amount have their own.
  // Takebacks add "Reversal." to theirs. A record held elsewhere shows as NativeError = 5035.
  const std::vector<FaultCase> cases = {
      {"the transaction row", false, kRefuseTransaction, nullptr,
       "An error occured applying payment information", "disk full"},
      {"the patient's balance", false, nullptr, "MWPAT", "An error occured applying payment information",
       "NativeError = 5035"},
      {"the deposit", false, nullptr, "MWDEP", "An error occured adjusting Deposit UnApplied information",
       "NativeError = 5035"},
      {"the payment link", false, kRefuseLink, nullptr,
       "An error occured applying payment reference information", "disk full"},
      {"the transaction's unapplied amount", false, kRefuseSecondEdit, nullptr,
       "An error occured adjusting payment unapplied information", "disk full"},
      {"the charge", false, nullptr, "MWTRN", "An error occured applying charge and claim status information",
       "NativeError = 5035"},
      {"the claim status", false, nullptr, "MWCLA",
       "An error occured applying charge and claim status information", "NativeError = 5035"},
      {"a takeback's transaction row", true, kRefuseTransaction, nullptr,
       "An error occured applying payment information. Reversal.", "disk full"},
      {"a takeback's deposit", true, nullptr, "MWDEP",
       "An error occured adjusting Deposit UnApplied information. Reversal.", "NativeError = 5035"},
      {"a takeback's payment link", true, kRefuseLink, nullptr,
       "An error occured applying payment reference information. Reversal.", "disk full"},
      {"a takeback's unapplied amount", true, kRefuseSecondEdit, nullptr,
       "An error occured adjusting payment unapplied information. Reversal.", "disk full"},
      {"a takeback's charge", true, nullptr, "MWTRN",
       "An error occured applying charge and claim status information. Reversal.", "NativeError = 5035"},
  };
  // A takeback whose charge waits for no other: it sets the claim's status.
  const int64_t charge = ChargeAndLine({{"Transaction Type", "E"}});
  OnLine(1);
  // The transaction has to be opened on the connection the writers use, or their rows would not be
  // rolled back with it.
  db::Connection& conn = frm835Autopost->conn835APMedisoft;
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Call call =
        c.reversal
            ? Call{.reversal = true, .proc = "TAKEBK", .pAmount = "-80", .appAmount = "-80", .flag = true}
            : Call{};
    const std::string before = Ledger();
    {
      // The record is released when this block ends, before the same call is repeated without the
      // fault.
      std::unique_ptr<HeldRecord> held;
      if (c.trigger) ExecSqlite(practice.DictionaryPath(), c.trigger);
      if (c.lockTable) {
        const std::string table = c.lockTable;
        // The key column differs by table: the chart number for the patient, the entry number for
        // the deposit and the charge, and the claim number for the claim.
        held = table == "MWPAT"   ? std::make_unique<HeldRecord>(practice.DictionaryPath(), table,
                                                               "Chart Number", db::Value(kChart))
               : table == "MWDEP" ? std::make_unique<HeldRecord>(practice.DictionaryPath(), table,
                                                                 "Entry Number", db::Value(deposit))
               : table == "MWTRN" ? std::make_unique<HeldRecord>(practice.DictionaryPath(), table,
                                                                 "Entry Number", db::Value(charge))
                                  : std::make_unique<HeldRecord>(practice.DictionaryPath(), table,
                                                                 "Claim Number", db::Value(claim));
      }
      std::string error;
      {
        // No commit follows, so leaving the block rolls back whatever the writer did before it
        // failed. The error is caught inside the block and its text kept for the checks after the
        // rollback.
        db::Connection::Transaction transaction(conn);
        try {
          Write(charge, call);
        } catch (const db::DbError& e) {
          error = e.what();
        }
      }  // rolled back
      // Just the first line has to match exactly; the cause is searched in the whole text. If
      // nothing was thrown, error is empty and this check fails.
      EXPECT_EQ(error.substr(0, error.find('\n')), c.message);
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
      EXPECT_EQ(Ledger(), before);
      // All the triggers share one name, so this one has to go before the next case creates its
      // own, and before the call is repeated.
      if (c.trigger) ExecSqlite(practice.DictionaryPath(), "DROP TRIGGER refused");
    }
    // Nothing of the failed call is left pending: once the fault is gone the same call writes
    // its one transaction and link.
    {
      const std::string count = "Select (Select Count(*) From MWTRN) t, (Select Count(*) From MWPAX) x";
      // Counted before the transaction opens; the repeated call must add exactly one to each of
      // the two counts.
      const Values rows = Read("", count);
      db::Connection::Transaction transaction(conn);
      EXPECT_GT(Write(charge, call), 0);
      // Read on the writers' connection, because the new rows are not committed and belong to its
      // open transaction.
      EXPECT_EQ(Read("", count, &conn), (Values{{"t", std::to_string(std::stoi(rows.at("t")) + 1)},
                                                {"x", std::to_string(std::stoi(rows.at("x")) + 1)}}));
    }
    // The repeated call is rolled back as well, so the next case starts from the same ledger.
    EXPECT_EQ(Ledger(), before);
  }
}

TEST_F(LedgerWritersTest, nothingIsWrittenAfterTheStepThatFailed) {
  const int64_t charge = ChargeAndLine();
  OnLine(1);
  ExecSqlite(practice.DictionaryPath(),
             "CREATE TRIGGER refused BEFORE INSERT ON MWPAX BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const Values before = State(charge);
  // There is no transaction around this call, so the steps done before the failure stay in the
  // tables, and the checks below can show how far the writer got.
  EXPECT_THROW(Write(charge, {}), db::DbError);
  // The transaction, the patient and the deposit were written before the link; the transaction
  // keeps its first unapplied amount, and the charge and the claim are as they were.
  const int64_t entry = LastEntry();
  // A new row exists beside the charge, so the transaction was written before the link was
  // refused.
  EXPECT_NE(entry, charge);
  EXPECT_EQ(
      Read("", "Select \"Unapplied Amount\" From MWTRN Where \"Entry Number\" = " + std::to_string(entry))
          .at("Unapplied Amount"),
      "-80");
  EXPECT_TRUE(Links(entry).empty());
  // The deposit went from 500 to 420 and the balance from 100 to 20, so both steps come before the
  // link. No column of the charge or the claim is listed, so any change to them would be reported.
  EXPECT_EQ(Differences(With(before, {{"deposit.Unapplied Amount", "420"},
                                      {"patient.Patient Reference Balance", "20"},
                                      {"patient.Last Payment Amount", "-80"},
                                      {"patient.Date of Last Payment", "2/20/2024"},
                                      {"patient.User Code", "CLERK"}}),
                        State(charge)),
            "");
}

}  // namespace
}  // namespace eobtest

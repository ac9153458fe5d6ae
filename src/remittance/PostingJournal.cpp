#include "remittance/PostingJournal.h"

#include <QUuid>

#include "platform/db/Errors.h"
#include "platform/db/SharedWrites.h"
#include "platform/db/Table.h"
#include "remittance/PostingStatus.h"
#include "remittance/WorkingValues.h"

namespace posting {

namespace {

using working::Exec;

constexpr const char* kDepositKind = "D";

// The charge columns posting adds amounts to; the undo gives them back.
constexpr const char* kChargeAmounts[] = {"Insurance 1 Amount Paid", "Insurance 2 Amount Paid",
                                          "Insurance 3 Amount Paid", "Adjustment Amount"};

// The marks of posted amounts in the working tables: the journal's kind, the working table and
// column, how a journal row finds its working row, and what else the undo resets with the mark.
struct MarkKind {
  const char* kind;
  const char* table;
  const char* column;
  const char* match;
  const char* reset;
};
const MarkKind kMarks[] = {
    {Journal::kLinePayment, "ERA2110", "Payment_EntryNumber",
     "j.ID2100 = ERA2110.ID2100 And j.ID2110 = ERA2110.ID2110",
     ", Status = :st, AmountToApply = PaymentAmount, Apply = False"},
    {Journal::kLineAdjustment, "CAS2110", "Adjustment_EntryNumber",
     "j.RowNo = CAS2110.rowid And j.ID2100 = CAS2110.ID2100 And j.ID2110 = CAS2110.ID2110 And "
     "j.GroupCode = CAS2110.GroupCode And j.ReasonCode = CAS2110.ReasonCode",
     ", Status = :st, PostingReason = '', Apply = False"},
    {Journal::kClaimAdjustmentReduction, "CAS2100Part", "Reduction_EntryNumber",
     "j.RowNo = CAS2100Part.CasRow And j.ID2100 = CAS2100Part.ID2100 And j.ID2110 = CAS2100Part.ID2110 And "
     "j.GroupCode = CAS2100Part.GroupCode And j.ReasonCode = CAS2100Part.ReasonCode",
     ""},
    {Journal::kClaimAdjustmentPart, "CAS2100Part", "Adjustment_EntryNumber",
     "j.RowNo = CAS2100Part.CasRow And j.ID2100 = CAS2100Part.ID2100 And j.ID2110 = CAS2100Part.ID2110 And "
     "j.GroupCode = CAS2100Part.GroupCode And j.ReasonCode = CAS2100Part.ReasonCode",
     ""},
};

void Statement(db::Query& q, std::initializer_list<std::string> lines) {
  q.SQL.Assign(std::vector<std::string>(lines));
}

// Whether the journal has the index (a table opens in an index order it has; it reads no row).
bool JournalHasIndex(db::Connection& practice, const char* index) {
  db::Table journal(&practice, "ERAPOSTINGS");
  journal.RecordLocks = false;
  journal.IndexName = index;
  try {
    journal.Open();
    return true;
  } catch (const db::DbError&) {
    return false;
  }
}

}  // namespace

void Journal::Prepare(db::Connection& practice) {
  // The indexes of a line's rows and of a transaction's row in an EOB came later: a journal
  // without them gets them, so that bringing the marks into agreement looks each row up instead
  // of reading the EOB's whole journal for it (the time of an undo grew with the square of its
  // claims).
  if (practice.TableExists("ERAPOSTINGS") && JournalHasIndex(practice, "ERAPOSTINGS_MARK")) return;
  db::Query q(&practice);
  q.SQL.Assign({"Create Table If Not Exists ERAPOSTINGS (EobKey Char( 40 ), Kind Char( 1 ), ID2100 Integer,",
                "ID2110 Integer, RowNo Integer, GroupCode Char( 2 ), ReasonCode Char( 5 ), EntryNumber Integer,",
                "TableName Char( 8 ), KeyValue Char( 20 ), ColumnName Char( 40 ));",
                "Create Index If Not Exists ERAPOSTINGS_EOB On ERAPOSTINGS (EobKey, Kind, TableName, KeyValue,",
                "ColumnName);",
                "Create Index If Not Exists ERAPOSTINGS_ENTRY On ERAPOSTINGS (EntryNumber);",
                "Create Index If Not Exists ERAPOSTINGS_LINE On ERAPOSTINGS (EobKey, Kind, ID2100, ID2110);",
                "Create Index If Not Exists ERAPOSTINGS_MARK On ERAPOSTINGS (EntryNumber, EobKey, Kind);"});
  // Two workstations posting their first EOBs at once: one makes the table, the other waits.
  db::UnderWriteLock(practice, [&] { q.ExecSQL(); });
}

std::string Journal::EobKey(db::Connection& working) {
  db::Query read(&working);
  read.SQL.Assign({"Select EobKey From POSTINGKEY"});
  if (working.TableExists("POSTINGKEY")) {
    read.Open();
    if (!read.IsEmpty()) return working::Text(read, "EobKey");
    read.Close();
  }
  db::Connection::Transaction t(working);
  db::Query make(&working);
  make.SQL.Assign({"Create Table If Not Exists POSTINGKEY (EobKey Char( 40 ))"});
  make.ExecSQL();
  // Another workstation may have made it meanwhile: its key is the one.
  read.Open();
  if (!read.IsEmpty()) return working::Text(read, "EobKey");
  read.Close();
  const std::string key = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  make.SQL.Assign({"Insert Into POSTINGKEY (EobKey) Values (:k)"});
  Exec(make, {{"k", db::Value(key)}});
  t.Commit();
  return key;
}

Journal::Journal(db::Connection& practice, std::string eobKey) : c_(practice), key_(std::move(eobKey)) {
  Statement(insert_, {"Insert Into ERAPOSTINGS (EobKey, Kind, ID2100, ID2110, RowNo, GroupCode, ReasonCode,",
                      "EntryNumber) Values (:k, :kind, :c, :l, :r, :g, :rsn, :ent)"});
  Statement(forget_, {"Delete From ERAPOSTINGS Where EobKey = :k And Kind In ('P', 'A', 'R', 'C') And",
                      "EntryNumber = :ent"});
  Statement(deleteDeposit_, {"Delete From ERAPOSTINGS Where EobKey = :k And Kind = 'D'"});
  Statement(emptyCharge_,
            {"Insert Into ERAPOSTINGS (EobKey, Kind, TableName, KeyValue, ColumnName)",
             "Select :k, 'E', 'MWTRN', :key, :col Where Not Exists (Select 1 From ERAPOSTINGS",
             "Where EobKey = :k And Kind = 'E' And TableName = 'MWTRN' And KeyValue = :key And ColumnName = :col)"});
  Statement(emptyPatient_,
            {"Insert Into ERAPOSTINGS (EobKey, Kind, TableName, KeyValue, ColumnName)",
             "Select :k, 'E', 'MWPAT', :key, 'Patient Reference Balance' From MWPAT",
             "Where \"Chart Number\" = :key And \"Patient Reference Balance\" Is Null And Not Exists (Select 1",
             "From ERAPOSTINGS Where EobKey = :k And Kind = 'E' And TableName = 'MWPAT' And KeyValue = :key)"});
}

void Journal::Insert(const char* kind, int64_t claim, int64_t line, int64_t rowNo, const std::string& group,
                     const std::string& reason, int64_t entry) {
  Exec(insert_, {{"k", db::Value(key_)},
                 {"kind", db::Value(kind)},
                 {"c", db::Value(claim)},
                 {"l", db::Value(line)},
                 {"r", db::Value(rowNo)},
                 {"g", db::Value(group)},
                 {"rsn", db::Value(reason)},
                 {"ent", db::Value(entry)}});
}

void Journal::Deposit(int64_t deposit) {
  Exec(deleteDeposit_, {{"k", db::Value(key_)}});
  Insert(kDepositKind, 0, 0, 0, "", "", deposit);
}

void Journal::Posted(const char* kind, int64_t claim, int64_t line, int64_t rowNo, const std::string& group,
                     const std::string& reason, int64_t entry) {
  Insert(kind, claim, line, rowNo, group, reason, entry);
}

void Journal::Forget(int64_t entry) { Exec(forget_, {{"k", db::Value(key_)}, {"ent", db::Value(entry)}}); }

void Journal::NoteEmptyChargeAmount(int64_t charge, const std::string& column) {
  Exec(emptyCharge_, {{"k", db::Value(key_)}, {"key", db::Value(std::to_string(charge))}, {"col", db::Value(column)}});
}

void Journal::NoteEmptyPatientBalance(const std::string& chart) {
  Exec(emptyPatient_, {{"k", db::Value(key_)}, {"key", db::Value(chart)}});
}

void Journal::RestoreEmptyAmounts() {
  db::Query q(&c_);
  // The column names come from the fixed list above, never from the journal's rows.
  for (const char* column : kChargeAmounts) {
    const std::string name = std::string("\"") + column + "\"";
    Statement(q, {"Update MWTRN Set " + name + " = Null Where " + name + " = 0 And \"Entry Number\" In (",
                  "Select Cast(KeyValue As Integer) From ERAPOSTINGS Where EobKey = :k And Kind = 'E' And",
                  "TableName = 'MWTRN' And ColumnName = :col)"});
    Exec(q, {{"k", db::Value(key_)}, {"col", db::Value(column)}});
  }
  Statement(q, {"Update MWPAT Set \"Patient Reference Balance\" = Null Where \"Patient Reference Balance\" = 0",
                "And \"Chart Number\" In (Select KeyValue From ERAPOSTINGS Where EobKey = :k And Kind = 'E' And",
                "TableName = 'MWPAT')"});
  Exec(q, {{"k", db::Value(key_)}});
}

void Journal::Agree() {
  db::Query q(&c_);
  const db::Value key(key_);
  // The deposit the journal names (0 once the reference was cleared).
  Statement(q, {"Update ERA1000 Set DepositID = (Select EntryNumber From ERAPOSTINGS Where EobKey = :k And",
                "Kind = 'D') Where Exists (Select 1 From ERAPOSTINGS Where EobKey = :k And Kind = 'D' And",
                "EntryNumber <> IfNull(ERA1000.DepositID, 0))"});
  Exec(q, {{"k", key}});

  // Each kind of mark: marked as the journal says; a mark neither the journal nor the ledger holds
  // is cleared as the undo clears it.
  for (const MarkKind& m : kMarks) {
    if (!c_.TableExists(m.table)) continue;  // a working folder of an earlier version
    const std::string table = m.table, column = table + "." + m.column;
    const std::string journalRow = std::string("From ERAPOSTINGS j Where j.EobKey = :k And j.Kind = '") + m.kind +
                                   "' And " + m.match;
    Statement(q, {"Update " + table + " Set " + m.column + " = (Select j.EntryNumber " + journalRow + ")",
                  "Where Exists (Select 1 " + journalRow + " And j.EntryNumber <> IfNull(" + column + ", 0))"});
    Exec(q, {{"k", key}});
    Statement(q, {"Update " + table + " Set " + m.column + " = 0" + m.reset + " Where " + column + " > 0",
                  std::string("And Not Exists (Select 1 From ERAPOSTINGS j Where j.EobKey = :k And j.Kind = '") +
                      m.kind + "' And j.EntryNumber = " + column + ")",
                  "And Not Exists (Select 1 From MWTRN t Where t.\"Entry Number\" = " + column + ")"});
    if (std::string(m.reset).find(":st") != std::string::npos) {
      Exec(q, {{"k", key}, {"st", db::Value(kCanNotBePosted)}});
    } else {
      Exec(q, {{"k", key}});
    }
  }
}

}  // namespace posting

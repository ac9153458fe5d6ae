#pragma once
// The posting journal: rows of the practice database that say what posting wrote for each EOB:
// the deposit it posted into, and the transaction it wrote for each service line's payment, each
// line adjustment and each part of a claim-level adjustment. A row is written in the same transaction of the practice database as the
// ledger rows it names, and the undo removes it in the same transaction as those rows.
//
// The EOB's working tables keep the same marks (DepositID and the *_EntryNumber columns), but in
// another file: SQLite commits a transaction over the practice
// database and an attached working folder one file after the other, so a process that ends
// between the two commits leaves the marks out of step with the ledger. What the practice
// database holds is what happened; every review, posting and undo first brings the working marks
// into agreement with it (Agree), so that no amount is posted twice or left behind.
//
// The journal also notes the charge and patient amounts that were empty (null) before posting
// first changed them, so that the undo gives back an empty field, not 0.00.
#include <cstdint>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace posting {

class Journal {
 public:
  // The journal of the EOB whose key is eobKey (EobKey), on the practice connection.
  Journal(db::Connection& practice, std::string eobKey);

  // The journal's table, made when the practice has none yet. Outside a transaction.
  static void Prepare(db::Connection& practice);
  // The key of the EOB in the working folder the connection points at: made once for the folder
  // (a table of its own there) and kept with its working tables, so that EOBs of different
  // receivers, or a catalogue made anew, never share journal rows.
  static std::string EobKey(db::Connection& working);

  // What posting wrote, each inside the transaction that wrote the ledger rows. The deposit
  // replaces an earlier one (0: the EOB's deposit reference was cleared).
  void Deposit(int64_t deposit);
  // The kinds of amounts posting marks in the working rows: a service line's payment (ERA2110), a
  // line adjustment (CAS2110, its row), and a claim-level adjustment's part on a line (CAS2100Part,
  // by its CAS2100 row): the part taken off the line's payment, and the part posted through its
  // mapping. The working row is found by claim, line and row, checked by group and reason.
  static constexpr const char* kLinePayment = "P";
  static constexpr const char* kLineAdjustment = "A";
  static constexpr const char* kClaimAdjustmentReduction = "R";
  static constexpr const char* kClaimAdjustmentPart = "C";
  void Posted(const char* kind, int64_t claim, int64_t line, int64_t rowNo, const std::string& group,
              const std::string& reason, int64_t entry);
  // The key of the EOB whose journal this is.
  const std::string& Key() const { return key_; }

  // The undo took the transaction out of the ledger.
  void Forget(int64_t entry);

  // Notes, before posting changes them, the charge's amount columns and the patient's reference
  // balance that are empty; a field noted once stays noted for the EOB.
  void NoteEmptyChargeAmount(int64_t charge, const std::string& column);
  void NoteEmptyPatientBalance(const std::string& chart);
  // The undo: every noted field that reads 0 again is emptied again.
  void RestoreEmptyAmounts();

  // Brings the working marks of the EOB (its working folder attached to the practice connection
  // as working::kWorkingSchema) into agreement with the journal and the ledger:
  // - a deposit, payment or adjustment the journal holds is marked in the working row;
  // - a mark the journal does not hold whose transaction is not in the ledger (the undo took it
  //   out, or its posting never committed) is cleared as the undo clears it.
  // A mark the journal does not hold whose transaction is in the ledger (posted before the journal
  // was kept) is left as it is: it is never posted again.
  void Agree();

 private:
  void Insert(const char* kind, int64_t claim, int64_t line, int64_t rowNo, const std::string& group,
              const std::string& reason, int64_t entry);

  db::Connection& c_;
  const std::string key_;
  db::Query insert_{&c_}, forget_{&c_}, deleteDeposit_{&c_}, emptyCharge_{&c_}, emptyPatient_{&c_};
};

}  // namespace posting

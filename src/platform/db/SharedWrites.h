#pragma once
// Writing the tables of a shared folder: a write transaction that waits for other
// workstations, and the creation and upgrade steps built on it.
//
// The receiver data folder, the ERA folder and the practice tables folder are used by every
// workstation of the practice at once. A writer that finds the folder's database held by
// another process waits (the connection's busy timeout, again and again, processing window
// messages in between) until that process is done, rather than skipping its work or failing
// at the first conflict; only a lock held for longer than kLongestWaitSeconds reaches the
// caller, as the layer's lock conflict ("NativeError = 5035").
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace db {

inline constexpr int kLongestWaitSeconds = 120;

class WaitingTransaction {
 public:
  // Begins the transaction (taking the folder's write lock), waiting while another
  // connection holds it. Throws DbError for anything but a lock conflict at once.
  explicit WaitingTransaction(Connection& connection);
  // Rolls back unless Commit was called.
  ~WaitingTransaction();
  WaitingTransaction(const WaitingTransaction&) = delete;
  WaitingTransaction& operator=(const WaitingTransaction&) = delete;

  void Commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

// Runs step holding the folder's write lock: within the connection's transaction when one is
// open, else in a WaitingTransaction committed after it.
template <class Step>
void UnderWriteLock(Connection& conn, Step step) {
  if (conn.InTransaction()) {
    step();
    return;
  }
  WaitingTransaction tx(conn);
  step();
  tx.Commit();
}

// The statement that creates the index tag of a table over its expression (column names
// joined by ';'), as a creation script holds it.
std::string IndexStatement(const std::string& table, const std::string& tag, const std::string& expression);

// Runs a script given as lines (one or more statements separated by ';').
void ExecuteScript(Connection& conn, const std::vector<std::string>& lines);

// Whether the table has the column (names compared without regard to case).
bool HasColumn(Connection& conn, const std::string& table, const std::string& column);

// Runs the creation script when the connection's folder lacks the table, checked again once
// this connection holds the folder's write lock: of two workstations creating it at the same
// moment, one does. Inside a transaction of the connection the step is part of it.
void CreateTableWhenMissing(Connection& conn, const std::string& table,
                            const std::vector<std::string>& script);

// Runs the script when the table exists and lacks the column, checked again under the lock.
void AddColumnWhenMissing(Connection& conn, const std::string& table, const std::string& column,
                          const std::vector<std::string>& script);

}  // namespace db

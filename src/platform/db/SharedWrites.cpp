/*
 * Takes a folder's write lock by retrying until the transaction begins or the time runs out, and
 * runs creation and upgrade scripts under it. The two WhenMissing functions look first without the
 * lock, so a folder that is up to date costs no write transaction, then look again under it. When
 * a script throws inside a WaitingTransaction, the destructor rolls its work back.
 */
#include "platform/db/SharedWrites.h"

#include <chrono>
#include <thread>

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/os/Pump.h"
#include "platform/os/Strings.h"

namespace db {

WaitingTransaction::WaitingTransaction(Connection& connection) : connection_(connection) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLongestWaitSeconds);
  for (;;) {
    try {
      connection_.BeginTransaction();
      return;
    } catch (const DbError& e) {
      // The clock is read only after a failed attempt, so one attempt is always made, and the
      // rethrow hands the caller the original DbError.
      if (!e.IsLockConflict() || std::chrono::steady_clock::now() >= deadline) throw;
    }
    // The busy timeout has already waited; the windows stay responsive, and a short pause
    // keeps a zero timeout from spinning.
    os::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

WaitingTransaction::~WaitingTransaction() {
  if (done_) return;
  try {
    connection_.Rollback();
  } catch (const DbError&) {
    // Nothing more can be done while unwinding; SQLite rolls back when the handle closes.
  }
}

void WaitingTransaction::Commit() {
  connection_.Commit();
  // Set only once Commit has returned; if it throws, the destructor still rolls back.
  done_ = true;
}

void ExecuteScript(Connection& conn, const std::vector<std::string>& lines) {
  SqlLines sql;
  sql.Assign(lines);
  conn.Execute(sql.Text());
}

bool HasColumn(Connection& conn, const std::string& table, const std::string& column) {
  for (const std::string& c : conn.TableColumns(table)) {
    if (os::EqualsNoCase(c, column)) return true;
  }
  return false;
}

void CreateTableWhenMissing(Connection& conn, const std::string& table,
                            const std::vector<std::string>& script) {
  if (conn.TableExists(table)) return;
  UnderWriteLock(conn, [&] {
    if (!conn.TableExists(table)) ExecuteScript(conn, script);
  });
}

void AddColumnWhenMissing(Connection& conn, const std::string& table, const std::string& column,
                          const std::vector<std::string>& script) {
  // A missing table means nothing to do, not an error.
  if (!conn.TableExists(table) || HasColumn(conn, table, column)) return;
  UnderWriteLock(conn, [&] {
    if (!HasColumn(conn, table, column)) ExecuteScript(conn, script);
  });
}

std::string IndexStatement(const std::string& table, const std::string& tag, const std::string& expression) {
  return "EXECUTE PROCEDURE sp_CreateIndex90( '" + table + "', '" + table + ".adi', '" + tag + "', '" + expression +
         "', '', 2, 512, NULL );";
}

}  // namespace db

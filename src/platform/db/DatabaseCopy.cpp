#include "platform/db/DatabaseCopy.h"

#include "platform/db/sqlite/Sqlite.h"

namespace db {

void CopyDatabaseTo(Connection& source, const std::string& file) {
  sqlite3* handle = source.Handle();
  sqlite3_busy_timeout(handle, source.BusyTimeoutMs);
  // VACUUM INTO reads the database in one read transaction and writes a compact copy; the file
  // name is bound, so no path is ever part of the statement's text.
  const std::string sql = "VACUUM main INTO ?";
  detail::StmtPtr st = detail::Prepare(handle, sql);
  detail::Bind(st.get(), 1, Value(file));
  while (detail::Step(handle, st.get(), sql)) {
  }
}

}  // namespace db

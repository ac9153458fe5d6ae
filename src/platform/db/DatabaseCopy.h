#pragma once
// A copy of a database file for safekeeping.
#include <string>

#include "platform/db/Connection.h"

namespace db {

// Writes a copy of the connection's own database file (a folder's tables.sqlite, a dictionary
// file) to file, which must not exist yet: one consistent state of the database, taken while
// other connections and workstations may go on writing, complete in itself (no journal file
// belongs to it). Connects first when needed. DbError.
void CopyDatabaseTo(Connection& source, const std::string& file);

}  // namespace db

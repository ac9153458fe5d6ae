#pragma once
// A practice's tables moved from the database files below its data root to the database server:
// every practice database and every folder's tables, one server transaction each, checked table
// by table before the workstation is set to use the server.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Currency.h"

namespace db::remote {

// One table as it was copied: its rows, and the sum of each money column, the same in the file
// and on the server.
struct MovedTable {
  std::string name;
  int64_t rows = 0;
  std::vector<std::pair<std::string, Currency>> sums;
};
// One database file (a practice database, or a folder's tables) and the schema it now is.
struct MovedDatabase {
  std::string path, schema;
  std::vector<MovedTable> tables;
};

// The database files below the data root, in path order: every file that is a SQLite database
// (a folder's tables file stands for its folder).
std::vector<std::string> DatabasesBelow(const std::string& dataRoot);

// Copies every table of every database below the data root to the server: the tables, their
// indexes and rows (each row keeps its record number), one transaction per database, and checks
// each table's row count and money sums. The files are only read. DbError, with every schema
// this run made removed again, when the server cannot be reached, already holds tables for one
// of the databases, or a table cannot be copied or does not check. progress: told of each
// database as it is done.
std::vector<MovedDatabase> MoveToServer(const std::string& dataRoot, const std::string& connectionString,
                                        const std::function<void(const MovedDatabase&)>& progress = {});

}  // namespace db::remote

#pragma once
// A practice's tables moved from the database files below its data root to the database server:
// every practice database and every folder's tables, one server transaction each, checked table
// by table before the workstation is set to use the server; the server's copy marked complete
// last, and then the files marked moved, so that no workstation writes where the others no
// longer read.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Currency.h"

struct sqlite3;

namespace db::remote {

class Session;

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

// What a move did.
struct Move {
  // The databases moved, each with its tables as copied. When an earlier run had moved them
  // already (movedBefore), the databases of its move, without tables: nothing was copied.
  std::vector<MovedDatabase> databases;
  bool movedBefore = false;
  // An earlier run stopped before it finished (killed, or the server lost): what it had copied
  // was removed from the server before this run copied the tables again.
  bool clearedHalfMove = false;
};

// Copies every table of every database below the data root to the server: the tables, their
// indexes and rows (each row keeps its record number), one transaction per database, and checks
// each table's row count and money sums exactly. The files are only read. The server keeps the
// move's mark: begun before anything is copied, complete as the move's last step, so that a
// workstation never opens the tables of a move that stopped half way (RefuseUnfinishedMove). A
// move that finds an earlier one of its own unfinished removes what that one copied and moves
// again; one that finds an earlier one of the same data root complete copies nothing (movedBefore).
// DbError, with everything this run made removed again, when the server cannot be reached, another
// move to it is running, it holds tables of one of the databases that no move of this data root
// made, a file was moved to a server before, or a table cannot be copied or does not check.
// progress: told of each database as it is done.
Move MoveToServer(const std::string& dataRoot, const std::string& connectionString,
                  const std::function<void(const MovedDatabase&)>& progress = {});

// Marks the files of the databases moved as moved: each keeps a mark naming the server (its
// connection string without a password) and the day, and the files are not opened again
// (RefuseMovedFile). To be done once the server's copy is complete (MoveToServer returned); a
// file marked already keeps its mark. DbError when a file cannot be written.
void MarkFilesMoved(const std::vector<MovedDatabase>& databases, const std::string& connectionString);

// The table that marks a moved database file: one row, its server, schema and day.
inline constexpr const char* kMovedFileMark = "qv_moved_to_server";

// A DbError naming the server and the day when the database file open in the handle under
// schema ("main", or an attached file's alias) was moved to the database server; nothing when not.
void RefuseMovedFile(sqlite3* handle, const std::string& schema, const std::string& file);

// A DbError when a move of a practice's tables to the server of the session began and did not
// finish (other than the move this process runs): its tables there are not whole.
void RefuseUnfinishedMove(Session& session, const std::string& connectionString);

}  // namespace db::remote

// db_lock_peer: another workstation of the practice, for the record lock tests.
//
//   db_lock_peer DATABASE edit TABLE FIELD KEY
//     Edits the record of TABLE whose FIELD is KEY (a whole number, or else a text), prints
//     "EDITING" and holds
//     the record's lock until its input ends; then cancels the edit and prints "RELEASED".
//     Prints "ERROR <text>" when the record cannot be edited.
//   db_lock_peer DATABASE hold TABLE FIELD KEY
//     Holds the record of TABLE whose FIELD is KEY without editing it, prints "HOLDING" and keeps
//     it until its input ends; then ends without releasing it itself (the program's end does).
//     Prints "ERROR <text>" when the record cannot be held.
//   db_lock_peer DATABASE sql STATEMENT
//     Runs the statement and prints "OK", or "ERROR <text>".
//   db_lock_peer DATABASE write
//     Begins a write transaction (the database's write lock), prints "WRITING" and holds it until
//     its input ends; then rolls it back and prints "RELEASED". Prints "ERROR <text>" when the
//     lock cannot be taken.
//
// With QUORVANE_TEST_DB_SERVER set (a connection string), the practice's tables are on that
// database server, the whole file system being the data root, as the test that started it has.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

#include "fixtures/EngineOfTheTest.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace {

void WaitForEndOfInput() {
  char buf[256];
  while (::read(0, buf, sizeof buf) > 0) {
  }
}

// KEY as the record's value: a whole number (digits, a leading '-' allowed), or else a text.
db::Value KeyOf(const std::string& key) {
  const size_t from = !key.empty() && key[0] == '-' ? 1 : 0;
  const bool whole = key.size() > from && std::all_of(key.begin() + static_cast<std::ptrdiff_t>(from), key.end(),
                                                      [](unsigned char ch) { return std::isdigit(ch) != 0; });
  return whole ? db::Value(static_cast<int64_t>(std::atoll(key.c_str()))) : db::Value(key);
}

// Positions t on the record whose FIELD is KEY; prints the error when none.
bool Find(db::Table& t, const std::string& field, const std::string& key) {
  t.Open();
  if (t.Locate({field}, {KeyOf(key)})) return true;
  std::cout << "ERROR no record with " << field << " " << key << std::endl;
  return false;
}

// Edits (edit) or holds (hold) the record, and keeps it until the end of input.
int OnRecord(db::Connection& c, const std::string& command, const std::string& table, const std::string& field,
             const std::string& key) {
  db::Table t(&c, table);
  if (!Find(t, field, key)) return 1;
  const bool edit = command == "edit";
  edit ? t.Edit() : t.LockRecord();
  std::cout << (edit ? "EDITING" : "HOLDING") << std::endl;
  WaitForEndOfInput();
  if (!edit) return 0;
  t.Cancel();
  std::cout << "RELEASED" << std::endl;
  return 0;
}

int Write(db::Connection& c) {
  c.BeginTransaction();
  std::cout << "WRITING" << std::endl;
  WaitForEndOfInput();
  c.Rollback();
  std::cout << "RELEASED" << std::endl;
  return 0;
}

int Run(db::Connection& c, const std::string& sql) {
  db::Query q(&c);
  q.SQL.SetText(sql);
  q.ExecSQL();
  std::cout << "OK" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 2 ? argv[2] : "";
  const bool onRecord = command == "edit" || command == "hold";
  if (!((onRecord && argc == 6) || (command == "sql" && argc == 4) || (command == "write" && argc == 3))) {
    std::cerr << "usage: db_lock_peer DATABASE edit|hold TABLE FIELD KEY | db_lock_peer DATABASE sql STATEMENT"
                 " | db_lock_peer DATABASE write\n";
    return 2;
  }
  try {
    fixtures::UseEngineOfTheTest();
    db::Connection c(argv[1]);
    c.BusyTimeoutMs = 100;
    c.Connect();
    if (command == "write") return Write(c);
    return onRecord ? OnRecord(c, command, argv[3], argv[4], argv[5]) : Run(c, argv[3]);
  } catch (const db::DbError& e) {
    std::cout << "ERROR " << e.what() << std::endl;
    return 1;
  }
}

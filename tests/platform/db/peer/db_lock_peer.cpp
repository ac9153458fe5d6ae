// db_lock_peer: another workstation of the practice, for the record lock tests.
//
//   db_lock_peer DATABASE edit TABLE FIELD KEY
//     Edits the record of TABLE whose FIELD is KEY (a whole number), prints "EDITING" and holds
//     the record's lock until its input ends; then cancels the edit and prints "RELEASED".
//     Prints "ERROR <text>" when the record cannot be edited.
//   db_lock_peer DATABASE sql STATEMENT
//     Runs the statement and prints "OK", or "ERROR <text>".
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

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

int Edit(db::Connection& c, const std::string& table, const std::string& field, const std::string& key) {
  db::Table t(&c, table);
  t.IndexName = field;
  t.Open();
  if (!t.FindKey({db::Value(static_cast<int64_t>(std::atoll(key.c_str())))})) {
    std::cout << "ERROR no record with " << field << " " << key << std::endl;
    return 1;
  }
  t.Edit();
  std::cout << "EDITING" << std::endl;
  WaitForEndOfInput();
  t.Cancel();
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
  if (!((command == "edit" && argc == 6) || (command == "sql" && argc == 4))) {
    std::cerr << "usage: db_lock_peer DATABASE edit TABLE FIELD KEY | db_lock_peer DATABASE sql STATEMENT\n";
    return 2;
  }
  try {
    db::Connection c(argv[1]);
    c.BusyTimeoutMs = 100;
    c.Connect();
    return command == "edit" ? Edit(c, argv[3], argv[4], argv[5]) : Run(c, argv[3]);
  } catch (const db::DbError& e) {
    std::cout << "ERROR " << e.what() << std::endl;
    return 1;
  }
}

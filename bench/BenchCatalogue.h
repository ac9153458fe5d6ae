#pragma once
// A report catalogue of many rows for the benchmark programs, written in one transaction as
// intake writes its rows. Header only.
#include <functional>

#include "inbox/ReportCatalogue.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace bench {

// Creates the catalogue in the connection's folder and adds rows rows, row i made by make(i).
inline void FillCatalogue(db::Connection& connection, int rows, const std::function<catalogue::Row(int)>& make) {
  catalogue::Create(connection);
  catalogue::Upgrade(connection);
  db::Connection::Transaction transaction(connection);
  db::Query add(&connection);
  add.SQL.Assign(catalogue::InsertStatement());
  for (int i = 0; i < rows; ++i) {
    add.ClearParams();
    catalogue::BindInsert(add, make(i));
    add.ExecSQL();
  }
  transaction.Commit();
}

}  // namespace bench

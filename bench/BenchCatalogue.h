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
    const catalogue::Row row = make(i);
    add.ClearParams();
    add.ParamByName("fname").SetString(row.fileName);
    add.ParamByName("exte").SetString(row.kind);
    add.ParamByName("typ").SetInteger(row.type);
    add.ParamByName("dat").SetDate(row.date);
    add.ParamByName("prnted").SetBoolean(row.printed);
    add.ParamByName("proc").SetBoolean(row.processed);
    add.ParamByName("app").SetBoolean(false);
    add.ParamByName("paynam").SetString("");
    add.ParamByName("chk").SetString("");
    add.ParamByName("amt").SetString("0");
    add.ParamByName("filgroup").SetString(row.fileGroup);
    add.ExecSQL();
  }
  transaction.Commit();
}

}  // namespace bench

#pragma once
// Reading and writing the values of the EOB's working rows and the practice rows that review,
// posting and recording walk: text without the blanks a Char column pads with, flags, numbers and
// money (a null reads as empty, false or 0), and one edit of a row with the values given.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace working {

inline std::string Text(const db::DataSet& d, const char* field) { return db::RTrim(d.FieldByName(field).AsString()); }
inline bool Flag(const db::DataSet& d, const char* field) { return d.FieldByName(field).AsBoolean(); }
inline int64_t Number(const db::DataSet& d, const char* field) { return d.FieldByName(field).AsInteger(); }
inline db::Currency Money(const db::DataSet& d, const char* field) { return d.FieldByName(field).AsCurrency(); }

// The alias under which the practice connection attaches an EOB's working folder, so that
// ledger rows and working rows change in one transaction (posting, the undo).
inline constexpr const char* kWorkingSchema = "eob";

using Params = std::initializer_list<std::pair<const char*, db::Value>>;

// Opens the query anew with these parameter values.
inline void Run(db::Query& q, Params params) {
  q.Close();
  for (const auto& [name, value] : params) q.ParamByName(name).SetValue(value);
  q.Open();
}
// Executes the statement with these parameter values. Inside a transaction on the database
// server the statement is sent without waiting: its failure fails the transaction before it commits.
inline void Exec(db::Query& q, Params params) {
  for (const auto& [name, value] : params) q.ParamByName(name).SetValue(value);
  q.Write();
}

// Writes the values into the current record of the table.
inline void Put(db::Table& t, std::initializer_list<std::pair<const char*, db::Value>> values) {
  t.Edit();
  for (const auto& [field, value] : values) t.FieldByName(field).SetValue(value);
  t.Post();
}

// One edit of a practice row such as a charge: change fills the edit buffer, then the row is
// stamped with the user (when one is logged in) and the time of the change, and stored. When the
// change or the store fails, the edit is cancelled (its record lock released) and the error goes on.
template <class F>
void EditStamped(db::Table& t, const std::string& user, F&& change) {
  t.Edit();
  try {
    change();
    if (!user.empty()) t.FieldByName("User Code").SetString(user);
    t.FieldByName("Date Modified").SetDateTime(db::DateTime::Now());
    t.Post();
  } catch (...) {
    if (t.GetState() == db::Table::State::Edit) t.Cancel();
    throw;
  }
}

}  // namespace working

#include "platform/db/CacheLimit.h"
#include "platform/db/sqlite/SqliteEngine.h"

#include <locale.h>
#include <stdlib.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"

namespace db::detail {

void Throw(sqlite3* db, int rc, const std::string& sql) {
  const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const std::string where = sql.empty() ? "" : " in \"" + FirstLine(sql) + "\"";
  const int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || msg.find("NativeError = 5035") != std::string::npos ||
      msg.find("record locked by another connection") != std::string::npos) {
    throw LockConflict(msg + where + ".");
  }
  throw DbError(msg + where, primary == SQLITE_NOMEM ? kOutOfMemory : 0);
}

StmtPtr Prepare(sqlite3* db, const std::string& sql, const std::string& shownSql) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  StmtPtr owned(st);
  if (rc != SQLITE_OK) Throw(db, rc, shownSql.empty() ? sql : shownSql);
  return owned;
}

bool Step(sqlite3* db, sqlite3_stmt* st, const std::string& shownSql) {
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Throw(db, rc, shownSql);
}

void Exec(sqlite3* db, const std::string& sql) {
  StmtPtr st = Prepare(db, sql);
  while (Step(db, st.get(), sql)) {
  }
}

Cell QueryCell(sqlite3* db, const std::string& sql, const std::vector<Value>& binds) {
  StmtPtr st = Prepare(db, sql);
  for (size_t i = 0; i < binds.size(); ++i) Bind(st.get(), static_cast<int>(i + 1), binds[i]);
  if (!Step(db, st.get(), sql)) return Cell{};
  return ReadCell(st.get(), 0);
}

namespace {
// The length to bind a text with, read where it is: -1 (up to its terminator) when it holds no
// NUL of its own. SQLite then knows the text ends with a terminator, so a function given it (a
// cut, a trim) reads it where it is instead of copying it to add one.
int BoundLength(const std::string& text) {
  return std::memchr(text.data(), '\0', text.size()) == nullptr ? -1 : static_cast<int>(text.size());
}
}  // namespace

void Bind(sqlite3_stmt* st, int index, const Value& v, bool copy) {
  switch (v.kind) {
    case Value::Kind::Null: sqlite3_bind_null(st, index); break;
    case Value::Kind::Integer:
    case Value::Kind::Boolean: sqlite3_bind_int64(st, index, v.integer); break;
    case Value::Kind::Real: sqlite3_bind_double(st, index, v.real); break;
    // Money is stored as REAL: the nearest double of the exact decimal, so "Amount" = :amt matches.
    case Value::Kind::Currency: sqlite3_bind_double(st, index, v.currency.ToDouble()); break;
    case Value::Kind::Text:
      if (copy) {
        sqlite3_bind_text(st, index, v.text.data(), static_cast<int>(v.text.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(st, index, v.text.c_str(), BoundLength(v.text), SQLITE_STATIC);
      }
      break;
    case Value::Kind::Date: {
      const std::string s = v.date.Iso();
      sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
    case Value::Kind::DateTime: {
      const std::string s = v.dateTime.Iso();
      sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

void BindCell(sqlite3_stmt* st, int index, const Cell& c) {
  switch (c.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(st, index, c.integer); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, index, StrToDouble(c.text.c_str())); break;
    case SQLITE_TEXT: sqlite3_bind_text(st, index, c.text.c_str(), BoundLength(c.text), SQLITE_STATIC); break;
    case SQLITE_BLOB: sqlite3_bind_blob(st, index, c.text.data(), static_cast<int>(c.text.size()), SQLITE_STATIC); break;
    default: sqlite3_bind_null(st, index); break;
  }
}

namespace {
// Reads a result column into c, reusing c's text buffer. The column's value is read through
// one handle: a connection is used by one thread at a time, so it needs no locking of its own,
// and reading it costs one call into SQLite less than the column calls each make.
void ReadInto(sqlite3_stmt* st, int index, Cell& c) {
  sqlite3_value* v = sqlite3_column_value(st, index);
  c.type = sqlite3_value_type(v);
  c.integer = 0;
  switch (c.type) {
    case SQLITE_INTEGER:
      // Read as a number; its text is made only when a field is read as text.
      c.integer = sqlite3_value_int64(v);
      c.text.clear();
      break;
    case SQLITE_FLOAT:
    case SQLITE_TEXT: {
      const unsigned char* t = sqlite3_value_text(v);
      c.text.assign(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v));
      break;
    }
    case SQLITE_BLOB: {
      const void* b = sqlite3_value_blob(v);
      c.text.assign(static_cast<const char*>(b), sqlite3_value_bytes(v));
      break;
    }
    default:
      c.text.clear();
      break;
  }
}
}  // namespace

Cell ReadCell(sqlite3_stmt* st, int index) {
  Cell c;
  ReadInto(st, index, c);
  return c;
}

void ReadRow(sqlite3_stmt* st, Row& row, int from) {
  const int n = sqlite3_column_count(st);
  row.resize(n > from ? n - from : 0);
  for (int i = from; i < n; ++i) ReadInto(st, i, row[i - from]);
}

void ReadRow(sqlite3_stmt* st, std::span<Cell> row, int from) {
  const int n = sqlite3_column_count(st);
  for (size_t k = 0; k < row.size(); ++k) {
    const int i = from + static_cast<int>(k);
    if (i < n) {
      ReadInto(st, i, row[k]);
    } else {
      row[k] = Cell{};
    }
  }
}

ColumnSetPtr DescribeResult(sqlite3_stmt* st, int from) {
  std::vector<Column> cols;
  const int n = sqlite3_column_count(st);
  for (int i = from; i < n; ++i) {
    Column c;
    const char* name = sqlite3_column_name(st, i);
    c.name = name ? name : "";
    const char* decl = sqlite3_column_decltype(st, i);
    c.kind = KindOfDeclaredType(decl ? decl : "", &c.width);
    cols.push_back(std::move(c));
  }
  GiveUniqueNames(cols);
  return std::make_shared<const ColumnSet>(std::move(cols));
}

namespace {
// More kept statements than this means texts are being made up as they go (values pasted into
// them): the idle ones are dropped rather than kept for ever.
constexpr size_t kMostKeptStatements = 400;
}  // namespace

void SqliteEngine::ForgetStatements() {
  keptSerial = NextKeptSerial();  // the statements found so far may be gone
  for (auto it = kept.begin(); it != kept.end();) {
    if (it->second->busy) {
      ++it;
    } else {
      it = kept.erase(it);
    }
  }
  cursorStatements.clear();
  scripts.clear();
  insertCuts.clear();
  cutStatements.clear();
  schemaVersions.clear();
}

StatementLease::StatementLease(SqliteEngine& connection, const std::string& sql, const std::string& shownSql,
                               KeptHint* hint) {
  connection.Db();  // connected, and the tables whose guards a rollback undid guarded again
  if (hint && hint->statement && hint->serial == connection.keptSerial && !hint->statement->busy) {
    kept_ = hint->statement;
  } else {
    auto it = connection.kept.find(sql);
    if (it != connection.kept.end() && !it->second->busy) {
      kept_ = it->second.get();
    } else if (it == connection.kept.end()) {
      if (connection.kept.size() >= CacheLimit(kMostKeptStatements)) connection.ForgetStatements();
      auto statement = std::make_unique<KeptStatement>();
      statement->stmt = connection.PrepareStatement(sql, shownSql);
      kept_ = statement.get();
      connection.kept.emplace(sql, std::move(statement));
    }
    if (hint && kept_) *hint = {connection.keptSerial, kept_};
  }
  if (kept_) {
    kept_->busy = true;
    st_ = kept_->stmt.get();
  } else {
    own_ = connection.PrepareStatement(sql, shownSql);
    st_ = own_.get();
  }
}

StatementLease::~StatementLease() {
  if (!kept_) return;
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
  kept_->busy = false;
}

const ColumnSetPtr& ResultDescription::Of(sqlite3_stmt* st, int from) {
  const int count = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (describedFrom != from || reprepares != count) {
    columns = DescribeResult(st, from);
    describedFrom = from;
    reprepares = count;
  }
  return columns;
}

const ColumnSetPtr& StatementLease::Columns(int from) {
  return (kept_ ? kept_->description : ownDescription_).Of(st_, from);
}

}  // namespace db::detail

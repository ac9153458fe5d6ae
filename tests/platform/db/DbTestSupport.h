#pragma once
// A practice database (one SQLite file) in a temporary folder, and small helpers for the db tests.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/Engines.h"
#include "fixtures/PgTestServer.h"
#include "fixtures/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/sqlite/Sqlite.h"

namespace dbtest {

using fixtures::Engine;
using fixtures::EngineName;
using fixtures::UseEngine;

// The message of the error a step of the layer raised; "" when it ran.
inline std::string ErrorOf(const std::function<void()>& step) {
  try {
    step();
    return "";
  } catch (const db::DbError& e) {
    return e.what();
  }
}

// Whether a message says the connection to the database server was lost (never a lock
// conflict's), in the clerk's words.
inline bool SaysConnectionLost(const std::string& message) {
  return message.starts_with("The connection to the database server (") &&
         message.find(") was lost") != std::string::npos &&
         message.find("the next step connects again") != std::string::npos &&
         message.find("NativeError = 5035") == std::string::npos;
}

// A test over both engines; the engine is chosen before the test's practice is made.
class OnBothEngines : public fixtures::EngineChosen, public testing::Test {};

struct PracticeDb {
  fixtures::TempDir dir;
  db::Connection conn;
  PracticeDb() {
    conn.ConnectPath = dir.file("MWDDF.ADD");
    conn.AllowCreate = true;
    conn.BusyTimeoutMs = 100;
    conn.Connect();
  }
  // A second connection to the same database (another workstation, or another window).
  void OpenOther(db::Connection& other) const {
    other.ConnectPath = conn.ConnectPath;
    other.BusyTimeoutMs = 100;
    other.Connect();
  }
};

// A connection of another program to the same database file: plain SQLite, without the layer's
// functions or its callbacks.
class PlainConnection {
 public:
  explicit PlainConnection(const std::string& file) {
    sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db_, 100);
  }
  ~PlainConnection() { sqlite3_close_v2(db_); }
  PlainConnection(const PlainConnection&) = delete;
  PlainConnection& operator=(const PlainConnection&) = delete;

  // Runs statements; "" when they ran, else SQLite's message.
  std::string Run(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK) return "";
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    return message;
  }
  // The rows of a query, every value as text (NULL as "").
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_exec(
        db_, sql.c_str(),
        [](void* out, int n, char** values, char**) {
          auto& all = *static_cast<std::vector<std::vector<std::string>>*>(out);
          all.emplace_back();
          for (int i = 0; i < n; ++i) all.back().push_back(values[i] ? values[i] : "");
          return 0;
        },
        &rows, nullptr);
    return rows;
  }
  // The first value of a query; "" when it has no row.
  std::string Text(const std::string& sql) {
    const auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "" : rows[0][0];
  }

 private:
  sqlite3* db_ = nullptr;
};

// Another program's view of a connection path's tables, past the layer: a plain SQLite
// connection to its file, or a plain session with the server in its schema (the statement's
// names then written as the dialect writes them, so one statement serves both).
class Peek {
 public:
  explicit Peek(const std::string& connectPath) {
    if (std::optional<db::remote::ServerPlace> place = db::remote::ServerPlaceOf(connectPath)) {
      session_ = std::make_unique<db::remote::Session>(place->connectionString);
      session_->Exec("SET search_path TO " + db::QuoteName(place->schema));
      session_->Exec("SET lock_timeout = 100");
    } else {
      db::Connection c(connectPath);
      file_ = std::make_unique<PlainConnection>(c.DatabaseFile());
    }
  }
  bool OnServer() const { return session_ != nullptr; }
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    if (!session_) return file_->Rows(sql);
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : session_->Exec(db::TranslateForServer(sql).sql).rows) {
      rows.emplace_back();
      for (const auto& v : row) rows.back().push_back(v ? *v : "");
    }
    return rows;
  }
  std::string Text(const std::string& sql) {
    const auto rows = Rows(sql);
    return rows.empty() || rows[0].empty() ? "" : rows[0][0];
  }
  // "" when it ran, else the message.
  std::string Run(const std::string& sql) {
    if (!session_) return file_->Run(sql);
    try {
      session_->Exec(db::TranslateForServer(sql).sql);
      return "";
    } catch (const db::DbError& e) {
      return e.what();
    }
  }

 private:
  std::unique_ptr<PlainConnection> file_;
  std::unique_ptr<db::remote::Session> session_;
};

// A value as the database keeps it, read past the layer: SQLite's own text in the files, the
// server's text on the server (the statement's names written as the dialect writes them).
inline std::string StoredText(db::Connection& conn, const std::string& sql) {
  if (std::optional<db::remote::ServerPlace> place = db::remote::ServerPlaceOf(conn.ConnectPath)) {
    db::remote::Session session(place->connectionString);
    session.Exec("SET search_path TO " + db::QuoteName(place->schema));
    const auto rows = session.Exec(db::TranslateForServer(sql).sql);
    return rows.rows.empty() || !rows.rows[0][0] ? "" : *rows.rows[0][0];
  }
  return db::detail::QueryCell(conn.Handle(), sql).text;
}

// Runs a query and returns one column of every row, read AsString.
inline std::vector<std::string> Strings(db::Query& q, const std::string& field) {
  std::vector<std::string> out;
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName(field).AsString());
  return out;
}

// A one-line query without parameters, opened.
inline void OpenSql(db::Query& q, const std::string& sql) {
  q.SQL.Clear();
  q.SQL.Add(sql);
  q.Open();
}

}  // namespace dbtest

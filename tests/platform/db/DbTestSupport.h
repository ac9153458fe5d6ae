#pragma once
// A practice database (one SQLite file) in a temporary folder, and small helpers for the db tests.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/PgTestServer.h"
#include "fixtures/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Sqlite.h"

namespace dbtest {

// Where a test's practice keeps its tables: the database files in its folders, or the database
// server. Tests of the layer run on both from the same code (TEST_P over BothEngines).
enum class Engine { Files, Server };

inline std::string EngineName(const testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::Files ? "Files" : "Server";
}

// Every folder and file of the tests on the server (the tests' own PostgreSQL) or on none. The
// whole file system is the data root, so that each test's temporary folder is a schema of its own.
inline void UseEngine(Engine engine) {
  db::remote::SetServer(engine == Engine::Server ? fixtures::PgTestServer::Instance().ConnectionString() : "", "/");
}

// A test over both engines; the engine is chosen before the test's practice is made.
class OnBothEngines : public testing::TestWithParam<Engine> {
 protected:
  OnBothEngines() { UseEngine(GetParam()); }
  ~OnBothEngines() override { UseEngine(Engine::Files); }
};

#define ON_BOTH_ENGINES(suite) \
  INSTANTIATE_TEST_SUITE_P(BothEngines, suite, testing::Values(dbtest::Engine::Files, dbtest::Engine::Server), \
                           dbtest::EngineName)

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

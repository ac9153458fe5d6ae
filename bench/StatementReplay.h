#pragma once
// The statements a piece of the program runs, recorded while it runs and replayed afterwards with
// plain SQLite: what the same reads and writes cost without the program around them. Header only.
//
// Watching puts a trace on every connection the process opens from then on; it records nothing
// (and costs a call that returns at once per statement) until recording is turned on. Each
// statement run while recording is kept with the values bound to it, read back from SQLite's
// expanded text of the statement. Replaying opens a connection of its own beside each recorded
// one (the same file, the same attached files, SQLite's stand-ins of the program's functions),
// prepares each distinct statement once, and runs the statements in the order they were run
// (reads, writes and the making of temporary tables; not what begins or ends a transaction,
// attaches a file or sets the connection up), every row stepped and every column read, inside
// one transaction per connection that is rolled back at the end: the files are left as they were.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

class StatementReplay {
 public:
  StatementReplay() = default;
  StatementReplay(const StatementReplay&) = delete;
  StatementReplay& operator=(const StatementReplay&) = delete;
  ~StatementReplay() {
    if (Current() == this) {
      sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&StatementReplay::Attach));
      Current() = nullptr;
    }
    for (auto& [db, open] : watched_) {
      if (open) sqlite3_trace_v2(db, 0, nullptr, nullptr);
    }
    for (auto& [original, copy] : copies_) {
      for (auto& [sql, st] : copy.prepared) sqlite3_finalize(st);
      if (copy.db) {
        sqlite3_exec(copy.db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(copy.db);
      }
    }
  }

  // Watches the connections opened from now on; none is recorded until Record(true). A watched
  // connection has a trace that does nothing while nothing is recorded.
  void Watch() {
    Current() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&StatementReplay::Attach));
  }
  void Record(bool on) { recording_ = on; }

  size_t Statements() const { return recorded_.size(); }
  // Statements recorded on a connection that was closed before Prepare: not replayed.
  size_t Skipped() const { return skipped_; }

  // Opens the connections beside the recorded ones; the recorded connections must still be
  // open (their attached files and temporary tables are read from them). Not timed.
  void Prepare() {
    std::vector<Recorded> open;
    for (Recorded& r : recorded_) {
      if (watched_[r.db]) open.push_back(std::move(r));
    }
    skipped_ = recorded_.size() - open.size();
    recorded_ = std::move(open);
    for (const Recorded& r : recorded_) {
      if (copies_.count(r.db)) continue;
      Copy& copy = copies_[r.db];
      const char* file = sqlite3_db_filename(r.db, "main");
      Check(sqlite3_open_v2(file && *file ? file : ":memory:", &copy.db, SQLITE_OPEN_READWRITE, nullptr), copy.db,
            "open");
      sqlite3_busy_timeout(copy.db, 5000);
      AddFunctions(copy.db);
      for (const auto& [name, attached] : Rows(r.db, "PRAGMA database_list")) {
        if (name == "main" || name == "temp" || attached.empty()) continue;
        Exec(copy.db, "ATTACH " + Quote(attached) + " AS \"" + name + "\"");
      }
      Exec(copy.db, "BEGIN");
    }
  }

  // Runs every recorded read and write once more; the seconds it took.
  double Run() {
    const auto start = std::chrono::steady_clock::now();
    for (const Recorded& r : recorded_) {
      Copy& copy = copies_.at(r.db);
      sqlite3_stmt*& st = copy.prepared[r.sql];
      if (!st) Check(sqlite3_prepare_v2(copy.db, r.sql.c_str(), -1, &st, nullptr), copy.db, r.sql.c_str());
      for (const Bound& b : r.values) BindLiteral(st, b);
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) ReadColumn(st, c);
      }
      if (rc != SQLITE_DONE) Check(rc, copy.db, r.sql.c_str());
      sqlite3_reset(st);
      sqlite3_clear_bindings(st);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  struct Bound {
    int index = 0;
    char kind = 'n';  // n NULL, i integer, r real, t text, b blob
    std::string text;
  };
  struct Recorded {
    sqlite3* db = nullptr;
    std::string sql;
    std::vector<Bound> values;
  };
  struct Copy {
    sqlite3* db = nullptr;
    std::map<std::string, sqlite3_stmt*> prepared;
  };

  static StatementReplay*& Current() {
    static StatementReplay* current = nullptr;
    return current;
  }

  static int Attach(sqlite3* db, char**, const void*) {
    if (StatementReplay* self = Current()) {
      self->watched_[db] = true;
      sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, &StatementReplay::Trace, self);
    }
    return SQLITE_OK;
  }

  static int Trace(unsigned event, void* context, void* statement, void* text) {
    auto* self = static_cast<StatementReplay*>(context);
    if (event == SQLITE_TRACE_CLOSE) {
      self->watched_[static_cast<sqlite3*>(statement)] = false;
      return 0;
    }
    if (!self->recording_) return 0;
    const char* t = static_cast<const char*>(text);
    if (t && t[0] == '-' && t[1] == '-') return 0;  // a trigger's program, run by its statement
    auto* st = static_cast<sqlite3_stmt*>(statement);
    const char* sql = sqlite3_sql(st);
    if (!sql || !IsReplayed(sql)) return 0;
    Recorded r{sqlite3_db_handle(st), sql, {}};
    if (sqlite3_bind_parameter_count(st) > 0) {
      char* expanded = sqlite3_expanded_sql(st);
      if (!expanded) return 0;
      r.values = Literals(st, sql, expanded);
      sqlite3_free(expanded);
    }
    self->recorded_.push_back(std::move(r));
    return 0;
  }

  // Everything but what begins or ends a transaction, attaches a file or sets the connection up:
  // the replay runs in a transaction of its own, on connections attached beforehand.
  static bool IsReplayed(const char* sql) {
    while (*sql == ' ' || *sql == '\n' || *sql == '\r' || *sql == '\t') ++sql;
    for (const char* word : {"BEGIN", "COMMIT", "END", "ROLLBACK", "ATTACH", "DETACH", "PRAGMA", "VACUUM"}) {
      const size_t n = std::strlen(word);
      if (strncasecmp(sql, word, n) == 0 && !std::isalnum(static_cast<unsigned char>(sql[n]))) return false;
    }
    return true;
  }

  // The value of each parameter: the statement's text and its expanded text are the same but
  // where a parameter stands, which the expanded text has as a literal.
  static std::vector<Bound> Literals(sqlite3_stmt* st, const std::string& sql, const std::string& expanded) {
    std::vector<Bound> out;
    size_t i = 0, j = 0;
    int last = 0;
    while (i < sql.size() && j < expanded.size()) {
      const char c = sql[i];
      if (c == '\'' || c == '"' || c == '`' || c == '[') {
        const char close = c == '[' ? ']' : c;
        size_t end = sql.find(close, i + 1);
        while (end != std::string::npos && close != ']' && end + 1 < sql.size() && sql[end + 1] == close) {
          end = sql.find(close, end + 2);
        }
        if (end == std::string::npos) break;
        j += end + 1 - i;
        i = end + 1;
        continue;
      }
      if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
        const size_t end = sql.find('\n', i);
        const size_t n = (end == std::string::npos ? sql.size() : end) - i;
        i += n;
        j += n;
        continue;
      }
      if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
        const size_t end = sql.find("*/", i + 2);
        const size_t n = (end == std::string::npos ? sql.size() : end + 2) - i;
        i += n;
        j += n;
        continue;
      }
      if (c == '?' || ((c == ':' || c == '@' || c == '$') && i + 1 < sql.size() && IsNameChar(sql[i + 1]))) {
        size_t k = i + 1;
        while (k < sql.size() && (IsNameChar(sql[k]) || (c == '?' && std::isdigit(static_cast<unsigned char>(sql[k]))))) ++k;
        const std::string name = sql.substr(i, k - i);
        Bound b;
        if (name == "?") {
          b.index = ++last;
        } else if (c == '?') {
          b.index = std::atoi(name.c_str() + 1);
        } else {
          b.index = sqlite3_bind_parameter_index(st, name.c_str());
        }
        if (b.index > last) last = b.index;
        j = ReadLiteral(expanded, j, b);
        out.push_back(std::move(b));
        i = k;
        continue;
      }
      ++i;
      ++j;
    }
    return out;
  }

  // The functions the program's connections add, which its triggers and translated statements
  // call; here as plain stand-ins that do no more than the program's own (no record is locked
  // while a bench runs, so a lock check answers no).
  static void AddFunctions(sqlite3* db) {
    auto leftRight = [](sqlite3_context* c, sqlite3_value** v, bool left) {
      if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
      }
      const unsigned char* t = sqlite3_value_text(v[0]);
      const int length = sqlite3_value_bytes(v[0]);
      const int n = std::max(0, std::min(length, static_cast<int>(sqlite3_value_int64(v[1]))));
      sqlite3_result_text(c, reinterpret_cast<const char*>(t) + (left ? 0 : length - n), n, SQLITE_TRANSIENT);
    };
    static decltype(leftRight) call = leftRight;
    sqlite3_create_function(db, "sql_left", 2, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* c, int, sqlite3_value** v) { call(c, v, true); }, nullptr, nullptr);
    sqlite3_create_function(db, "sql_right", 2, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* c, int, sqlite3_value** v) { call(c, v, false); }, nullptr, nullptr);
    sqlite3_create_function(db, "sql_dateadd", 2, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_value(c, v[0]); }, nullptr,
                            nullptr);
    for (const char* name : {"sql_curdate", "sql_now", "sql_curtime"}) {
      sqlite3_create_function(db, name, 0, SQLITE_UTF8, nullptr,
                              [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_text(c, "2026-01-01", -1, SQLITE_STATIC); },
                              nullptr, nullptr);
    }
    sqlite3_create_function(db, "sql_lock_foreign", 1, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 0); }, nullptr, nullptr);
    sqlite3_create_function(db, "sql_record_locked", 2, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 0); }, nullptr, nullptr);
  }

  static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  static size_t ReadLiteral(const std::string& s, size_t j, Bound& b) {
    if (s.compare(j, 4, "NULL") == 0) {
      b.kind = 'n';
      return j + 4;
    }
    if (s[j] == '\'') {
      b.kind = 't';
      size_t k = j + 1;
      while (k < s.size()) {
        if (s[k] == '\'' && k + 1 < s.size() && s[k + 1] == '\'') {
          b.text += '\'';
          k += 2;
        } else if (s[k] == '\'') {
          return k + 1;
        } else {
          b.text += s[k++];
        }
      }
      return k;
    }
    if ((s[j] == 'x' || s[j] == 'X') && j + 1 < s.size() && s[j + 1] == '\'') {
      b.kind = 'b';
      size_t k = j + 2;
      for (; k + 1 < s.size() && s[k] != '\''; k += 2) {
        b.text += static_cast<char>(std::stoi(s.substr(k, 2), nullptr, 16));
      }
      return k + 1;
    }
    size_t k = j;
    while (k < s.size() && (std::isdigit(static_cast<unsigned char>(s[k])) || std::strchr("+-.eE", s[k]))) ++k;
    b.text = s.substr(j, k - j);
    b.kind = b.text.find_first_of(".eE") == std::string::npos ? 'i' : 'r';
    return k;
  }

  static void BindLiteral(sqlite3_stmt* st, const Bound& b) {
    switch (b.kind) {
      case 'i': sqlite3_bind_int64(st, b.index, std::strtoll(b.text.c_str(), nullptr, 10)); break;
      case 'r': sqlite3_bind_double(st, b.index, std::strtod(b.text.c_str(), nullptr)); break;
      case 't': sqlite3_bind_text(st, b.index, b.text.data(), static_cast<int>(b.text.size()), SQLITE_STATIC); break;
      case 'b': sqlite3_bind_blob(st, b.index, b.text.data(), static_cast<int>(b.text.size()), SQLITE_STATIC); break;
      default: sqlite3_bind_null(st, b.index);
    }
  }

  // What a caller reading the row must do at least: each column in its own type.
  static void ReadColumn(sqlite3_stmt* st, int c) {
    switch (sqlite3_column_type(st, c)) {
      case SQLITE_INTEGER: sink_ += sqlite3_column_int64(st, c); break;
      case SQLITE_FLOAT: sink_ += static_cast<long long>(sqlite3_column_double(st, c)); break;
      case SQLITE_NULL: break;
      default:
        sqlite3_column_text(st, c);
        sink_ += sqlite3_column_bytes(st, c);
    }
  }

  static std::vector<std::pair<std::string, std::string>> Rows(sqlite3* db, const char* sql) {
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, sql);
    // PRAGMA database_list: seq, name, file; the temporary tables' query: name, sql.
    const int first = sqlite3_column_count(st) == 3 ? 1 : 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      auto text = [&](int c) {
        const unsigned char* t = sqlite3_column_text(st, c);
        return std::string(t ? reinterpret_cast<const char*>(t) : "");
      };
      rows.emplace_back(text(first), text(first + 1));
    }
    sqlite3_finalize(st);
    return rows;
  }

  static void Exec(sqlite3* db, const std::string& sql) { Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str()); }

  static std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
  }

  static void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
      throw std::runtime_error(std::string("replay: ") + sqlite3_errmsg(db) + " in " + what);
    }
  }

  static inline long long sink_ = 0;
  bool recording_ = false;
  size_t skipped_ = 0;
  std::map<sqlite3*, bool> watched_;  // each connection watched, and whether it is still open
  std::vector<Recorded> recorded_;
  std::map<sqlite3*, Copy> copies_;
};

}  // namespace bench

#pragma once
// The practice's tables on a database server (PostgreSQL, through libpq), for practices whose
// workstations are on several computers: a workstation's session with the server, its
// statements, and its errors in the layer's terms.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Value.h"

struct pg_conn;
struct pg_result;

namespace db::remote {

// The connection string as it may be shown or written to a log: every password replaced by
// "********" (the keyword form, password=... bare or quoted, a bare one up to the next keyword;
// the URI form postgresql://user:password@host/... and its ?password= option; "passwd" and
// "sslpassword" as "password").
std::string Redacted(const std::string& connectionString);

// The server schema that holds the tables of a folder (or of a database file) of the practice's
// data: its path relative to the data root, with "/" between names ("PRACTICE1/EMC",
// "PRACTICE1/MWDDF.ADD"; "." for the root itself), so that workstations which reach the data
// under different paths meet in the same schema. A name longer than the server's 63 bytes keeps
// its first 46 bytes (never half a character) and "~" and 16 hex digits of a hash of the whole.
// nullopt when the path does not lie under the data root.
std::optional<std::string> SchemaOf(const std::string& path, const std::string& dataRoot);

// The database server that keeps the practice's tables, for this process: its connection string,
// and the data root below which every folder and database file has its tables on the server.
// An empty connection string: no server; every table stays in its folder's file.
void SetServer(std::string connectionString, std::string dataRoot);
// Where a workstation keeps the server's connection string: a value of the registry stand-in.
inline constexpr const char* kServerSettingKey = "Software\\Quorvane";
inline constexpr const char* kServerSettingValue = "Database Server";
// The setting as SetServer last made it: the connection string and the data root.
std::pair<std::string, std::string> ServerSetting();
// The server and schema of a connection path (a folder or a database file); nullopt when no
// server is set or the path lies outside the data root.
struct ServerPlace {
  std::string connectionString, schema;
};
std::optional<ServerPlace> ServerPlaceOf(const std::string& connectPath);

class Session {
 public:
  // Opens a session with the server the connection string names. DbError when it cannot be
  // reached: the message names the server, never its password.
  explicit Session(const std::string& connectionString);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  struct Rows {
    std::vector<std::string> columns;
    std::vector<unsigned> types;       // each column's server type (its oid)
    std::vector<unsigned> tables;      // the table a column is read from (its oid); 0: computed
    std::vector<int> tableColumns;     // its number in that table
    std::vector<std::vector<std::optional<std::string>>> rows;  // a value's text; nullopt: NULL
  };
  // A statement's answer as the server gave it, read where it lies: a value is copied only when
  // a caller takes it (a claim's rows go straight into a data set's cells). No columns: the
  // statement returns no rows.
  class Answer {
   public:
    Answer() = default;
    explicit Answer(pg_result* result) : result_(result) {}  // takes it
    int ColumnCount() const;
    int RowCount() const;
    const char* ColumnName(int column) const;
    unsigned Type(int column) const;         // the column's server type (its oid)
    unsigned Table(int column) const;        // the table it is read from (its oid); 0: computed
    int TableColumn(int column) const;       // its number in that table
    bool IsNull(int row, int column) const;
    // A value's text, ended by a NUL; "" for NULL. Valid while the answer lives.
    std::string_view Text(int row, int column) const;
    std::optional<std::string> Copy(int row, int column) const;  // nullopt: NULL
    // Whether its columns are these, with these names, types, tables and numbers in them.
    bool HasColumns(const std::vector<std::string>& names, const std::vector<unsigned>& types,
                    const std::vector<unsigned>& tables, const std::vector<int>& tableColumns) const;
    Rows ToRows() const;                     // every value copied

   private:
    struct Free {
      void operator()(pg_result* r) const;
    };
    std::unique_ptr<pg_result, Free> result_;
  };
  // Runs one statement whose parameters are $1, $2 ... . A lock the server could not take in
  // time, a deadlock or a serialization failure raises the lock conflict the callers retry
  // (NativeError = 5035); any other failure DbError with the server's message and the
  // statement's first line.
  Answer Run(const std::string& sql, const std::vector<Value>& params = {});
  // Runs it as Run does, and copies its rows.
  Rows Exec(const std::string& sql, const std::vector<Value>& params = {}) { return Run(sql, params).ToRows(); }
  // Rows affected by the last statement Exec ran.
  int64_t Changes() const { return changes_; }
  // The command tag of the last statement Exec ran ("COMMIT", "ROLLBACK", "INSERT 0 1" ...).
  const std::string& Command() const { return command_; }

  // A statement sent without waiting for its answer (libpq's pipeline mode): the answer is read
  // with the next statement the session runs, or when Wait asks for it, so a run of writes costs
  // no round trip each. A failure is raised by that next Exec, Wait or Flush.
  struct Sent {
    bool done = false;
    Answer answer;
    std::string command;  // its command tag, and the rows it changed
    int64_t changes = 0;
    std::string failedState;  // the SQLSTATE of its failure when it was the first one read
    bool lost = false;        // no answer came: the session ended first
  };
  // alone: the statement stands alone, as a transaction of its own when none is open (a sync
  // follows it); otherwise it is sent with those after it inside the open transaction, and the
  // server answers them together when the session next waits (fewer packets each way).
  std::shared_ptr<const Sent> Send(const std::string& sql, const std::vector<Value>& params = {}, bool alone = true);
  // The answer of a statement sent; raises the first failure of the statements sent until then.
  // The answers of statements sent after it are read later. A statement the session ended before
  // it was answered raises the loss at every wait, never an empty answer.
  const Answer& Wait(const std::shared_ptr<const Sent>& sent);
  // Reads the answers of every statement sent; raises the first failure among them.
  void Flush();
  // Forgets the statements the server keeps prepared for this session: after the tables a name
  // leads to changed (a table made or dropped, a private copy that stands for one).
  void ForgetStatements();

  // The value of one of the session's connection options ("" when it has none).
  std::string Option(const std::string& keyword) const;

  // Whether the server ended the session (it was restarted, or the network dropped it): every
  // statement fails until the session is opened again. A statement that meets the end fails with
  // a message that says the connection was lost, naming the server without its password.
  bool Lost() const;
  // Lets a lost session open again: before the next statement, when allowed() says so, the
  // session connects anew with the same connection string and setUp() makes it ready (run on
  // this session, before that statement). Until then, and while allowed() says no, every
  // statement fails with the lost connection's message. Without it a lost session stays lost.
  void ReopenWhenLost(std::function<bool()> allowed, std::function<void()> setUp);

 private:
  pg_conn* conn_ = nullptr;
  std::string shown_;  // the connection string, redacted
  int64_t changes_ = 0;
  std::string command_;
  // A statement that reads or changes rows is prepared on the server once and run again by its
  // name: the server does not parse and plan it anew for every claim.
  std::unordered_map<std::string, std::string> prepared_;  // its text -> its name
  int preparedSerial_ = 0;
  // The statements sent whose answers are not read yet, in order. A statement sent alone is
  // followed by a sync, so that outside a transaction it is a transaction of its own; the others
  // share the sync sent after the last of them, when the answers are read.
  struct InFlight {
    std::string sql;
    std::string prepared;  // the name a prepare sent with it gives; "" when none was sent
    std::shared_ptr<Sent> sent;
    bool synced = true;  // a sync follows it
  };
  std::deque<InFlight> inFlight_;
  // Whether the statements in flight were sent inside a transaction the session had begun.
  bool sentInTransaction_ = false;
  // The first failure among answers read but not raised yet: its SQLSTATE and message.
  std::optional<std::pair<std::string, std::string>> failure_;
  std::function<bool()> mayReopen_;
  std::function<void()> setUp_;
  bool settingUp_ = false;     // setUp_ runs: its statements are not held back
  bool setUpPending_ = false;  // opened again, setUp_ not yet through
  // A failed statement's SQLSTATE and message; a lost session's message when the server ended it.
  std::pair<std::string, std::string> FailureOf(const pg_result* r, const std::string& sql);
  bool ended_ = false;       // the server said it ends the session
  std::string lostMessage_;  // what the loss was, as the clerk reads it
  std::string LostMessage() const;
  void NoteEnd(const pg_result* r);  // notes a failure that says the server ends the session
  // Before a statement: opens a lost session again when it may, else raises its loss.
  void ReopenIfLost();
  std::string NameFor(const std::string& sql, int params, bool send);  // prepares a statement once
  // Reads the answers of the statements sent, in order: every one, or up to until's.
  void ReadAnswers(const Sent* until = nullptr);
  std::shared_ptr<Sent> Enqueue(const std::string& sql, const std::vector<Value>& params, bool alone);
  void RaiseFailure();
};

}  // namespace db::remote

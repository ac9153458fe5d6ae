#pragma once
// A query: SQL kept as a list of lines, named :parameters, a materialised result.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"

namespace db {

namespace detail {
class Cursor;
class Engine;
struct Script;
}

// The lines of a statement. Changing them closes nothing; the next Open/ExecSQL uses the new text.
class SqlLines {
 public:
  void Clear() { lines_.clear(); Changed(); }
  void Add(std::string line) { lines_.push_back(std::move(line)); Changed(); }
  void Assign(std::vector<std::string> lines) { lines_ = std::move(lines); Changed(); }  // replaces every line
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string& operator[](int i) { Changed(); return lines_.at(i); }  // the line is set at once
  const std::string& operator[](int i) const { return lines_.at(i); }
  std::string Text() const;             // lines joined with "\n"
  void SetText(const std::string& text);  // splits on line breaks
  // Names the lines as they are: lines of another version differ, or were changed since. A copy
  // of the lines has their version; no other lines ever had it. Lines set again to what they
  // were when their version was last read keep it (a statement made afresh for every claim is
  // not looked up again by the queries that run it).
  uint64_t Version() const;

 private:
  void Changed() { changed_ = true; }
  static uint64_t NextVersion();
  std::vector<std::string> lines_;
  mutable std::vector<std::string> versioned_;  // the lines as they were when version_ was read
  mutable uint64_t version_ = NextVersion();
  mutable bool changed_ = false;  // set since version_ was read
};

// A named parameter. Set with the Set* methods (the As*(v) spellings do the same).
class Param {
 public:
  explicit Param(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  void SetString(const std::string& v) { Set(Value(v)); }
  void SetInteger(int64_t v) { Set(Value(v)); }
  void SetFloat(double v) { Set(Value(v)); }
  void SetCurrency(Currency v) { Set(Value(v)); }
  void SetBoolean(bool v) { Set(Value(v)); }
  void SetDate(Date v) { Set(Value(v)); }
  void SetDateTime(DateTime v) { Set(Value(v)); }
  void SetValue(const Value& v) { Set(v); }
  void Clear() { Set(Value()); }  // NULL (a value: the parameter counts as set)

  void AsString(const std::string& v) { SetString(v); }
  void AsInteger(int64_t v) { SetInteger(v); }
  void AsFloat(double v) { SetFloat(v); }
  void AsCurrency(Currency v) { SetCurrency(v); }
  void AsBoolean(bool v) { SetBoolean(v); }
  void AsDate(Date v) { SetDate(v); }
  void AsDateTime(DateTime v) { SetDateTime(v); }

  bool IsSet() const { return set_; }
  const Value& GetValue() const { return value_; }

 private:
  void Set(Value v) { value_ = std::move(v); set_ = true; }
  std::string name_;
  Value value_;
  bool set_ = false;
};

class Query : public DataSet {
 public:
  explicit Query(Connection* c = nullptr);
  ~Query() override;
  Query(Query&&) noexcept;
  Query& operator=(Query&&) noexcept;
  void SetConnection(Connection* c);
  Connection* GetConnection() const { return conn_; }

  SqlLines SQL;
  // Read forward: Open reads the first row only and Next reads the next one from the open
  // statement, so a large result is never held whole. RecordCount, Last, Prior, Locate (and
  // First once past the first row) raise DbError. Takes effect at Open.
  bool UniDirectional = false;

  Param& ParamByName(std::string_view name);  // case-insensitive; created on first use
  void ClearParams();                           // forgets every parameter and its value
  int ParamCount() const { return static_cast<int>(params_.size()); }

  // Runs the statement(s); the last one's rows become the result. A parameter the text names but
  // that was not set raises DbError "Parameter 'x' not set".
  void Open();
  // Runs every statement (a script); returns the rows affected by all of them.
  int64_t ExecSQL();
  // Runs every statement as ExecSQL does, for a caller that reads no count. On the database
  // server a write inside a transaction is sent without waiting for its answer: its failure is
  // raised by the connection's next statement, at the latest by the commit, which then keeps
  // nothing of the transaction. In the files it is ExecSQL.
  void Write();
  void Close();

  // For a query the caller opens soon with the parameters as they are now: on the database
  // server it is sent at once without waiting, and the Open of the same statement with the same
  // values (by this or another query of the connection) takes its rows when they come instead of
  // asking again, so the server works while the workstation does. The rows are those of the
  // moment it was sent: a write through the connection to a table it reads, a transaction's
  // start or end forget it, and the Open reads anew. In the files it does nothing.
  // more: more queries are sent ahead at once; they go to the server together with the last.
  void SendAhead(bool more = false);
  // A field's value in the record Next reads, where the query holds that record already (a query
  // read forward on the database server has its whole result from Open); nullopt otherwise: in
  // the files, after the last record, or for a field the result does not have.
  std::optional<Value> NextRecordValue(std::string_view field) const;

 protected:
  bool FetchNext() override;

 private:
  int64_t Run(bool keepRows, bool send = false);
  Connection* conn_;
  std::deque<Param> params_;  // references stay valid as parameters are added
  size_t nextParam_ = 0;      // where ParamByName's search starts: after the one found last
  // Each parameter's position by name, kept once a query has more parameters than a search in
  // turn finds quickly (a statement of many rows' values names thousands).
  std::unordered_map<std::string, size_t, NameHash, NameEqual> paramIndex_;
  std::vector<size_t> bound_;  // the parameters the last run's statements asked for, in turn
  // The script whose run last answered every ask from bound_; none after a failed run.
  std::shared_ptr<const detail::Script> boundScript_;
  std::unique_ptr<detail::Cursor> cursor_;  // the open statement of a query read forward
  void EndCursor();  // ends a read forward that reached its end; what it held may serve the next
  // How the text last run runs, kept while the lines stay the same (their version) and the
  // engine's scripts are those it was made under (their serial): a query run for every claim
  // does not look its text up again.
  uint64_t scriptLines_ = 0;
  uint64_t scriptSerial_ = 0;
  std::shared_ptr<const detail::Script> script_;
  const std::shared_ptr<const detail::Script>& ScriptOf(detail::Engine& engine);
};

}  // namespace db

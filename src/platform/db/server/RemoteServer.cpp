#include "platform/db/RemoteServer.h"

#include <libpq-fe.h>

#include "platform/db/CacheLimit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <memory>

#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"

namespace db::remote {
namespace {

constexpr const char* kHidden = "********";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A key whose value is a secret: "password", "sslpassword", and the misspelling "passwd" the
// server refuses but whose value is a password all the same, in any letter case. "passfile" names
// a file.
bool IsSecretKey(std::string key) {
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key.find("pass") != std::string::npos && key != "passfile";
}

// Whether a keyword and its '=' begin at i (a name of letters, digits and '_', then blanks).
bool KeywordAt(const std::string& s, size_t i) {
  if (i >= s.size() || !(std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_')) return false;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return i < s.size() && s[i] == '=';
}

// The keyword form: keyword = value pairs; a value is bare (up to a blank) or 'quoted' with \'
// and \\ inside. A secret's bare value runs on to the next keyword: a password written with a
// blank in it and no quotes is hidden whole.
std::string RedactedKeywords(const std::string& s) {
  std::string out;
  size_t i = 0;
  while (i < s.size()) {
    if (IsBlank(s[i])) {
      out += s[i++];
      continue;
    }
    const size_t keyStart = i;
    while (i < s.size() && s[i] != '=' && !IsBlank(s[i])) ++i;
    const std::string key = s.substr(keyStart, i - keyStart);
    out += key;
    while (i < s.size() && IsBlank(s[i])) out += s[i++];
    if (i >= s.size() || s[i] != '=') continue;
    out += s[i++];
    while (i < s.size() && IsBlank(s[i])) out += s[i++];
    const size_t valueStart = i;
    const bool secret = IsSecretKey(key);
    if (i < s.size() && s[i] == '\'') {
      for (++i; i < s.size() && s[i] != '\''; ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
      }
      if (i < s.size()) ++i;
    } else {
      for (;;) {
        while (i < s.size() && !IsBlank(s[i])) ++i;
        size_t next = i;
        while (next < s.size() && IsBlank(s[next])) ++next;
        if (!secret || next >= s.size() || KeywordAt(s, next)) break;
        i = next;
      }
    }
    out += secret ? std::string(kHidden) : s.substr(valueStart, i - valueStart);
  }
  return out;
}

// The URI form: the password between the user and the last '@' before the options (a password
// may hold '/' or ':'), and the value of any secret among its options.
std::string RedactedUri(const std::string& s) {
  std::string out = s;
  const size_t scheme = out.find("://");
  const size_t options = out.find('?', scheme + 3);
  const size_t at = out.rfind('@', options == std::string::npos ? out.size() : options);
  if (at != std::string::npos && at > scheme) {
    const size_t colon = out.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, kHidden);
  }
  for (size_t p = out.find('?', scheme + 3); p != std::string::npos; p = out.find('&', p + 1)) {
    const size_t key = p + 1, equals = out.find('=', key), end = out.find('&', key);
    if (equals == std::string::npos || equals > end) continue;
    if (IsSecretKey(out.substr(key, equals - key))) {
      out.replace(equals + 1, (end == std::string::npos ? out.size() : end) - equals - 1, kHidden);
    }
  }
  return out;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

std::string Field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}

}  // namespace

std::optional<std::string> SchemaOf(const std::string& path, const std::string& dataRoot) {
  namespace fs = std::filesystem;
  const auto names = [](const std::string& p) {
    std::vector<std::string> out;
    for (const fs::path& part : fs::path(p).lexically_normal()) {
      if (!part.empty() && part != "/") out.push_back(part.string());
    }
    return out;
  };
  if (path.empty() || dataRoot.empty() || path[0] != '/' || dataRoot[0] != '/') return std::nullopt;
  const std::vector<std::string> root = names(dataRoot), inside = names(path);
  if (inside.size() < root.size() || !std::equal(root.begin(), root.end(), inside.begin())) return std::nullopt;
  std::string relative;
  for (size_t i = root.size(); i < inside.size(); ++i) relative += (relative.empty() ? "" : "/") + inside[i];
  if (relative.empty()) return ".";
  constexpr size_t kLongest = 63, kKept = 46;
  if (relative.size() <= kLongest) return relative;
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : relative) hash = (hash ^ c) * 1099511628211ull;
  size_t kept = kKept;
  while (kept > 0 && (static_cast<unsigned char>(relative[kept]) & 0xC0) == 0x80) --kept;  // a character's middle
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return relative.substr(0, kept) + "~" + hex;
}

namespace {
struct Configured {
  std::string connectionString, dataRoot;
};
Configured& Setting() {
  static Configured setting;
  return setting;
}
}  // namespace

void SetServer(std::string connectionString, std::string dataRoot) {
  Setting() = {std::move(connectionString), std::move(dataRoot)};
}

std::pair<std::string, std::string> ServerSetting() { return {Setting().connectionString, Setting().dataRoot}; }

std::optional<ServerPlace> ServerPlaceOf(const std::string& connectPath) {
  const Configured& setting = Setting();
  if (setting.connectionString.empty()) return std::nullopt;
  std::optional<std::string> schema = SchemaOf(connectPath, setting.dataRoot);
  if (!schema) return std::nullopt;
  return ServerPlace{setting.connectionString, *schema};
}

std::string Redacted(const std::string& connectionString) {
  const bool uri = connectionString.rfind("postgresql://", 0) == 0 || connectionString.rfind("postgres://", 0) == 0;
  return uri ? RedactedUri(connectionString) : RedactedKeywords(connectionString);
}

Session::Session(const std::string& connectionString) : shown_(Redacted(connectionString)) {
  // A server that cannot be reached, or a network that drops the workstation without a word (a
  // cable pulled, a router restarted), ends the wait within about a minute instead of freezing
  // the window for hours: connecting waits 15 seconds, an idle connection is probed after 30,
  // and what was sent must be acknowledged within 60. The connection string, read after these,
  // sets its own where it names them.
  static const char* const keywords[] = {"connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
                                         "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
  const char* const values[] = {"15", "1", "30", "10", "3", "60000", connectionString.c_str(), nullptr};
  conn_ = PQconnectdbParams(keywords, values, 1);
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
    std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!why.empty() && IsBlank(why.back())) why.pop_back();
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    throw DbError("The database server (" + shown_ + ") cannot be reached: " + why);
  }
  // Texts travel as UTF-8 whatever the server's own settings, and the server's notices ("the
  // schema does not exist, skipping") are not the clerk's concern: they are not printed.
  PQsetClientEncoding(conn_, "UTF8");
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

Session::~Session() {
  if (conn_) PQfinish(conn_);
}

namespace {

// Statements that read or change rows: the ones the server can keep prepared.
// A statement's first word, in upper case.
std::string FirstWord(const std::string& sql) {
  size_t i = sql.find_first_not_of(" \t\r\n(");
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i]))) {
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  }
  return word;
}

bool Preparable(const std::string& sql) {
  const std::string word = FirstWord(sql);
  return word == "SELECT" || word == "INSERT" || word == "UPDATE" || word == "DELETE" || word == "WITH";
}

constexpr size_t kMostPrepared = 500;
constexpr size_t kMostInFlight = 200;  // answers left unread: the server's reply buffer stays small

// A statement's values as the server takes them: text, or a null pointer for NULL.
struct Parameters {
  explicit Parameters(const std::vector<Value>& params) {
    texts.reserve(params.size());
    for (const Value& v : params) texts.push_back(v.ToText());
    for (size_t i = 0; i < params.size(); ++i) values.push_back(params[i].IsNull() ? nullptr : texts[i].c_str());
  }
  std::vector<std::string> texts;
  std::vector<const char*> values;
};

bool Failed(const PGresult* r) {
  const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  return status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
}

// A failed statement's SQLSTATE, and its message naming the statement.
std::pair<std::string, std::string> StatementFailure(pg_conn* conn, const PGresult* r, const std::string& sql) {
  const std::string state = r ? Field(r, PG_DIAG_SQLSTATE) : "";
  std::string message = r ? Field(r, PG_DIAG_MESSAGE_PRIMARY) : "";
  if (message.empty()) message = PQerrorMessage(conn);
  while (!message.empty() && IsBlank(message.back())) message.pop_back();
  return {state, message + " in \"" + FirstLine(sql) + "\""};
}

[[noreturn]] void Throw(const std::pair<std::string, std::string>& failure) {
  // lock_not_available (a lock_timeout or NOWAIT), deadlock_detected, serialization_failure.
  const std::string& state = failure.first;
  if (state == "55P03" || state == "40P01" || state == "40001") throw LockConflict(failure.second + ".");
  if (state == "08006") throw ConnectionLost(failure.second);
  throw DbError(failure.second, state == "53200" ? kOutOfMemory : 0);
}

}  // namespace

void Session::Answer::Free::operator()(pg_result* r) const { PQclear(r); }

// Only a result that returns rows has columns: a command's, or none at all, has none.
int Session::Answer::ColumnCount() const {
  return result_ && PQresultStatus(result_.get()) == PGRES_TUPLES_OK ? PQnfields(result_.get()) : 0;
}
int Session::Answer::RowCount() const {
  return result_ && PQresultStatus(result_.get()) == PGRES_TUPLES_OK ? PQntuples(result_.get()) : 0;
}
const char* Session::Answer::ColumnName(int column) const { return PQfname(result_.get(), column); }
unsigned Session::Answer::Type(int column) const { return PQftype(result_.get(), column); }
unsigned Session::Answer::Table(int column) const { return PQftable(result_.get(), column); }
int Session::Answer::TableColumn(int column) const { return PQftablecol(result_.get(), column); }
bool Session::Answer::IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
std::string_view Session::Answer::Text(int row, int column) const {
  return {PQgetvalue(result_.get(), row, column), static_cast<size_t>(PQgetlength(result_.get(), row, column))};
}
std::optional<std::string> Session::Answer::Copy(int row, int column) const {
  if (IsNull(row, column)) return std::nullopt;
  return std::string(Text(row, column));
}

bool Session::Answer::HasColumns(const std::vector<std::string>& names, const std::vector<unsigned>& types,
                                 const std::vector<unsigned>& tables, const std::vector<int>& tableColumns) const {
  const int count = ColumnCount();
  if (static_cast<size_t>(count) != names.size()) return false;
  const PGresult* r = result_.get();
  // The numbers first: a result of another shape mostly differs there, and they cost least.
  for (int c = 0; c < count; ++c) {
    const size_t i = static_cast<size_t>(c);
    if (PQftype(r, c) != types[i] || PQftable(r, c) != tables[i] || PQftablecol(r, c) != tableColumns[i]) return false;
  }
  for (int c = 0; c < count; ++c) {
    if (std::strcmp(PQfname(r, c), names[static_cast<size_t>(c)].c_str()) != 0) return false;
  }
  return true;
}

Session::Rows Session::Answer::ToRows() const {
  Rows out;
  const int columns = ColumnCount(), rows = RowCount();
  for (int c = 0; c < columns; ++c) {
    out.columns.emplace_back(ColumnName(c));
    out.types.push_back(Type(c));
    out.tables.push_back(Table(c));
    out.tableColumns.push_back(TableColumn(c));
  }
  out.rows.resize(rows);
  for (int row = 0; row < rows; ++row) {
    out.rows[row].reserve(columns);
    for (int c = 0; c < columns; ++c) out.rows[row].push_back(Copy(row, c));
  }
  return out;
}

void Session::ForgetStatements() {
  ReadAnswers();
  if (prepared_.empty()) return;
  prepared_.clear();
  ResultPtr r(PQexec(conn_, "DEALLOCATE ALL"));
}

std::string Session::Option(const std::string& keyword) const {
  std::string value;
  PQconninfoOption* options = PQconninfo(conn_);
  for (PQconninfoOption* o = options; o && o->keyword; ++o) {
    if (keyword == o->keyword && o->val) value = o->val;
  }
  PQconninfoFree(options);
  return value;
}

bool Session::Lost() const { return conn_ && (ended_ || PQstatus(conn_) == CONNECTION_BAD); }

void Session::ReopenWhenLost(std::function<bool()> allowed, std::function<void()> setUp) {
  mayReopen_ = std::move(allowed);
  setUp_ = std::move(setUp);
}

std::string Session::LostMessage() const {
  // libpq's account, one line: what the server said as it ended the session, or what the
  // network did.
  std::string why;
  for (const char* c = PQerrorMessage(conn_); *c; ++c) {
    // A line that goes on (indented) joins the one before it; other lines are parted by "; ".
    const char* sep = *c == '\n' ? (c[1] == '\t' || c[1] == ' ' ? " " : "; ") : IsBlank(*c) ? " " : nullptr;
    if (!sep) {
      why += *c;
    } else if (!why.empty() && why.back() != ' ') {
      why += sep;
    }
  }
  while (!why.empty() && (why.back() == ' ' || why.back() == ';' || why.back() == '.')) why.pop_back();
  return "The connection to the database server (" + shown_ + ") was lost" + (why.empty() ? "" : ": " + why) +
         ". What was being saved when it was lost may not have been kept; the next step connects again.";
}

std::pair<std::string, std::string> Session::FailureOf(const pg_result* r, const std::string& sql) {
  std::pair<std::string, std::string> failure = StatementFailure(conn_, r, sql);
  NoteEnd(r);
  // connection_failure: the callers' retry rules take it for no lock conflict.
  if (Lost()) {
    lostMessage_ = LostMessage();
    return {"08006", lostMessage_};
  }
  return failure;
}

void Session::NoteEnd(const pg_result* r) {
  // The server ending the session (an administrator, a shutdown or a crash) says so before the
  // connection closes.
  if (!r) return;
  const std::string state = Field(r, PG_DIAG_SQLSTATE);
  ended_ = ended_ || state.starts_with("08") || state == "57P01" || state == "57P02";
}

void Session::ReopenIfLost() {
  if (settingUp_ || (!Lost() && !setUpPending_)) return;
  // The loss as it was first met: libpq's words change once the connection is gone.
  if (!mayReopen_ || !mayReopen_()) throw ConnectionLost(lostMessage_.empty() ? LostMessage() : lostMessage_);
  if (Lost()) {
    // The answers of what was sent before the end are read as failures; none is raised now.
    ReadAnswers();
    failure_.reset();
    PQreset(conn_);
    ended_ = false;
    prepared_.clear();
    sentInTransaction_ = false;
    if (PQstatus(conn_) != CONNECTION_OK) {
      std::string why = PQerrorMessage(conn_);
      while (!why.empty() && IsBlank(why.back())) why.pop_back();
      throw DbError("The database server (" + shown_ + ") cannot be reached: " + why);
    }
    PQsetClientEncoding(conn_, "UTF8");
    setUpPending_ = true;
  }
  settingUp_ = true;
  try {
    setUp_();
  } catch (...) {
    settingUp_ = false;
    throw;
  }
  settingUp_ = false;
  setUpPending_ = false;
}

Session::Answer Session::Run(const std::string& sql, const std::vector<Value>& params) {
  ReopenIfLost();
  // Behind statements sent before, a statement kept prepared goes after them at once: the server
  // runs it when it is done with them, without a round trip in between. Their answers come
  // first; a failure among them is this call's. A write goes so only inside a transaction: a
  // failure before it fails the transaction, and the write is never kept. Outside one it must
  // not run when one of them failed.
  if (!inFlight_.empty() && !failure_ && prepared_.count(sql) &&
      (FirstWord(sql) == "SELECT" || (sentInTransaction_ && Preparable(sql)))) {
    const std::shared_ptr<Sent> sent = Enqueue(sql, params, true);
    ReadAnswers(sent.get());
    if (sent->failedState == "0A000") {
      // A table changed under the statement: outside a transaction it is prepared again below.
      ReadAnswers();
      if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        failure_.reset();
        if (auto found = prepared_.find(sql); found != prepared_.end()) {
          ResultPtr gone(PQexec(conn_, ("DEALLOCATE " + found->second).c_str()));
          prepared_.erase(found);
        }
        return Run(sql, params);
      }
    }
    RaiseFailure();
    command_ = std::move(sent->command);
    changes_ = sent->changes;
    return std::move(sent->answer);
  }
  ReadAnswers();
  RaiseFailure();
  const Parameters texts(params);
  const std::vector<const char*>& values = texts.values;
  const int count = static_cast<int>(values.size());
  ResultPtr r;
  if (Preparable(sql)) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      auto found = prepared_.find(sql);
      if (found == prepared_.end()) {
        if (prepared_.size() >= detail::CacheLimit(kMostPrepared)) ForgetStatements();
        const std::string name = "qv" + std::to_string(++preparedSerial_);
        r.reset(PQprepare(conn_, name.c_str(), sql.c_str(), count, nullptr));
        if (Failed(r.get())) break;
        found = prepared_.emplace(sql, name).first;
      }
      r.reset(PQexecPrepared(conn_, found->second.c_str(), count, values.data(), nullptr, nullptr, 0));
      // A table changed under the statement so that its result has other columns: prepared again.
      if (attempt == 0 && Failed(r.get()) && Field(r.get(), PG_DIAG_SQLSTATE) == "0A000" &&
          PQtransactionStatus(conn_) == PQTRANS_IDLE) {
        ResultPtr gone(PQexec(conn_, ("DEALLOCATE " + found->second).c_str()));
        prepared_.erase(found);
        continue;
      }
      break;
    }
  } else {
    r.reset(PQexecParams(conn_, sql.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0));
  }
  if (Failed(r.get())) Throw(FailureOf(r.get(), sql));
  command_ = PQcmdStatus(r.get());
  const char* affected = PQcmdTuples(r.get());
  changes_ = affected && *affected ? std::strtoll(affected, nullptr, 10) : 0;
  return Answer(r.release());
}

std::shared_ptr<const Session::Sent> Session::Send(const std::string& sql, const std::vector<Value>& params, bool alone) {
  return Enqueue(sql, params, alone);
}

std::shared_ptr<Session::Sent> Session::Enqueue(const std::string& sql, const std::vector<Value>& params, bool alone) {
  ReopenIfLost();
  if (inFlight_.size() >= kMostInFlight) ReadAnswers();
  if (inFlight_.empty()) {
    // What the server is in when the first is sent: the statements sent until every answer is
    // read stay inside that transaction (none of them begins or ends one).
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    sentInTransaction_ = status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
  }
  if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF && PQenterPipelineMode(conn_) != 1) {
    throw DbError("The database server (" + shown_ + ") took no statement: " + PQerrorMessage(conn_));
  }
  const Parameters texts(params);
  const std::vector<const char*>& values = texts.values;
  const int count = static_cast<int>(values.size());
  InFlight sent{sql, "", std::make_shared<Sent>()};
  bool ok = true;
  auto found = prepared_.find(sql);
  if (found == prepared_.end() && Preparable(sql) && prepared_.size() < detail::CacheLimit(kMostPrepared)) {
    sent.prepared = "qv" + std::to_string(++preparedSerial_);
    ok = PQsendPrepare(conn_, sent.prepared.c_str(), sql.c_str(), count, nullptr) == 1;
    found = prepared_.emplace(sql, sent.prepared).first;
  }
  if (ok && found != prepared_.end()) {
    ok = PQsendQueryPrepared(conn_, found->second.c_str(), count, values.data(), nullptr, nullptr, 0) == 1;
  } else if (ok) {
    ok = PQsendQueryParams(conn_, sql.c_str(), count, nullptr, values.data(), nullptr, nullptr, 0) == 1;
  }
  ok = ok && (!alone || PQpipelineSync(conn_) == 1);
  sent.synced = alone;
  if (!ok) {
    if (!sent.prepared.empty()) prepared_.erase(sql);
    throw DbError("The database server (" + shown_ + ") took no statement: " + PQerrorMessage(conn_));
  }
  inFlight_.push_back(sent);
  return sent.sent;
}

void Session::ReadAnswers(const Sent* until) {
  // The statements sent after the last sync get theirs: the server answers them now. Reading up
  // to a statement that a sync already follows needs none: the server answers it without one.
  bool synced = false;
  for (auto f = inFlight_.rbegin(); f != inFlight_.rend() && until && !synced; ++f) {
    synced = f->synced;
    if (f->sent.get() == until) break;
  }
  if (!synced && !inFlight_.empty() && !inFlight_.back().synced) {
    if (PQpipelineSync(conn_) != 1 && !failure_) failure_ = FailureOf(nullptr, inFlight_.back().sql);
    inFlight_.back().synced = true;
  }
  bool reached = false;
  while (!inFlight_.empty() && !reached) {
    InFlight f = std::move(inFlight_.front());
    reached = f.sent.get() == until;
    inFlight_.pop_front();
    f.sent->done = true;
    if (!f.prepared.empty()) {
      ResultPtr prepared(PQgetResult(conn_));
      if (prepared && Failed(prepared.get())) {
        if (PQresultStatus(prepared.get()) != PGRES_PIPELINE_ABORTED && !failure_) {
          failure_ = FailureOf(prepared.get(), f.sql);
        }
        prepared_.erase(f.sql);
      }
      if (prepared) ResultPtr end(PQgetResult(conn_));
    }
    ResultPtr r(PQgetResult(conn_));
    if (!r) {
      if (!failure_) failure_ = FailureOf(nullptr, f.sql);
      f.sent->lost = Lost();
      continue;
    }
    if (!Failed(r.get())) {
      f.sent->command = PQcmdStatus(r.get());
      const char* affected = PQcmdTuples(r.get());
      f.sent->changes = affected && *affected ? std::strtoll(affected, nullptr, 10) : 0;
      f.sent->answer = Answer(r.release());
    } else {
      if (PQresultStatus(r.get()) != PGRES_PIPELINE_ABORTED && !failure_) {
        failure_ = FailureOf(r.get(), f.sql);
        f.sent->failedState = failure_->first;
      }
      NoteEnd(r.get());
      f.sent->lost = Lost();
    }
    ResultPtr end(PQgetResult(conn_));
    if (f.synced) ResultPtr sync(PQgetResult(conn_));  // the sync that follows it
  }
  if (inFlight_.empty() && PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) PQexitPipelineMode(conn_);
}

void Session::RaiseFailure() {
  if (!failure_) return;
  const std::pair<std::string, std::string> failure = std::move(*failure_);
  failure_.reset();
  Throw(failure);
}

const Session::Answer& Session::Wait(const std::shared_ptr<const Sent>& sent) {
  // The answers sent after it stay unread: the server may still be working on them.
  if (!sent->done) ReadAnswers(sent.get());
  if (sent->lost) {
    failure_.reset();  // the same loss
    throw ConnectionLost(lostMessage_.empty() ? LostMessage() : lostMessage_);
  }
  RaiseFailure();
  return sent->answer;
}

void Session::Flush() {
  ReadAnswers();
  RaiseFailure();
}

}  // namespace db::remote

#include "platform/db/Query.h"

#include <algorithm>
#include <atomic>

#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Engine.h"

namespace db {

uint64_t SqlLines::NextVersion() {
  static std::atomic<uint64_t> version{0};
  return ++version;
}

uint64_t SqlLines::Version() const {
  if (changed_) {
    changed_ = false;
    if (lines_ != versioned_) {
      versioned_ = lines_;
      version_ = NextVersion();
    }
  }
  return version_;
}

std::string SqlLines::Text() const {
  std::string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) out += '\n';
    out += lines_[i];
  }
  return out;
}

void SqlLines::SetText(const std::string& text) {
  lines_.clear();
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t e = text.find('\n', pos);
    if (e == std::string::npos) e = text.size();
    std::string line = text.substr(pos, e - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (e < text.size() || !line.empty()) lines_.push_back(line);
    pos = e + 1;
  }
  Changed();
}

namespace {

// The parameter of params named name (without regard to case), or params.size(). Callers set a
// statement's parameters mostly in the same order each time, so the search starts after the
// parameter found last (next) and goes round.
size_t FindParam(const std::deque<Param>& params, std::string_view name, size_t& next) {
  if (next >= params.size()) next = 0;
  const auto from = params.begin() + static_cast<std::ptrdiff_t>(next);
  auto found = std::find_if(from, params.end(), [&](const Param& p) { return SameName(p.Name(), name); });
  if (found == params.end()) {
    found = std::find_if(params.begin(), from, [&](const Param& p) { return SameName(p.Name(), name); });
    if (found == from) return params.size();
  }
  next = static_cast<size_t>(found - params.begin()) + 1;
  return next - 1;
}

// The values of a query's parameters by name, for the statements that name them. A statement
// asks for its parameters in the same order every time it runs: found keeps the parameter that
// answered each ask of the last run, so a row is bound without a search of every parameter.
// trusted: the last run of the same plan answered every ask, and no parameter was taken away
// since (parameters are only ever added), so each ask is answered as then without comparing names.
struct ParamAsks {
  const std::deque<Param>& params;
  std::vector<size_t>& found;
  bool trusted;
  size_t ask = 0;

  const Value* Answer(std::string_view name) {
    if (ask == found.size()) {
      found.push_back(params.size());
      trusted = false;
    }
    const size_t at = ask++;
    size_t& i = found[at];
    if (!trusted && (i >= params.size() || !SameName(params[i].Name(), name))) {
      // Looked for after the parameter that answered the ask last time or, for a new ask, the
      // ask before it: a statement of many rows' values names its parameters in the order they
      // were set, so each is found at once rather than by a search of every parameter.
      const size_t after = i < params.size() ? i : at > 0 ? found[at - 1] : params.size();
      size_t next = after < params.size() ? after + 1 : 0;
      i = FindParam(params, name, next);
      if (i == params.size()) return nullptr;
    }
    return params[i].IsSet() ? &params[i].GetValue() : nullptr;
  }
};

}  // namespace

Query::Query(Connection* c) : conn_(c) {}

Query::~Query() = default;
Query::Query(Query&&) noexcept = default;
Query& Query::operator=(Query&&) noexcept = default;

void Query::SetConnection(Connection* c) {
  Close();
  conn_ = c;
}

Param& Query::ParamByName(std::string_view name) {
  // A few parameters are searched in turn; many are looked up by name, so that naming each of
  // n new parameters does not compare n names.
  constexpr size_t kSearchedInTurn = 16;
  size_t i;
  if (params_.size() <= kSearchedInTurn) {
    i = FindParam(params_, name, nextParam_);
  } else {
    for (size_t k = paramIndex_.size(); k < params_.size(); ++k) paramIndex_.try_emplace(params_[k].Name(), k);
    const auto found = paramIndex_.find(name);
    i = found == paramIndex_.end() ? params_.size() : found->second;
  }
  if (i < params_.size()) return params_[i];
  params_.emplace_back(std::string(name));
  return params_.back();
}

void Query::ClearParams() {
  params_.clear();
  paramIndex_.clear();
  nextParam_ = 0;
  bound_.clear();
  boundScript_.reset();
}

const std::shared_ptr<const detail::Script>& Query::ScriptOf(detail::Engine& engine) {
  if (!script_ || scriptSerial_ != engine.ScriptsSerial() || scriptLines_ != SQL.Version()) {
    const std::string text = SQL.Text();
    script_.reset();
    script_ = engine.ScriptOf(text);
    scriptSerial_ = engine.ScriptsSerial();
    scriptLines_ = SQL.Version();
    what_ = FirstLine(text);
  }
  return script_;
}

void Query::SendAhead(bool more) {
  if (!conn_) throw DbError("The query has no connection");
  detail::Engine& engine = conn_->impl_->Connected();
  const std::shared_ptr<const detail::Script> script = ScriptOf(engine);
  // Its own asks: the run's memo of them is left as the last run made it.
  std::vector<size_t> found;
  ParamAsks asks{params_, found, false};
  engine.SendAhead(*script, [a = &asks](std::string_view name) { return a->Answer(name); }, !more);
}

std::optional<Value> Query::NextRecordValue(std::string_view field) const {
  const Row* next = cursor_ ? cursor_->Peek() : nullptr;
  if (!next) return std::nullopt;
  const int column = FindColumn(field);
  if (column < 0) return std::nullopt;
  return detail::ValueOfCell((*next)[static_cast<size_t>(column)]);
}

int64_t Query::Run(bool keepRows, bool send) {
  if (!conn_) throw DbError("The query has no connection");
  Connection::Impl& c = *conn_->impl_;
  detail::Engine& engine = c.Connected();
  // The script is held while it runs: a statement of it may make the engine forget its scripts.
  const std::shared_ptr<const detail::Script> script = ScriptOf(engine);
  ParamAsks asks{params_, bound_, boundScript_ == script};
  // Trusted again only when this run answers every ask.
  boundScript_.reset();
  const detail::ParamSource source = [a = &asks](std::string_view name) { return a->Answer(name); };
  if (keepRows && UniDirectional) {
    std::vector<Row> first(1);
    bool hasRow = false;
    cursor_ = engine.OpenCursor(*script, source, first[0], &hasRow);
    boundScript_ = script;
    if (!hasRow) first.clear();
    ColumnSetPtr columns = cursor_->columns;
    if (!hasRow) EndCursor();  // nothing more to read: the statement is done
    SetResult(std::move(columns), std::move(first));
    forwardOnly_ = true;
    return 0;
  }
  detail::Result result;
  const int64_t changes = engine.Run(*script, source, keepRows ? &result : nullptr, send);
  boundScript_ = script;
  if (keepRows) SetResult(std::move(result.columns), std::move(result.rows));
  return changes;
}

void Query::Open() {
  Close();
  Run(true);
}

int64_t Query::ExecSQL() {
  Close();
  return Run(false);
}

void Query::Write() {
  Close();
  Run(false, true);
}

void Query::EndCursor() {
  if (cursor_ && conn_ && conn_->impl_->engine) conn_->impl_->engine->EndCursor(*cursor_);
  cursor_.reset();
}

void Query::Close() {
  cursor_.reset();
  forwardOnly_ = false;
  ClearResult();
}

bool Query::FetchNext() {
  if (!cursor_) return false;
  Connection::Impl& c = *conn_->impl_;
  if (!c.engine || c.generation != cursor_->generation) {
    cursor_.reset();
    throw DbError("The connection was closed while the query was read (" + what_ + ")");
  }
  if (rows_.size() != 1) {
    rows_.clear();
    rows_.AddRow(Columns().size());
  }
  if (cursor_->Next(rows_)) return true;
  EndCursor();  // at the end: the statement's read ends now, not when the query closes
  return false;
}

}  // namespace db

#include "platform/db/Query.h"

#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Sqlite.h"

namespace db {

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
}

namespace {

// The values of a query's parameters by name, for the statements that name them.
detail::ParamSource SourceOf(const std::deque<Param>& params) {
  return [&params](const std::string& name) -> const Value* {
    for (const Param& p : params) {
      if (SameName(p.Name(), name)) return p.IsSet() ? &p.GetValue() : nullptr;
    }
    return nullptr;
  };
}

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
  for (Param& p : params_) {
    if (SameName(p.Name(), name)) return p;
  }
  params_.emplace_back(std::string(name));
  return params_.back();
}

void Query::ClearParams() { params_.clear(); }

int64_t Query::Run(bool keepRows) {
  if (!conn_) throw DbError("The query has no connection");
  Connection::Impl& c = *conn_->impl_;
  if (!plan_ || planLines_ != SQL.Lines()) {
    const std::string text = SQL.Text();
    plan_.reset();
    plan_ = c.PlanOf(text);
    planLines_ = SQL.Lines();
    what_ = FirstLine(text);
  }
  // The plan is held while it runs: a statement of it may make the connection forget its plans.
  const std::shared_ptr<const detail::ScriptPlan> plan = plan_;
  if (keepRows && UniDirectional) {
    std::vector<Row> first(1);
    bool hasRow = false;
    cursor_ = c.OpenCursor(*plan, SourceOf(params_), first[0], &hasRow);
    if (!hasRow) first.clear();
    ColumnSetPtr columns = cursor_->columns;
    if (!hasRow) cursor_.reset();  // nothing more to read: the statement is done
    SetResult(std::move(columns), std::move(first));
    forwardOnly_ = true;
    return 0;
  }
  detail::Result result;
  const int64_t changes = c.RunPlan(*plan, SourceOf(params_), keepRows ? &result : nullptr);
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

void Query::Close() {
  cursor_.reset();
  forwardOnly_ = false;
  ClearResult();
}

bool Query::FetchNext() {
  if (!cursor_) return false;
  Connection::Impl& c = *conn_->impl_;
  if (!c.db || c.generation != cursor_->generation) {
    cursor_.reset();
    throw DbError("The connection was closed while the query was read (" + what_ + ")");
  }
  if (rows_.size() != 1) rows_.resize(1);
  if (detail::Step(c.db.get(), cursor_->stmt.get(), cursor_->shownSql)) {
    detail::ReadRow(cursor_->stmt.get(), rows_[0]);
    return true;
  }
  cursor_.reset();  // at the end: the statement's read ends now, not when the query closes
  return false;
}

}  // namespace db

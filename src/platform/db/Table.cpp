#include "platform/db/Table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Sqlite.h"
#include "platform/db/server/ServerEngine.h"

namespace db {
namespace {

using detail::Join;

// "expr DESC" -> "expr".
std::string WithoutDirection(const std::string& term) {
  const std::vector<SqlToken> sig = Significant(Tokenize(term));
  if (!sig.empty() && (sig.back().Is("ASC") || sig.back().Is("DESC"))) {
    std::string t = term.substr(0, term.rfind(sig.back().text));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  return term;
}

// The terms of CREATE INDEX ... ON t ( a, b DESC, upper(c) ) [WHERE condition]; the condition goes to *where.
std::vector<std::string> IndexTerms(const std::string& createSql, std::string* where) {
  const std::vector<SqlToken> sig = Significant(Tokenize(createSql));
  size_t i = 0;
  while (i < sig.size() && !sig[i].Is("ON")) ++i;
  i += 2;  // ON name
  std::vector<std::string> terms;
  if (i >= sig.size() || !sig[i].Is("(")) return terms;
  std::string cur;
  int depth = 0;
  for (++i; i < sig.size(); ++i) {
    if (sig[i].Is("(")) ++depth;
    if (sig[i].Is(")") && depth-- == 0) {
      for (size_t k = i + 1; k < sig.size(); ++k) *where += (k == i + 1 ? "" : " ") + sig[k].text;
      if (!where->empty()) *where = "(" + where->substr(where->find(' ') + 1) + ")";  // drop WHERE
      break;
    }
    if (depth == 0 && sig[i].Is(",")) {
      terms.push_back(cur);
      cur.clear();
      continue;
    }
    cur += (cur.empty() || sig[i].Is("(") || sig[i].Is(")") || sig[i].Is(",") || cur.back() == '(' ? "" : " ") + sig[i].text;
  }
  if (!cur.empty()) terms.push_back(cur);
  return terms;
}

}  // namespace

Table::Table(Connection* c, std::string tableName) : TableName(std::move(tableName)), conn_(c) {}

Table::~Table() {
  if (master_) std::erase(master_->details_.tables, this);
  try {
    Close();
  } catch (const DbError&) {
    // The record lock stays behind as a stale lock of this connection.
  }
}

void Table::SetConnection(Connection* c) {
  Close();
  conn_ = c;
}

Connection::Impl& Table::Conn() const {
  if (!conn_) throw DbError("The table " + TableName + " has no connection");
  return *conn_->impl_;
}

void Table::Open() {
  Close();
  Connection::Impl& c = Conn();
  if (!conn_->IsConnected()) conn_->Connect();
  schema_ = c.server ? c.server->ServerSchemaOf(TableName) : c.SchemaOf(TableName);
  if (schema_.empty()) throw DbError("Table \"" + TableName + "\" does not exist");
  // The cuts of an attached file's table are made by the file's own connections; they fire for
  // writes through this one all the same. On the server every table has its cuts from the start.
  if (schema_ == "main" && !c.server) {
    try {
      c.InstallTriggers(TableName, false);
    } catch (const DbError&) {
      // Another connection is writing; the triggers come with the next open or DDL.
    }
  }
  what_ = TableName;
  ResolveIndex();
  autoIncColumn_.clear();
  tableColumns_.reset();
  if (c.server) {
    autoIncColumn_ = c.server->ServerAutoIncColumn(schema_, TableName);
  } else if (const Cell create =
      detail::QueryCell(c.Db(),
                        "SELECT sql FROM " + QuoteName(schema_) +
                            ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                        {Value(TableName)});
             detail::Lower(create.text).find("autoincrement") != std::string::npos) {
    const Cell pk = detail::QueryCell(c.Db(), "SELECT name FROM pragma_table_info(?1) WHERE pk = 1", {Value(TableName)});
    if (!pk.IsNull()) autoIncColumn_ = detail::Lower(pk.text);
  }
  if (rangeForOpen_ && keys_.empty()) {
    rangeForOpen_ = false;
    throw DbError("SetRange needs an index order on table " + TableName);
  }
  hasRange_ = rangeForOpen_;
  if (!hasRange_) {
    rangeFrom_.clear();
    rangeTo_.clear();
  }
  rangeForOpen_ = false;
  following_ = false;
  // A detail reads only its master's rows, never the whole table first.
  if (master_ && !keys_.empty()) TakeMasterRange();
  // A range asks for its rows; any other table reads them when they are first needed.
  Load(0, hasRange_ ? Reach::Whole : Reach::None);
  state_ = State::Browse;
}

void Table::Close() {
  if (state_ == State::Insert || state_ == State::Edit) Cancel();
  sentInsert_.reset();
  sentRecord_.reset();
  sentEdit_.reset();
  UnlockRecord();
  following_ = false;
  ClearResult();
  rowids_.clear();
  rowIndex_.clear();
  stale_ = false;
  reach_ = Reach::Whole;
  windowWhere_.clear();
  windowBinds_.clear();
  state_ = State::Inactive;
}

void Table::ResolveIndex() {
  order_.clear();
  keys_.clear();
  indexWhere_.clear();
  if (IndexName.empty()) return;
  Connection::Impl& c = Conn();
  std::optional<std::vector<std::string>> terms;
  if (c.server) {
    terms = c.server->ServerIndexTerms(schema_, TableName, IndexName, &indexWhere_);
  } else if (const Cell sql = detail::QueryCell(c.Db(),
                        "SELECT sql FROM " + QuoteName(schema_) +
                            ".sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1 "
                            "COLLATE NOCASE AND (name = ?2 COLLATE NOCASE OR name = ?3 COLLATE NOCASE)",
                        {Value(TableName), Value(TableName + "$" + IndexName), Value(IndexName)});
             !sql.IsNull()) {
    terms = IndexTerms(sql.text, &indexWhere_);
  }
  if (terms) {
    order_ = std::move(*terms);
  } else {
    // Field names "A;B".
    const std::vector<std::string> cols = conn_->TableColumns(TableName);
    std::string part;
    for (size_t i = 0; i <= IndexName.size(); ++i) {
      if (i < IndexName.size() && IndexName[i] != ';') {
        part += IndexName[i];
        continue;
      }
      const std::string want = detail::Lower(part);
      auto it = std::find_if(cols.begin(), cols.end(), [&](const std::string& c) { return detail::Lower(c) == want; });
      if (it == cols.end()) {
        order_.clear();
        throw DbError("Index \"" + IndexName + "\" not found for table " + TableName);
      }
      order_.push_back(QuoteName(*it));
      part.clear();
    }
  }
  for (const std::string& t : order_) keys_.push_back(WithoutDirection(t));
}

void Table::SetIndex(const std::string& indexName) {
  IndexName = indexName;
  if (!active_) return;
  SettleBeforeRead();
  ResolveIndex();
  Load(CurrentRowid(), reach_);
}

Value Table::KeyValue(size_t part, const Value& v) const {
  // Text keys on a date column are compared as the column stores them.
  if (v.kind != Value::Kind::Text || part >= keys_.size()) return v;
  const std::vector<SqlToken> sig = Significant(Tokenize(keys_[part]));
  if (sig.size() != 1) return v;
  const int col = FindColumn(sig[0].Name());
  if (col < 0) return v;
  if (Columns()[col].kind == ColumnKind::Date) {
    if (auto d = Date::Parse(v.text)) return Value(*d);
  } else if (Columns()[col].kind == ColumnKind::TimeStamp) {
    if (auto dt = DateTime::Parse(v.text)) return Value(*dt);
  }
  return v;
}

std::string Table::FilterWhere(std::vector<Value>& binds) const {
  auto bound = [&](const std::vector<Value>& values, const char* op) {
    const size_t n = std::min(values.size(), keys_.size());
    if (n == 0) return std::string();
    std::vector<std::string> qs, ks(keys_.begin(), keys_.begin() + n);
    for (size_t i = 0; i < n; ++i) {
      binds.push_back(KeyValue(i, values[i]));
      qs.push_back("?");
    }
    return "(" + Join(ks, ", ") + ") " + op + " (" + Join(qs, ", ") + ")";
  };
  std::vector<std::string> conds;
  if (!indexWhere_.empty()) conds.push_back(indexWhere_);
  if (!hasRange_) return Join(conds, " AND ");
  if (std::string lo = bound(rangeFrom_, ">="); !lo.empty()) conds.push_back(lo);
  if (std::string hi = bound(rangeTo_, "<="); !hi.empty()) conds.push_back(hi);
  return Join(conds, " AND ");
}

void Table::Load(int64_t keepRowid, Reach reach) {
  // The rows read now hold an edit sent before (the server runs it first); its failure is raised
  // by this read.
  sentEdit_.reset();
  Connection::Impl& c = Conn();
  // A master's details follow its current record: it has one to follow.
  if (reach == Reach::None && !details_.tables.empty()) reach = Reach::Whole;
  std::vector<Value> binds;
  std::string where = FilterWhere(binds);
  if (reach == Reach::Window) {
    where = where.empty() ? windowWhere_ : "(" + where + ") AND " + windowWhere_;
    binds.insert(binds.end(), windowBinds_.begin(), windowBinds_.end());
  }
  std::vector<std::string> order = order_;
  order.push_back("rowid");
  // None: the statement describes the columns and reads no row.
  const std::string sql = "SELECT rowid, * FROM " + QuoteName(TableName) + (where.empty() ? "" : " WHERE " + where) +
                          " ORDER BY " + Join(order, ", ") + (reach == Reach::None ? " LIMIT 0" : "");
  reach_ = reach;
  // The rows' cells go to one store of blocks, not to a vector each.
  Rows rows;
  rowids_.clear();
  rowIndex_.clear();
  ColumnSetPtr described;
  if (c.server) {
    loadedWrites_ = c.server->serverWrites;
    replacedRowid_ = 0;
    // The record number and the fields go from the server's answer straight into their places.
    const detail::ServerEngine::ServerRead read = c.server->ServerQuery(sql, binds);
    const size_t count = static_cast<size_t>(read.answer.RowCount());
    const size_t width = read.columns->kept.size() - 1;
    rowids_.reserve(count);
    if (count > 0) rows.Reserve(count, width);
    for (size_t row = 0; row < count; ++row) {
      Cell rowid;
      detail::ServerEngine::ReadServerRow(read.answer, *read.columns, static_cast<int>(row), {&rowid, 1});
      rowids_.push_back(rowid.integer);
      detail::ServerEngine::ReadServerRow(read.answer, *read.columns, static_cast<int>(row), rows.AddRow(width), 1);
    }
    std::vector<Column> columns(read.columns->set->Columns().begin() + 1, read.columns->set->Columns().end());
    if (!describedColumns_ || describedColumns_->Columns().size() != columns.size() ||
        !std::equal(columns.begin(), columns.end(), describedColumns_->Columns().begin(),
                    [](const Column& a, const Column& b) {
                      return a.name == b.name && a.kind == b.kind && a.width == b.width;
                    })) {
      described = std::make_shared<const ColumnSet>(std::move(columns));
    } else {
      described = describedColumns_;
    }
  } else {
    // A detail reads its rows at every move of its master: the statement is kept prepared.
    sqlite3* d = c.Db();
    detail::StatementLease st(c, sql);
    for (size_t i = 0; i < binds.size(); ++i) detail::Bind(st.get(), static_cast<int>(i + 1), binds[i]);
    const size_t width = static_cast<size_t>(std::max(0, sqlite3_column_count(st.get()) - 1));
    while (detail::Step(d, st.get(), sql)) {
      rowids_.push_back(sqlite3_column_int64(st.get(), 0));
      detail::ReadRow(st.get(), rows.AddRow(width), 1);
    }
    described = st.Columns(1);
  }
  rowIndex_.reserve(rowids_.size());
  for (size_t i = 0; i < rowids_.size(); ++i) rowIndex_[rowids_[i]] = static_cast<int>(i);
  if (described != describedColumns_ || !tableColumns_) {
    // The AutoInc field: the INTEGER PRIMARY KEY AUTOINCREMENT column, found when the table opened.
    std::vector<Column> cols = described->Columns();
    for (Column& c : cols) {
      if (!autoIncColumn_.empty() && detail::Lower(c.name) == autoIncColumn_) c.kind = ColumnKind::AutoInc;
    }
    tableColumns_ = std::make_shared<const ColumnSet>(std::move(cols));
    describedColumns_ = described;
  }
  SetResult(tableColumns_, std::move(rows));
  stale_ = false;
  auto it = rowIndex_.find(keepRowid);
  if (keepRowid != 0 && it != rowIndex_.end()) {
    pos_ = it->second;
    bof_ = pos_ == 0;
  }
  NotifyDetails();
}

void Table::Refresh() {
  RequireActive();
  SettleBeforeRead();
  Load(CurrentRowid(), reach_);
}

int64_t Table::CurrentRowid() const {
  if (state_ == State::Edit) return editRowid_;
  if (stale_) return PostedRowid();
  if (rows_.empty() || pos_ < 0 || pos_ >= static_cast<int>(rowids_.size())) return 0;
  return rowids_[pos_];
}

std::span<const Cell> Table::CurrentRow() const {
  if (state_ == State::Insert || state_ == State::Edit) return buffer_;
  if (stale_) {
    // The record as the database keeps it (defaults, numbers it assigned, cut values) is read
    // when a field of the posted record is first read, not at every Post.
    if (!postedRead_) {
      postedRow_ = const_cast<Table*>(this)->PostedRecord();
      postedRead_ = true;
    }
    return postedRow_;
  }
  // The first record of a table whose rows were not read yet.
  if (reach_ == Reach::None && state_ == State::Browse) const_cast<Table*>(this)->Load(0);
  TakeSentEdit();
  return DataSet::CurrentRow();
}

Cell* Table::WritableCell(int index) {
  if (state_ != State::Insert && state_ != State::Edit) {
    throw DbError("Table " + TableName + " is not in edit or insert mode");
  }
  changed_.at(index) = true;
  return &buffer_.at(index);
}

void Table::BeforeMove() {
  if (state_ == State::Insert || state_ == State::Edit) Post();
  EnsureFresh();
}

void Table::EnsureFresh() {
  if (stale_ && state_ == State::Browse) {
    const int64_t posted = PostedRowid();
    if (Partial()) {
      // A table read in part stays so: it holds the posted record, and reads on from there.
      windowWhere_ = "rowid = ?";
      windowBinds_ = {Value(posted)};
      Load(posted, Reach::Window);
    } else {
      Load(posted);
    }
  } else if (reach_ == Reach::None && state_ == State::Browse) {
    Load(0);
  }
  TakeSentEdit();
}

void Table::SettleBeforeRead() {
  if (state_ == State::Insert || state_ == State::Edit) Post();
  // A table read in part is read anew by the caller, whatever it held: it reads nothing now
  // (a posted record is still made its window first, so that the caller stays on it).
  if (Partial() && !stale_) {
    TakeSentEdit();
  } else {
    EnsureFresh();
  }
}

void Table::ReadRest() {
  if (Partial()) Load(CurrentRowid());
}

void Table::TakeSentEdit() const {
  if (!sentEdit_) return;
  const SentEdit edit = std::move(*sentEdit_);
  sentEdit_.reset();
  if (!conn_ || !conn_->impl_->server) return;  // the session has ended since
  // A failure of the write is raised here, once.
  const remote::Session::Answer& answer = conn_->impl_->server->session->Wait(edit.sent);
  Row row = conn_->impl_->server->ServerSentRecord(edit.sql, answer);
  auto it = rowIndex_.find(edit.rowid);
  if (row.empty() || it == rowIndex_.end()) return;
  Table* self = const_cast<Table*>(this);
  self->rows_.Replace(it->second, std::move(row));
  self->replacedRowid_ = edit.rowid;
  self->replacedWrites_ = edit.writes;
}

int64_t Table::PostedRowid() const {
  if (!sentInsert_) return postedRowid_;
  const std::shared_ptr<const remote::Session::Sent> sent = std::move(sentInsert_);
  sentInsert_.reset();
  if (!conn_ || !conn_->impl_->server) return postedRowid_ = 0;  // the session has ended since
  const remote::Session::Answer& answer = conn_->impl_->server->session->Wait(sent);
  postedRowid_ = 0;
  for (int c = 0; c < answer.ColumnCount() && answer.RowCount() > 0; ++c) {
    if (std::strcmp(answer.ColumnName(c), "rowid") != 0) continue;
    if (!answer.IsNull(0, c)) postedRowid_ = std::strtoll(answer.Text(0, c).data(), nullptr, 10);
    break;
  }
  return postedRowid_;
}

Row Table::PostedRecord() {
  const int64_t rowid = PostedRowid();
  const std::shared_ptr<const remote::Session::Sent> sent = std::move(sentRecord_);
  sentRecord_.reset();
  if (sent && rowid != 0 && conn_ && conn_->impl_->server && conn_->impl_->server->serverWrites == sentRecordWrites_) {
    Row row = Conn().server->ServerSentRecord(sentRecordSql_, conn_->impl_->server->session->Wait(sent));
    if (!row.empty()) {
      postedRowWrites_ = sentRecordWrites_;
      return row;
    }
  }
  Row row = ReadRow(rowid);
  if (conn_ && conn_->impl_->server) postedRowWrites_ = conn_->impl_->server->serverWrites;
  return row;
}

Row Table::ReadRow(int64_t rowid) {
  const std::string sql = "SELECT * FROM " + QuoteName(TableName) + " WHERE rowid = ?1";
  if (Conn().server) {
    detail::Result read = Conn().server->ServerRun(sql, {Value(rowid)});
    return read.rows.empty() ? Row() : std::move(read.rows[0]);
  }
  sqlite3* d = Conn().Db();
  detail::StatementLease st(Conn(), sql);
  detail::Bind(st.get(), 1, Value(rowid));
  Row row;
  if (detail::Step(d, st.get(), sql)) detail::ReadRow(st.get(), row);
  return row;
}

bool Table::FindKey(const std::vector<Value>& keyValues) {
  RequireActive();
  SettleBeforeRead();
  if (keys_.empty()) throw DbError("FindKey needs an index order on table " + TableName);
  if (keyValues.empty() || keyValues.size() > keys_.size()) {
    throw DbError("FindKey: " + std::to_string(keyValues.size()) + " key values for an index of " +
                  std::to_string(keys_.size()) + " fields (" + TableName + ")");
  }
  std::vector<Value> binds;
  std::vector<std::string> conds;
  for (size_t i = 0; i < keyValues.size(); ++i) {
    conds.push_back(keys_[i] + " = ?");
    binds.push_back(KeyValue(i, keyValues[i]));
  }
  const std::string keyWhere = Join(conds, " AND ");
  const std::vector<Value> keyBinds = binds;
  if (std::string range = FilterWhere(binds); !range.empty()) conds.push_back(range);
  std::vector<std::string> order = order_;
  order.push_back("rowid");
  const std::string sql = "SELECT rowid FROM " + QuoteName(TableName) + " WHERE " + Join(conds, " AND ") + " ORDER BY " +
                          Join(order, ", ") + " LIMIT 1";
  const Cell found = Conn().server ? Conn().server->ServerCell(sql, binds) : detail::QueryCell(Conn().Db(), sql, binds);
  if (found.IsNull()) return false;
  auto it = rowIndex_.find(found.integer);
  if (Partial() && (it == rowIndex_.end() || stale_)) {
    // Only the records of the key are read: the first of them is the one found.
    windowWhere_ = "(" + keyWhere + ")";
    windowBinds_ = keyBinds;
    Load(found.integer, Reach::Window);
    it = rowIndex_.find(found.integer);
    if (it == rowIndex_.end()) return false;
  } else if (it == rowIndex_.end()) {
    Load(found.integer);  // added by another connection since we read the rows
    it = rowIndex_.find(found.integer);
    if (it == rowIndex_.end()) return false;
  }
  pos_ = it->second;
  eof_ = bof_ = false;
  NotifyDetails();
  return true;
}

void Table::SetRange(const std::vector<Value>& from, const std::vector<Value>& to) {
  if (!Active()) {
    // Kept for the next Open, which reads only these rows.
    rangeFrom_ = from;
    rangeTo_ = to;
    rangeForOpen_ = true;
    return;
  }
  SettleBeforeRead();
  if (keys_.empty()) throw DbError("SetRange needs an index order on table " + TableName);
  rangeFrom_ = from;
  rangeTo_ = to;
  hasRange_ = true;
  Load(0);
}

void Table::CancelRange() {
  RequireActive();
  SettleBeforeRead();
  hasRange_ = false;
  rangeFrom_.clear();
  rangeTo_.clear();
  Load(CurrentRowid(), reach_);
}

void Table::Append() {
  RequireActive();
  // Posts a pending edit but does not re-read the rows: appending many records stays cheap.
  if (state_ == State::Insert || state_ == State::Edit) Post();
  buffer_.assign(Columns().size(), Cell{});
  changed_.assign(Columns().size(), false);
  state_ = State::Insert;
}

void Table::Edit() {
  RequireActive();
  if (state_ == State::Edit || state_ == State::Insert) return;
  // The record just posted stays the current record: without a range or an index condition it
  // is one of the table's rows wherever they are read again, so it is edited without reading
  // the whole table first (which made every edit after an append cost a read of all its rows).
  if (!(stale_ && !hasRange_ && indexWhere_.empty())) EnsureFresh();
  const int64_t rowid = CurrentRowid();
  if (rowid == 0) throw DbError("Table " + TableName + " has no current record to edit");
  Connection::Impl& c = Conn();
  if (c.server && stale_ && postedInTransaction_ && c.inTransaction && rowid == postedRowid_) {
    // A record this connection appended in the open transaction, which nothing wrote since it
    // was read back, is edited as it was read: no other session sees it, so none holds or
    // changes it. Its lock is taken without waiting; were another session to hold that number,
    // the guard would refuse the write and the transaction would keep nothing.
    const std::span<const Cell> posted = CurrentRow();
    if (!posted.empty() && c.server->ServerUnwrittenSince(TableName, postedRowWrites_, rowid)) {
      EditAsRead(posted, rowid);
      return;
    }
  }
  const uint64_t read = rowid == replacedRowid_ ? replacedWrites_ : loadedWrites_;
  if (c.server && !stale_ && c.inTransaction && c.server->serverWriteLock && read >= c.server->serverWriteLockAt &&
      c.server->ServerUnwrittenSince(TableName, read, rowid)) {
    // A record read (or written back) in the open transaction after it took the write lock,
    // which this connection has not written since, is edited as it was read: until the commit no
    // other workstation writes the practice's tables. Its lock is taken without waiting; were
    // another session to hold the record, the guard would refuse the write and the transaction
    // would keep nothing.
    const std::span<const Cell> record = CurrentRow();
    if (!record.empty()) {
      EditAsRead(record, rowid);
      return;
    }
  }
  Row row;
  if (c.server && RecordLocks) {
    row = c.server->ServerEditRecord(TableName, rowid);
  } else {
    if (RecordLocks) c.TakeRecordLock(TableName, rowid);
    row = ReadRow(rowid);
  }
  if (row.empty()) {
    if (RecordLocks && rowid != HeldRowid()) c.ReleaseRecordLock(TableName, rowid);
    throw DbError("The record of table " + TableName + " was deleted by another user");
  }
  buffer_ = std::move(row);
  changed_.assign(Columns().size(), false);
  editRowid_ = rowid;
  editGeneration_ = c.generation;
  state_ = State::Edit;
}

void Table::EditAsRead(std::span<const Cell> record, int64_t rowid) {
  if (RecordLocks) Conn().server->ServerSendRecordLock(TableName, rowid);
  buffer_.assign(record.begin(), record.end());
  changed_.assign(Columns().size(), false);
  editRowid_ = rowid;
  editGeneration_ = Conn().generation;
  state_ = State::Edit;
}

namespace {

// The INSERT (insert true) or UPDATE that writes the changed columns of a record of table; an
// UPDATE of no column is none (empty).
std::string PostStatementOf(bool insert, const std::string& table, const std::vector<Column>& columns,
                            const std::vector<bool>& changed, const std::vector<detail::ColumnCut>* cuts) {
  std::vector<std::string> names;
  std::vector<std::string> plainNames;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (!changed[i]) continue;
    names.push_back(QuoteName(columns[i].name));
    plainNames.push_back(columns[i].name);
  }
  if (insert) {
    std::string sql = "INSERT INTO " + QuoteName(table);
    if (names.empty()) return sql + " DEFAULT VALUES";
    std::vector<std::string> qs(names.size(), "?");
    for (size_t i = 0; cuts && i < names.size(); ++i) {
      if (const detail::ColumnCut* c = detail::FindCut(*cuts, plainNames[i])) qs[i] = detail::CutExpression("?", *c);
    }
    return sql + " (" + Join(names, ", ") + ") VALUES (" + Join(qs, ", ") + ")";
  }
  if (names.empty()) return "";
  for (std::string& n : names) n += " = ?";
  return "UPDATE " + QuoteName(table) + " SET " + Join(names, ", ") + " WHERE rowid = ?";
}

}  // namespace

void Table::Post() {
  if (state_ != State::Insert && state_ != State::Edit) return;
  Connection::Impl& c = Conn();
  if (state_ == State::Edit && c.server && (c.server->session->Lost() || c.generation != editGeneration_)) {
    // The record's lock ended with the session the server ended: another workstation may have
    // changed the record since, so the edit is not written over it.
    state_ = State::Browse;
    buffer_.clear();
    throw ConnectionLost("The connection to the database server was lost while a record of table " + TableName +
                         " was being edited: the edit was not saved. Edit the record again.");
  }
  std::vector<const Cell*> cells;
  cells.reserve(Columns().size());
  for (size_t i = 0; i < Columns().size(); ++i) {
    if (changed_[i]) cells.push_back(&buffer_[i]);
  }
  int64_t rowid = editRowid_;
  // A table whose file does not cut inserted values has them cut here.
  // The server's tables cut every write themselves.
  std::shared_ptr<const Connection::Impl::TableCuts> cuts;
  if (state_ == State::Insert && !c.server) cuts = c.CutsForInsert("", TableName);
  const bool server = c.server != nullptr;
  auto fits = [&](const PostStatement& made) {
    return made.state == state_ && made.columns == columns_ && made.changed == changed_ && made.cuts == cuts &&
           made.server == server && made.table == TableName;
  };
  auto made = std::find_if(postStatements_.begin(), postStatements_.end(), fits);
  if (made == postStatements_.end()) {
    // The oldest gives way: the statements of other tables or other columns than now are those.
    if (postStatements_.size() >= kKeptPostStatements) postStatements_.erase(postStatements_.begin());
    postStatements_.push_back(
        {state_, TableName, columns_, changed_, cuts, server,
         PostStatementOf(state_ == State::Insert, TableName, Columns(), changed_, cuts ? &cuts->columns : nullptr)});
    made = postStatements_.end() - 1;
  }
  const std::string& sql = made->sql;
  // On the server an edited record comes back with the write, and the end of the edit releases
  // its lock in the same round trip.
  bool released = false;
  bool sentInsert = false;  // appended without waiting (inside a transaction or a private copy)
  Row writtenRow;
  std::shared_ptr<const remote::Session::Sent> sent;
  if (!sql.empty() && c.server && state_ == State::Insert && c.server->ServerSends(TableName)) {
    // Appending many records costs no round trip each: the number comes when it is asked for.
    std::vector<Value> values;
    for (const Cell* cell : cells) values.push_back(detail::ValueOfCell(*cell));
    sentRecordSql_ = sql + " RETURNING *";
    sent = c.server->ServerSendRecord(sentRecordSql_, values, TableName, 0);
    sentRecordWrites_ = c.server->serverWrites;
    sentInsert = true;
    rowid = 0;
  } else if (!sql.empty() && c.server) {
    std::vector<Value> values;
    for (const Cell* cell : cells) values.push_back(detail::ValueOfCell(*cell));
    if (state_ == State::Edit) values.emplace_back(rowid);
    released = state_ == State::Edit && RecordLocks && rowid != HeldRowid();
    const std::string statement = sql + (state_ == State::Insert ? " RETURNING rowid" : " RETURNING *");
    if (state_ == State::Edit && c.server->ServerSends(TableName)) {
      // The write goes without waiting for its answer: the record it returns is read when the
      // table's rows are next read. A record that stays where it was replaces the table's copy
      // then; any other is the posted record, read when asked for.
      TakeSentEdit();
      sent = c.server->ServerSendRecord(statement, values, TableName, rowid, released ? rowid : 0);
      sentRecordSql_ = statement;
      sentRecordWrites_ = c.server->serverWrites;
      if (indexWhere_.empty() && !ChangesIndexField() && !stale_ && rowIndex_.count(rowid)) {
        sentEdit_ = SentEdit{std::move(sent), statement, rowid, c.server->serverWrites};
        state_ = State::Browse;
        buffer_.clear();
        // The details stand on the record's linking fields: an edit that leaves them as they were
        // leaves the details where they are (a detail being edited is posted, as after any Post).
        if (DetailsFollowEdit()) NotifyDetails();
        return;
      }
    } else {
      detail::Result written =
          c.server->ServerWriteRecord(statement, values, TableName, state_ == State::Edit ? rowid : 0, released ? rowid : 0);
      if (!written.rows.empty() && !written.rows[0].empty()) {
        if (state_ == State::Insert) {
          rowid = written.rows[0][0].integer;
        } else {
          writtenRow = std::move(written.rows[0]);
        }
      }
    }
  } else if (!sql.empty()) {
    sqlite3* d = c.Db();
    detail::StatementLease st(c, sql);
    int k = 1;
    for (const Cell* c : cells) detail::BindCell(st.get(), k++, *c);
    if (state_ == State::Edit) detail::Bind(st.get(), k, Value(rowid));
    detail::Step(d, st.get(), sql);
    if (state_ == State::Insert) rowid = sqlite3_last_insert_rowid(d);
  }
  // Defaults are cut as any inserted value is.
  if (cuts && (cells.empty() || cuts->longDefaults)) c.CutInsertedRows({{cuts->schema, cuts->table, rowid}});
  if (state_ == State::Edit && RecordLocks && rowid != HeldRowid() && !released) c.ReleaseRecordLock(TableName, rowid);
  // An edit that leaves the index fields as they were leaves the record where it was, in the
  // order and in the range: it is read back in place, and the other rows are not read again.
  if (state_ == State::Edit && indexWhere_.empty() && !ChangesIndexField()) {
    if (auto it = rowIndex_.find(rowid); it != rowIndex_.end() && !stale_) {
      Row row = writtenRow.empty() ? ReadRow(rowid) : std::move(writtenRow);
      if (!row.empty()) {
        rows_.Replace(it->second, std::move(row));
        if (c.server) {
          replacedRowid_ = rowid;
          replacedWrites_ = c.server->serverWrites;
        }
        state_ = State::Browse;
        buffer_.clear();
        NotifyDetails();
        return;
      }
    }
  }
  postedRow_.clear();
  postedRead_ = false;
  postedRowid_ = rowid;
  postedInTransaction_ = sentInsert && c.inTransaction;
  sentRecord_ = sent;
  sentInsert_ = state_ == State::Insert ? sent : nullptr;
  stale_ = true;
  state_ = State::Browse;
  buffer_.clear();
  NotifyDetails();
}

bool Table::DetailsFollowEdit() const {
  for (const Table* detail : details_.tables) {
    if (detail->state_ == State::Insert || detail->state_ == State::Edit) return true;
    for (const std::string& field : detail->masterFields_) {
      for (size_t i = 0; i < changed_.size(); ++i) {
        if (changed_[i] && detail::Lower(Columns()[i].name) == detail::Lower(field)) return true;
      }
    }
  }
  return false;
}

bool Table::ChangesIndexField() const {
  for (size_t i = 0; i < changed_.size(); ++i) {
    if (!changed_[i]) continue;
    // A field named anywhere in a key term (a plain field or an expression of it) counts.
    const std::string name = detail::Lower(Columns()[i].name);
    for (const std::string& key : keys_) {
      if (detail::Lower(key).find(name) != std::string::npos) return true;
    }
  }
  return false;
}

void Table::SetMaster(DataSet* master, std::vector<std::string> masterFields) {
  ClearMaster();
  if (!master) return;
  master_ = master;
  masterFields_ = std::move(masterFields);
  master_->details_.tables.push_back(this);
  FollowMaster();
}

void Table::ClearMaster() {
  if (!master_) return;
  std::erase(master_->details_.tables, this);
  master_ = nullptr;
  masterFields_.clear();
  if (following_ && Active()) CancelRange();
  following_ = false;
}

bool Table::TakeMasterRange() {
  std::vector<Value> values;
  std::vector<std::string> texts;
  const bool onRecord = master_->Active() && !master_->CurrentRow().empty();
  for (const std::string& name : masterFields_) {
    Value v = onRecord ? master_->FieldByName(name).AsValue() : Value();
    texts.push_back(v.IsNull() ? std::string("\x01null") : v.ToText());
    values.push_back(std::move(v));
  }
  // Reading the rows anew or posting on the master leaves its values as they were: the detail
  // keeps its own current record then.
  if (following_ && texts == followed_) return false;
  followed_ = std::move(texts);
  following_ = true;
  rangeFrom_ = values;
  rangeTo_ = std::move(values);
  hasRange_ = true;
  return true;
}

void Table::FollowMaster() {
  if (!master_ || state_ == State::Inactive || keys_.empty()) return;
  BeforeMove();
  if (TakeMasterRange()) Load(0);
}
void Table::Cancel() {
  if (state_ == State::Edit) {
    state_ = State::Browse;
    if (RecordLocks && editRowid_ != HeldRowid()) Conn().ReleaseRecordLock(TableName, editRowid_);
  }
  state_ = State::Browse;
  buffer_.clear();
}

void Table::Delete() {
  RequireActive();
  if (state_ == State::Insert) {
    Cancel();
    return;
  }
  const bool editing = state_ == State::Edit;
  if (!editing) EnsureFresh();
  // The record that follows the deleted one becomes current: a part read reads the rest first.
  ReadRest();
  const int64_t rowid = CurrentRowid();
  if (rowid == 0) throw DbError("Table " + TableName + " has no current record to delete");
  const std::string sql = "DELETE FROM " + QuoteName(TableName) + " WHERE rowid = ?1";
  if (Conn().server) {
    Conn().server->ServerRun(sql, {Value(rowid)});
  } else {
    sqlite3* d = Conn().Db();
    detail::StmtPtr st = Conn().PrepareStatement(sql);
    detail::Bind(st.get(), 1, Value(rowid));
    detail::Step(d, st.get(), sql);
  }
  if (editing) Cancel();
  if (rowid == HeldRowid()) UnlockRecord();  // a new record may take the number again
  const int at = pos_;
  Load(0);
  if (!rows_.empty()) {
    pos_ = std::min(at, static_cast<int>(rows_.size()) - 1);
    bof_ = pos_ == 0;
  }
}

void Table::LockRecord() {
  RequireActive();
  if (!RecordLocks) {
    throw DbError("Table " + TableName + " writes no record locks (RecordLocks is off): no record can be held");
  }
  if (state_ != State::Edit) EnsureFresh();
  const int64_t rowid = CurrentRowid();
  if (rowid == 0) throw DbError("Table " + TableName + " has no current record to lock");
  const int64_t earlier = HeldRowid();
  if (rowid == earlier) return;
  Connection::Impl& c = Conn();
  c.TakeRecordLock(TableName, rowid);
  heldRowid_ = rowid;
  heldGeneration_ = c.generation;
  ReleaseUnlessEdited(earlier);
}

void Table::UnlockRecord() {
  const int64_t rowid = HeldRowid();
  heldRowid_ = 0;
  ReleaseUnlessEdited(rowid);
}

void Table::ReleaseUnlessEdited(int64_t rowid) {
  // The record being edited keeps its lock until its edit ends.
  if (rowid != 0 && !(state_ == State::Edit && rowid == editRowid_)) Conn().ReleaseRecordLock(TableName, rowid);
}

int64_t Table::HeldRowid() const {
  return heldRowid_ != 0 && conn_ && conn_->impl_->generation == heldGeneration_ ? heldRowid_ : 0;
}

RecordHold::~RecordHold() {
  try {
    Release();
  } catch (...) {
    // The lock row stays behind as this connection's, released at its disconnect or taken over
    // as stale once its process is gone.
  }
}

void RecordHold::Release() {
  Table* t = t_;
  t_ = nullptr;
  if (t) t->UnlockRecord();
}

}  // namespace db

#include "platform/db/Table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Engine.h"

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

detail::Engine& Table::Engine() const { return Conn().Connected(); }

void Table::Open() {
  Close();
  detail::Engine& e = Engine();
  schema_ = e.SchemaOf(TableName);
  if (schema_.empty()) throw DbError("Table \"" + TableName + "\" does not exist");
  e.TableOpened(schema_, TableName);
  what_ = TableName;
  ResolveIndex();
  autoIncColumn_ = e.AutoIncColumn(schema_, TableName);
  tableColumns_.reset();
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
  const std::optional<std::vector<std::string>> terms = Engine().IndexTerms(schema_, TableName, IndexName, &indexWhere_);
  if (terms) {
    order_ = *terms;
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
  detail::Engine& e = Engine();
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
  loadedWrites_ = e.Writes();
  replacedRowid_ = 0;
  const ColumnSetPtr described = e.ReadRecords(sql, binds, rowids_, rows, describedColumns_);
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
  if (!conn_ || !conn_->impl_->engine) return;  // the session has ended since
  // A failure of the write is raised here, once.
  Row row = conn_->impl_->engine->SentRecord(edit.sql, edit.sent);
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
  if (!conn_ || !conn_->impl_->engine) return postedRowid_ = 0;  // the session has ended since
  return postedRowid_ = conn_->impl_->engine->SentRowid(sent);
}

Row Table::PostedRecord() {
  const int64_t rowid = PostedRowid();
  const std::shared_ptr<const remote::Session::Sent> sent = std::move(sentRecord_);
  sentRecord_.reset();
  if (sent && rowid != 0 && conn_ && conn_->impl_->engine && conn_->impl_->engine->Writes() == sentRecordWrites_) {
    Row row = conn_->impl_->engine->SentRecord(sentRecordSql_, sent);
    if (!row.empty()) {
      postedRowWrites_ = sentRecordWrites_;
      return row;
    }
  }
  Row row = ReadRow(rowid);
  if (conn_ && conn_->impl_->engine) postedRowWrites_ = conn_->impl_->engine->Writes();
  return row;
}

std::string Table::ReadRowSql() const { return "SELECT * FROM " + QuoteName(TableName) + " WHERE rowid = ?1"; }

Row Table::ReadRow(int64_t rowid) { return Engine().ReadRecord(ReadRowSql(), rowid); }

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
  const Cell found = Engine().ReadValue(sql, binds);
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
  detail::Engine& e = Engine();
  if (stale_ && postedInTransaction_ && c.inTransaction && rowid == postedRowid_) {
    const std::span<const Cell> posted = CurrentRow();
    if (!posted.empty() && e.UnwrittenSince(TableName, postedRowWrites_, rowid)) {
      EditAsRead(posted, rowid);
      return;
    }
  }
  const uint64_t read = rowid == replacedRowid_ ? replacedWrites_ : loadedWrites_;
  if (!stale_ && e.WriteLockedSince(read) && e.UnwrittenSince(TableName, read, rowid)) {
    const std::span<const Cell> record = CurrentRow();
    if (!record.empty()) {
      EditAsRead(record, rowid);
      return;
    }
  }
  Row row = e.EditRecord(TableName, ReadRowSql(), rowid, RecordLocks);
  if (row.empty()) {
    if (RecordLocks && rowid != HeldRowid()) e.ReleaseRecordLock(TableName, rowid);
    throw DbError("The record of table " + TableName + " was deleted by another user");
  }
  buffer_ = std::move(row);
  changed_.assign(Columns().size(), false);
  editRowid_ = rowid;
  editGeneration_ = c.generation;
  state_ = State::Edit;
}

void Table::EditAsRead(std::span<const Cell> record, int64_t rowid) {
  if (RecordLocks) Engine().SendRecordLock(TableName, rowid);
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
  detail::Engine& e = Engine();
  if (state_ == State::Edit && e.EditLost(editGeneration_)) {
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
  const bool insert = state_ == State::Insert;
  int64_t rowid = insert ? 0 : editRowid_;
  // A table whose file does not cut inserted values has them cut here; the server's tables cut
  // every write themselves.
  std::shared_ptr<const detail::TableCuts> cuts;
  if (insert) cuts = e.CutsForInsert(TableName);
  auto fits = [&](const PostStatement& made) {
    return made.state == state_ && made.columns == columns_ && made.changed == changed_ && made.cuts == cuts &&
           made.table == TableName;
  };
  auto made = std::find_if(postStatements_.begin(), postStatements_.end(), fits);
  if (made == postStatements_.end()) {
    // The oldest gives way: the statements of other tables or other columns than now are those.
    if (postStatements_.size() >= kKeptPostStatements) postStatements_.erase(postStatements_.begin());
    postStatements_.push_back({state_, TableName, columns_, changed_, cuts,
                               PostStatementOf(insert, TableName, Columns(), changed_, cuts ? &cuts->columns : nullptr)});
    made = postStatements_.end() - 1;
  }
  const std::string& sql = made->sql;
  // The end of an edit releases the record's lock, with the write where the engine can.
  const bool release = !insert && RecordLocks && rowid != HeldRowid();
  bool released = false;
  bool sentInsert = false;  // appended without waiting (inside a transaction or a private copy)
  Row writtenRow;
  detail::Engine::Sent sent;
  if (!sql.empty() && insert && e.Sends(TableName)) {
    // Appending many records costs no round trip each: the number comes when it is asked for.
    sentRecordSql_ = sql + " RETURNING *";
    sent = e.SendRecord(sentRecordSql_, cells, TableName, 0, 0);
    sentRecordWrites_ = e.Writes();
    sentInsert = true;
  } else if (!sql.empty() && !insert && e.Sends(TableName)) {
    // The write goes without waiting for its answer: the record it returns is read when the
    // table's rows are next read. A record that stays where it was replaces the table's copy
    // then; any other is the posted record, read when asked for.
    TakeSentEdit();
    sentRecordSql_ = sql + " RETURNING *";
    sent = e.SendRecord(sentRecordSql_, cells, TableName, rowid, release ? rowid : 0);
    released = release;
    sentRecordWrites_ = e.Writes();
    if (indexWhere_.empty() && !ChangesIndexField() && !stale_ && rowIndex_.count(rowid)) {
      sentEdit_ = SentEdit{std::move(sent), sentRecordSql_, rowid, e.Writes()};
      state_ = State::Browse;
      buffer_.clear();
      // The details stand on the record's linking fields: an edit that leaves them as they were
      // leaves the details where they are (a detail being edited is posted, as after any Post).
      if (DetailsFollowEdit()) NotifyDetails();
      return;
    }
  } else if (!sql.empty()) {
    rowid = e.WriteRecord(sql, cells, TableName, rowid, release ? rowid : 0, &writtenRow);
    released = release;
  }
  // Defaults are cut as any inserted value is.
  if (cuts && (cells.empty() || cuts->longDefaults)) e.CutInsertedRow(*cuts, rowid);
  if (release && !released) e.ReleaseRecordLock(TableName, rowid);
  if (state_ == State::Edit && indexWhere_.empty() && !ChangesIndexField()) {
    if (auto it = rowIndex_.find(rowid); it != rowIndex_.end() && !stale_) {
      Row row = writtenRow.empty() ? ReadRow(rowid) : std::move(writtenRow);
      if (!row.empty()) {
        rows_.Replace(it->second, std::move(row));
        replacedRowid_ = rowid;
        replacedWrites_ = e.Writes();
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
    if (RecordLocks && editRowid_ != HeldRowid()) Engine().ReleaseRecordLock(TableName, editRowid_);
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
  Engine().WriteByRowid(sql, rowid);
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
  Engine().TakeRecordLock(TableName, rowid);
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
  if (rowid != 0 && !(state_ == State::Edit && rowid == editRowid_)) Engine().ReleaseRecordLock(TableName, rowid);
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

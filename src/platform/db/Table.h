#pragma once
// A table opened by name, in an index order, with ranges, FindKey and Append/Edit/Post.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/RemoteServer.h"

namespace db {

namespace detail {
class Engine;
}

class Table : public DataSet {
 public:
  explicit Table(Connection* c = nullptr, std::string tableName = "");
  ~Table() override;  // cancels a pending edit and releases the held record (their record locks)

  void SetConnection(Connection* c);
  Connection* GetConnection() const { return conn_; }
  std::string TableName;
  // The index order: a tag created by sp_CreateIndex90 (or CREATE INDEX), or field names "A;B".
  // Empty: the order of insertion. Takes effect at Open / SetIndex.
  std::string IndexName;
  // Edit locks the record for this connection. A table only this connection writes while it is
  // used (the work tables of a build, made anew for it) sets this false: no lock rows are written.
  bool RecordLocks = true;

  // DbError when the table or the index does not exist (closes first). Reads no rows: they are
  // read when a record is first visited (a move, a field read, a count), and FindKey reads only
  // the records of its key; Append needs none. A practice's ledger is never read whole to
  // append or find a few records.
  void Open();
  void Close();  // cancels a pending edit and releases the held record
  void SetIndex(const std::string& indexName);  // changes the order of an open table

  // Positions on the first record whose leading index fields equal keyValues (fewer values than
  // index fields match a prefix). Returns false and stays put when there is none.
  bool FindKey(const std::vector<Value>& keyValues);
  // Keeps only records whose leading index fields lie between from and to (inclusive). On a
  // closed table the range is kept for the next Open, which then reads only those records.
  void SetRange(const std::vector<Value>& from, const std::vector<Value>& to);
  void CancelRange();

  enum class State { Inactive, Browse, Insert, Edit };
  State GetState() const { return state_; }

  void Append();  // a new empty record in the edit buffer
  // Locks the current record for this connection (a lock conflict raises "NativeError = 5035")
  // and copies it to the edit buffer.
  void Edit();
  // Writes the edit buffer; Char(n) values are cut to n. After an Append, an AutoInc field reads
  // the assigned number. Releases the record lock. The posted record is read back from the
  // database only when one of its fields is read.
  void Post();
  void Cancel();  // drops the edit buffer and releases the record lock
  void Delete();  // deletes the current record (a record locked by another user raises 5035)
  void Refresh();  // re-reads the rows, staying on the current record when it remains
  // The current record's row number in its table (SQLite's rowid); 0 when there is none.
  int64_t RecordId() const { return CurrentRowid(); }

  // Holds the current record for this connection without editing it: the same record lock as
  // Edit takes (a record locked by another user raises "NativeError = 5035"), kept until
  // UnlockRecord, Close (Open closes first), the table's end, a Delete of the record through
  // this table, or the connection's Disconnect. Moving to other records, Refresh, and Edit/Post/
  // Cancel of any record (the held one too) keep it. A table holds one record: holding another
  // takes that one's lock, then releases the earlier one. DbError when RecordLocks is false (the
  // table writes no lock rows, so nothing could be held) or there is no current record.
  void LockRecord();
  void UnlockRecord();  // releases the held record; nothing when none is held
  bool HoldsRecord() const { return HeldRowid() != 0; }

  // Links the table as a detail of master: while linked and open, the table shows only the
  // records whose leading index fields equal master's masterFields in its current record
  // (nothing when master is closed or has no current record), and follows master as it moves to another
  // record, reads its rows anew or posts a record. The link is kept while either is closed
  // and takes effect when both are open. Replaces an earlier link.
  void SetMaster(DataSet* master, std::vector<std::string> masterFields);
  // Ends the link; an open table shows every record again.
  void ClearMaster();
  DataSet* Master() const { return master_; }

 protected:
  std::span<const Cell> CurrentRow() const override;
  Cell* WritableCell(int index) override;
  void BeforeMove() override;
  void EnsureFresh() override;
  void ReadRest() override;

 private:
  Connection::Impl& Conn() const;
  detail::Engine& Engine() const;  // the connection's engine, connecting first when needed
  std::string ReadRowSql() const;  // reads a record of the table by its number (?1)
  // Which of the table's rows (in its range) rows_ holds.
  enum class Reach {
    Whole,   // all of them
    None,    // none yet: they are read when first needed
    Window,  // those that meet windowWhere_ (the records of a key FindKey found, or the record
             // just posted): a contiguous run of the index order
  };
  // Reads the rows reach asks for (Window: with windowWhere_ and windowBinds_), staying on
  // keepRowid when it is among them.
  void Load(int64_t keepRowid, Reach reach = Reach::Whole);
  Reach reach_ = Reach::Whole;
  std::string windowWhere_;
  std::vector<Value> windowBinds_;
  bool Partial() const { return reach_ != Reach::Whole; }
  // Before FindKey, SetRange, Refresh, SetIndex or CancelRange reads the rows they ask for:
  // posts a pending edit, and brings the rows of a table read whole up to date.
  void SettleBeforeRead();
  int64_t CurrentRowid() const;
  int64_t HeldRowid() const;  // the record LockRecord holds; 0 when none (or the connection closed since)
  void ReleaseUnlessEdited(int64_t rowid);  // a held record's lock (0: none), unless its edit still needs it
  void ResolveIndex();
  std::string FilterWhere(std::vector<Value>& binds) const;  // range and index condition
  Value KeyValue(size_t part, const Value& v) const;
  Row ReadRow(int64_t rowid);  // empty when the record is gone
  friend class DataSet;
  bool ChangesIndexField() const;  // the edit buffer changes a field of the index order
  // It changes a field a detail table follows, or a detail is being edited.
  bool DetailsFollowEdit() const;
  void FollowMaster();     // ranges the table on the master's current values when they changed
  bool TakeMasterRange();  // sets the range on them; false when it stands on them already

  std::string schema_;               // the schema that holds the table ("main" or an alias), found at Open
  std::string autoIncColumn_;        // lower case; empty when the table has none
  ColumnSetPtr describedColumns_;    // the columns as the statement described them
  ColumnSetPtr tableColumns_;        // the same with the AutoInc field's kind
  DataSet* master_ = nullptr;
  std::vector<std::string> masterFields_;
  bool following_ = false;          // a range on followed_ is set
  std::vector<std::string> followed_;  // the master's values the range was set on

  Connection* conn_;
  State state_ = State::Inactive;
  std::vector<std::string> order_;  // ORDER BY terms of the index
  std::vector<std::string> keys_;   // the same without ASC/DESC, compared by FindKey and ranges
  std::string indexWhere_;          // a conditional index shows only the records that meet it
  bool hasRange_ = false;
  bool rangeForOpen_ = false;  // SetRange while closed: the range applies at the next Open
  std::vector<Value> rangeFrom_, rangeTo_;
  std::vector<int64_t> rowids_;     // parallel to rows_
  Row buffer_;                      // the edit buffer
  std::vector<bool> changed_;       // fields written in the edit buffer
  int64_t editRowid_ = 0;
  uint64_t editGeneration_ = 0;  // the connection's generation when the edit began
  int64_t heldRowid_ = 0;           // the record held by LockRecord; 0 when none
  uint64_t heldGeneration_ = 0;     // the connection's generation when it was taken
  bool stale_ = false;              // rows_ out of date after Post; refreshed before moving
  mutable int64_t postedRowid_ = 0;
  // An appended record whose INSERT went to the database server without waiting for its answer
  // (inside a transaction or into a private copy): its number is read when it is first needed.
  mutable std::shared_ptr<const remote::Session::Sent> sentInsert_;
  int64_t PostedRowid() const;  // postedRowid_, once the server has answered
  // The record as that INSERT returned it (the server's defaults, cut values and numbers), and
  // the statement and the connection's count of writes when it was sent: it is the record read
  // back while nothing was written since.
  mutable std::shared_ptr<const remote::Session::Sent> sentRecord_;
  std::string sentRecordSql_;
  uint64_t sentRecordWrites_ = 0;
  Row PostedRecord();
  // An edit written to the database server without waiting for its answer (inside a transaction
  // or into a private copy) that leaves the record where it was: the record the write returned
  // takes the place of the table's copy when the table's rows are next read.
  struct SentEdit {
    std::shared_ptr<const remote::Session::Sent> sent;
    std::string sql;
    int64_t rowid = 0;
    uint64_t writes = 0;  // the connection's count of writes with this one
  };
  mutable std::optional<SentEdit> sentEdit_;
  void TakeSentEdit() const;
  mutable Row postedRow_;           // the record just posted, read while stale
  mutable bool postedRead_ = false; // postedRow_ read back since the Post
  uint64_t postedRowWrites_ = 0;    // the connection's count of writes when postedRow_ was so
  // The record just posted was appended inside the server transaction still open: no other
  // session sees it, so only this connection changes it until the commit.
  bool postedInTransaction_ = false;
  // The connection's count of writes when the rows were last read from the database server.
  uint64_t loadedWrites_ = 0;
  // The record written back into the rows since (its write's answer, or read after it), and that
  // count when it was.
  int64_t replacedRowid_ = 0;
  uint64_t replacedWrites_ = 0;
  // Edits a record of the server as this copy of it reads (the posted or the read record),
  // taking its lock without waiting.
  void EditAsRead(std::span<const Cell> record, int64_t rowid);
  std::unordered_map<int64_t, int> rowIndex_;  // rowid -> position in rows_
  // The statements of the latest Posts and what each was made for: appending many records writes
  // the same columns each time, or one of a few sets of columns (a field left unset when it has no
  // value), and each statement is made once for them.
  struct PostStatement {
    State state = State::Inactive;
    std::string table;
    ColumnSetPtr columns;
    std::vector<bool> changed;
    std::shared_ptr<const void> cuts;
    std::string sql;
  };
  static constexpr size_t kKeptPostStatements = 16;
  std::vector<PostStatement> postStatements_;
};

// Holds the table's current record from construction until Release() or the end of the guard,
// whichever comes first, on every way out of the scope. The table must outlive the guard.
class RecordHold {
 public:
  explicit RecordHold(Table& t) : t_(&t) { t.LockRecord(); }  // raises as LockRecord does
  ~RecordHold();  // releases the record; never throws (a lock left behind goes with the connection)
  RecordHold(const RecordHold&) = delete;
  RecordHold& operator=(const RecordHold&) = delete;
  void Release();  // releases it now; nothing after the first time

 private:
  Table* t_;  // null once released
};

}  // namespace db

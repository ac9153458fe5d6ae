// Table: index order, FindKey, ranges, Append/Edit/Post, AutoInc read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "DbTestSupport.h"
#include "fixtures/RowTrace.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/sqlite/Sqlite.h"
#include "platform/db/Table.h"

using db::Currency;
using db::Date;
using db::Table;

namespace {

// The EMC work tables: a claims table keyed by an AutoInc ID, providers on a four-field index.
struct WorkTables : dbtest::PracticeDb {
  WorkTables() {
    conn.Execute(
        "Create Table Claims( ID AutoInc, ClaimNumber Integer, Provider Char(5), Amount Money, DateFrom Date, Crossover Logical );"
        "Create Table Transactions( ClaimNumber Integer, Line Integer, Code Char(5) );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Claims', 'Claims.adi', 'PRIMARY', 'ID', '', 2, 512, NULL );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Claims', 'Claims.adi', 'BYPROV', 'Provider;ClaimNumber', '', 2, 512, NULL );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Transactions', 'Transactions.adi', 'PRIMARY', 'ClaimNumber', '', 2, 512, NULL );");
  }
  int64_t AddClaim(Table& t, int number, const char* provider, const char* amount = "0") {
    t.Append();
    t.FieldByName("ClaimNumber").SetInteger(number);
    t.FieldByName("Provider").SetString(provider);
    t.FieldByName("Amount").SetCurrency(Currency::Parse(amount).value());
    t.Post();
    return t.FieldByName("ID").AsInteger();
  }
};

int64_t Count(db::Connection& conn, const std::string& sql) {
  db::Query q(&conn);
  q.SQL.Add(sql);
  q.Open();
  return q.Fields(0).AsInteger();
}

std::vector<int64_t> Numbers(Table& t, const char* field) {
  std::vector<int64_t> out;
  for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field).AsInteger());
  return out;
}

class Tables : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(Tables);

TEST_P(Tables, appendPostReadsBackTheAutoIncNumber) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
  const int64_t first = w.AddClaim(t, 100, "DR1", "12.50");
  const int64_t second = w.AddClaim(t, 101, "DR2");
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(t.FieldByName("ID").Kind(), db::ColumnKind::AutoInc);
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 101);  // stays on the posted record
  t.First();
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::Parse("12.5").value());
}

TEST_P(Tables, postCutsCharValuesAndStoresDatesAsIso) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  t.Append();
  t.FieldByName("Provider").SetString("LONGPROVIDER");
  t.FieldByName("DateFrom").SetString("1/5/2024");
  t.FieldByName("Crossover").SetBoolean(true);
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "LONGP");
  t.Post();
  EXPECT_EQ(dbtest::StoredText(w.conn, "SELECT Provider || '|' || DateFrom || '|' || (CASE WHEN Crossover THEN 1 END) "
                                       "FROM Claims"),
            "LONGP|2024-01-05|1");
  EXPECT_EQ(t.FieldByName("DateFrom").AsDate(), Date(2024, 1, 5));
  t.Edit();
  EXPECT_THROW(t.FieldByName("DateFrom").SetString("2/30/2024"), db::DbError);
  EXPECT_THROW(t.FieldByName("Amount").SetString("12,00"), db::DbError);
  t.Cancel();
}

TEST_P(Tables, editPostChangesOnlyTheCurrentRecord) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  w.AddClaim(t, 1, "A");
  w.AddClaim(t, 2, "B");
  t.First();
  t.Edit();
  t.FieldByName("Provider").SetString("Z");
  t.Post();
  t.First();
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "Z");
  t.Next();
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "B");
  EXPECT_THROW(t.FieldByName("Provider").SetString("X"), db::DbError);  // not in edit mode
}

TEST_P(Tables, anEditOfTheIndexFieldsMovesTheRecordAndAnyOtherEditLeavesItWhereItWas) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.IndexName = "BYPROV";  // Provider;ClaimNumber
  t.Open();
  w.AddClaim(t, 1, "A", "10");
  w.AddClaim(t, 2, "B", "20");
  w.AddClaim(t, 3, "C", "30");
  t.Refresh();
  t.SetRange({"A"}, {"B"});
  t.Last();  // B
  // Another field: the record stays current and in its place, written as the database keeps it.
  t.Edit();
  t.FieldByName("Amount").SetCurrency(Currency::Parse("20.123456").value());
  t.Post();
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "B");
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::Parse("20.1235").value());
  EXPECT_EQ(t.RecNo(), 2);
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{1, 2}));
  // An index field: the rows are read again in their order and within the range.
  t.Last();
  t.Edit();
  t.FieldByName("Provider").SetString("0");  // before "A"
  t.Post();
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{1}));
  t.CancelRange();
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{2, 1, 3}));
}

TEST_P(Tables, movingWhileEditingPostsTheEdit) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  w.AddClaim(t, 1, "A");
  w.AddClaim(t, 2, "B");
  t.First();
  t.Edit();
  t.FieldByName("Provider").SetString("Q");
  t.Next();
  EXPECT_EQ(t.GetState(), Table::State::Browse);
  t.First();
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "Q");
}

TEST_P(Tables, indexOrderFindKeyAndPartialKeys) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  w.AddClaim(t, 3, "DR2");
  w.AddClaim(t, 1, "DR2");
  w.AddClaim(t, 2, "DR1");
  t.Close();
  t.IndexName = "BYPROV";
  t.Open();
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{2, 1, 3}));
  ASSERT_TRUE(t.FindKey({"DR2", 3}));
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 3);
  ASSERT_TRUE(t.FindKey({"DR2"}));  // the first of a partial key
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 1);
  ASSERT_TRUE(t.FindKey({"DR1   "}));  // trailing blanks do not count
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 2);
  EXPECT_FALSE(t.FindKey({"DR9"}));
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 2);  // stays put
  EXPECT_THROW(t.FindKey({"DR1", 1, 2}), db::DbError);

  t.SetIndex("ClaimNumber");  // field names as an index order
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{1, 2, 3}));
  t.SetIndex("Provider;ClaimNumber");
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{2, 1, 3}));
  EXPECT_THROW(t.SetIndex("NOSUCHTAG"), db::DbError);
}

TEST_P(Tables, rangesKeepOnlyTheDetailRecordsOfAMaster) {
  WorkTables w;
  w.conn.Execute("Insert Into Transactions (ClaimNumber, Line, Code) Values (1, 1, 'a'), (2, 1, 'b'), (2, 2, 'c'), (3, 1, 'd')");
  Table t(&w.conn, "Transactions");
  t.IndexName = "PRIMARY";
  t.Open();
  t.SetRange({2}, {2});
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(Numbers(t, "Line"), (std::vector<int64_t>{1, 2}));
  EXPECT_FALSE(t.FindKey({3}));  // outside the range
  t.SetRange({2}, {3});
  EXPECT_EQ(t.RecordCount(), 3);
  t.CancelRange();
  EXPECT_EQ(t.RecordCount(), 4);
}

TEST_P(Tables, aRangeSetWhileClosedIsTheOnlyRowsTheNextOpenReads) {
  WorkTables w;
  w.conn.Execute("Insert Into Transactions (ClaimNumber, Line, Code) Values (1, 1, 'a'), (2, 1, 'b'), (2, 2, 'c'), (3, 1, 'd')");
  Table t(&w.conn, "Transactions");
  t.IndexName = "PRIMARY";
  t.SetRange({2}, {2});
  t.Open();
  EXPECT_EQ(Numbers(t, "Line"), (std::vector<int64_t>{1, 2}));
  t.CancelRange();
  EXPECT_EQ(t.RecordCount(), 4);
  // Kept for one open only: opened again, the table shows every row.
  t.SetRange({3}, {3});
  t.Close();
  t.Open();
  EXPECT_EQ(t.RecordCount(), 4);
  t.Close();
  t.SetRange({3}, {3});
  t.Close();  // closing a closed table keeps the range for the open
  t.Open();
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{3}));

  // Without an index order there is no range to read: the open says so, and the next one reads
  // every row.
  Table plain(&w.conn, "Transactions");
  plain.SetRange({2}, {2});
  EXPECT_THROW(plain.Open(), db::DbError);
  plain.Open();
  EXPECT_EQ(plain.RecordCount(), 4);
}

TEST_P(Tables, deleteLeavesTheNextRecordCurrent) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.IndexName = "PRIMARY";
  t.Open();
  for (int n : {1, 2, 3}) w.AddClaim(t, n, "A");
  t.First();
  t.Next();
  t.Delete();
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 3);
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{1, 3}));
  t.Last();
  t.Delete();
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 1);
}

TEST_P(Tables, openingAMissingTableSaysSo) {
  WorkTables w;
  Table t(&w.conn, "NoSuch");
  try {
    t.Open();
    FAIL();
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuch"), std::string::npos);
  }
  Table noConn(nullptr, "Claims");
  EXPECT_THROW(noConn.Open(), db::DbError);
}

TEST_P(Tables, seesRowsOtherStatementsAddedAfterRefresh) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);  // the rows are read here, not at Open
  w.conn.Execute("Insert Into Claims (ClaimNumber) Values (7)");
  EXPECT_EQ(t.RecordCount(), 0);
  t.Refresh();
  EXPECT_EQ(t.RecordCount(), 1);
}

}  // namespace

namespace {

// The rows the connection has read so far: counted by the file engine as each row is produced,
// and by the server for the current transaction (its scans' rows fetched from the table).
class RowsRead {
 public:
  RowsRead(db::Connection& conn, fixtures::Engine engine) : conn_(conn) {
    if (engine == fixtures::Engine::Files) files_.emplace(conn);
  }
  int64_t Count() const {
    if (files_) return files_->Rows();
    return ::Count(conn_,
                   "Select Coalesce(Sum(seq_tup_read + Coalesce(idx_tup_fetch, 0)), 0) From pg_stat_xact_user_tables "
                   "Where relname = 'claims'");
  }

 private:
  db::Connection& conn_;
  std::optional<fixtures::RowTrace> files_;
};

// Appending reads none of the table's rows again: each appended record is read once, when its
// number is asked for, however many records the table already holds (reading every row again at
// each append made a long import cost the square of its records).
TEST_P(Tables, appendingManyRecordsDoesNotRereadTheTableEachTime) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  for (int i = 1; i <= 100; ++i) w.AddClaim(t, i, "P");  // rows already there when the count starts
  t.Refresh();
  constexpr int kRecords = 300;
  db::Connection::Transaction tx(w.conn);
  RowsRead rows(w.conn, GetParam());
  const int64_t before = rows.Count();
  for (int i = 101; i <= 100 + kRecords; ++i) EXPECT_EQ(w.AddClaim(t, i, "P"), i);
  const int64_t read = rows.Count() - before;
  tx.Commit();
  // The files read each record when its number is asked for; the server returns it with its
  // INSERT, so the count sees no read at all there.
  if (GetParam() == fixtures::Engine::Files) EXPECT_GE(read, kRecords);
  EXPECT_LE(read, 2 * kRecords + 10);
  EXPECT_EQ(t.RecordCount(), 100 + kRecords);
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 100 + kRecords);
}

// Claims 1 to count, in one transaction: provider "P" + the number's remainder by 7, amount the
// number in dollars.
void AddManyClaims(db::Connection& conn, int count) {
  db::Connection::Transaction tx(conn);
  db::Query add(&conn);
  add.SQL.SetText("Insert Into Claims( ClaimNumber, Provider, Amount ) Values( :num, :prov, :amt )");
  for (int i = 1; i <= count; ++i) {
    add.ParamByName("num").SetInteger(i);
    add.ParamByName("prov").SetString("P" + std::to_string(i % 7));
    add.ParamByName("amt").SetCurrency(Currency::FromUnits(i));
    add.ExecSQL();
  }
  tx.Commit();
}

// A table opened without a range reads none of its records: appending to it and finding a key
// read the records they touch, however many others the table holds (a practice's ledger holds
// millions).
TEST_P(Tables, aTableOfManyRecordsIsReadOnlyWhereItIsLookedAt) {
  WorkTables w;
  AddManyClaims(w.conn, 3000);
  Table t(&w.conn, "Claims");
  t.IndexName = "BYPROV";
  db::Connection::Transaction tx(w.conn);
  RowsRead rows(w.conn, GetParam());
  const auto readBy = [&](const std::function<void()>& step) {
    const int64_t before = rows.Count();
    step();
    return rows.Count() - before;
  };
  EXPECT_LT(readBy([&] {
              t.Open();
              t.Refresh();  // a table not read yet stays so
            }),
            50);
  EXPECT_LT(readBy([&] { EXPECT_EQ(w.AddClaim(t, 5001, "NEW", "1.25"), 3001); }), 50);
  EXPECT_LT(readBy([&] {
              ASSERT_TRUE(t.FindKey({db::Value("P3"), db::Value(10)}));
              EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 10);
              t.Edit();
              t.FieldByName("Amount").SetCurrency(Currency::Parse("99.99").value());
              t.Post();
            }),
            50);
  EXPECT_LT(readBy([&] { EXPECT_FALSE(t.FindKey({db::Value("P3"), db::Value(11)})); }), 50);
  // Read on from there, the table holds every record.
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::Parse("99.99").value());
  EXPECT_EQ(t.RecordCount(), 3001);
  tx.Commit();
  EXPECT_EQ(Count(w.conn, "Select Count(*) From Claims Where ClaimNumber = 10 And Amount = 99.99"), 1);
}

// A table that found a key holds the records of the key alone until it moves past them: every
// move and count from there reads as the whole table read in order does.
TEST_P(Tables, aKeyFoundMovesAndCountsAsTheWholeTable) {
  WorkTables w;
  AddManyClaims(w.conn, 40);  // providers P0 to P6, claims in order within each
  struct Case {
    const char* name;
    std::vector<db::Value> key;
    std::function<std::string(Table&)> walk;
    std::string seen;
  };
  const auto number = [](Table& t) { return std::to_string(t.FieldByName("ClaimNumber").AsInteger()); };
  const auto forward = [&](int steps) {
    return [=](Table& t) {
      std::string out = number(t);
      for (int i = 0; i < steps && !t.Eof(); ++i) {
        t.Next();
        out += t.Eof() ? " eof" : " " + number(t);
      }
      return out;
    };
  };
  const Case cases[] = {
      {"on past the key's records into the next key's", {db::Value("P3")}, forward(7), "3 10 17 24 31 38 4 11"},
      {"on past the last record of the table", {db::Value("P6"), db::Value(34)}, forward(3), "34 eof"},
      {"back past the key's first record",
       {db::Value("P3")},
       [&](Table& t) {
         t.Prior();
         std::string out = number(t);
         t.Prior();
         return out + " " + number(t);
       },
       "37 30"},
      {"its number and the count of all records",
       {db::Value("P1"), db::Value(8)},
       [&](Table& t) { return std::to_string(t.RecNo()) + "/" + std::to_string(t.RecordCount()) + " " + number(t); },
       "7/40 8"},
      {"first and last",
       {db::Value("P5")},
       [&](Table& t) {
         t.Last();
         std::string out = number(t);
         t.First();
         return out + " " + number(t);
       },
       "34 7"},
      {"located elsewhere",
       {db::Value("P2")},
       [&](Table& t) { return t.Locate({"ClaimNumber"}, {db::Value(20)}) ? number(t) : "none"; },
       "20"},
      {"a record appended then read on",
       {db::Value("P0")},
       [&](Table& t) {
         t.Append();
         t.FieldByName("ClaimNumber").SetInteger(1);
         t.FieldByName("Provider").SetString("P1");
         t.Post();
         std::string out = number(t);
         t.Next();
         return out + " " + number(t) + " " + std::to_string(t.RecordCount());
       },
       "1 8 41"},
      {"the key's only record deleted", {db::Value("P4"), db::Value(39)},
       [&](Table& t) {
         t.Delete();
         return number(t) + " " + std::to_string(t.RecordCount());
       },
       "5 39"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    db::Connection::Transaction tx(w.conn);
    Table t(&w.conn, "Claims");
    t.IndexName = "BYPROV";
    t.Open();
    ASSERT_TRUE(t.FindKey(k.key));
    EXPECT_EQ(k.walk(t), k.seen);
    t.Close();
  }
}

// An edit written without waiting for its answer (on the database server, inside a transaction)
// reaches the table's copy of the record when next read, even after the connection forgot how
// its statements run (it keeps 400: here another table read in over 500 orders meanwhile).
TEST_P(Tables, anEditSentWithoutWaitingIsReadBackAfterTheStatementsWereForgotten) {
  WorkTables w;
  AddManyClaims(w.conn, 3);
  db::Connection::Transaction tx(w.conn);
  Table t(&w.conn, "Claims");
  t.Open();
  t.First();
  t.Edit();
  t.FieldByName("Amount").SetCurrency(Currency::Parse("12.34").value());
  t.Post();
  Table other(&w.conn, "Claims");
  other.Open();
  std::vector<std::string> fields = {"ClaimNumber", "Provider", "Amount", "DateFrom", "Crossover", "ID"};
  int orders = 0;
  for (size_t k = 1; k <= 4; ++k) {
    std::sort(fields.begin(), fields.end());
    do {
      std::string order;
      for (size_t i = 0; i < k; ++i) order += (i ? ";" : "") + fields[i];
      other.SetIndex(order);
      ++orders;
      // The orders of the first k fields: the rest is reversed so that the next permutation moves them.
      std::reverse(fields.begin() + static_cast<std::ptrdiff_t>(k), fields.end());
    } while (std::next_permutation(fields.begin(), fields.end()));
  }
  ASSERT_GT(orders, 500);
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::Parse("12.34").value());
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), 1);
  tx.Commit();
  EXPECT_EQ(Count(w.conn, "Select Count(*) From Claims Where ClaimNumber = 1 And Amount = 12.34"), 1);
}

// A table of many records is stored in pieces: every record reads its own values wherever it
// lies, read in order, moved to straight by its number on either side of a piece's end, edited
// in place, found by key and kept through Refresh.
TEST_P(Tables, everyRecordOfALargeTableReadsItsOwnValuesWhereverItLies) {
  WorkTables w;
  constexpr int kRecords = 700;
  AddManyClaims(w.conn, kRecords);
  std::vector<int> order(kRecords);  // the claim numbers in the order of Provider;ClaimNumber
  for (int i = 0; i < kRecords; ++i) order[i] = i + 1;
  std::stable_sort(order.begin(), order.end(), [](int a, int b) { return a % 7 < b % 7; });

  Table t(&w.conn, "Claims");
  t.IndexName = "BYPROV";
  t.Open();
  ASSERT_EQ(t.RecordCount(), kRecords);
  std::vector<int> seen;
  for (t.First(); !t.Eof(); t.Next()) {
    const int n = static_cast<int>(t.FieldByName("ClaimNumber").AsInteger());
    seen.push_back(n);
    EXPECT_EQ(t.FieldByName("Provider").AsString(), "P" + std::to_string(n % 7)) << n;
    EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::FromUnits(n)) << n;
  }
  EXPECT_EQ(seen, order);
  for (int recNo : {kRecords, 1, 16, 17, 272, 273, 528, 529, 350}) {
    t.SetRecNo(recNo);
    EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), order[recNo - 1]) << "record " << recNo;
  }

  t.SetRecNo(650);
  t.Edit();
  t.FieldByName("Amount").SetCurrency(Currency::Parse("0.01").value());
  t.Post();
  EXPECT_EQ(t.RecNo(), 650);
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), order[649]);
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::Parse("0.01").value());
  for (int recNo : {649, 651}) {
    t.SetRecNo(recNo);
    EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::FromUnits(order[recNo - 1])) << "record " << recNo;
  }

  const int last = order[kRecords - 1];
  ASSERT_TRUE(t.FindKey({db::Value("P" + std::to_string(last % 7)), db::Value(last)}));
  EXPECT_EQ(t.RecNo(), kRecords);
  t.Refresh();
  EXPECT_EQ(t.RecNo(), kRecords);
  EXPECT_EQ(t.FieldByName("ClaimNumber").AsInteger(), last);
  t.Close();
  t.Open();
  EXPECT_EQ(Numbers(t, "ClaimNumber").size(), static_cast<size_t>(kRecords));
}

}  // namespace

TEST_P(Tables, aPostedRecordReadsWhatTheDatabaseKeptWhenAsked) {
  // Post does not read the record back; reading a field of it afterwards gives the stored values
  // (the number assigned, a column's default, a value cut by the database), also after an Edit.
  WorkTables w;
  w.conn.Execute("Alter Table Claims Add Column Note Char(4) Default 'none'");
  Table t(&w.conn, "Claims");
  t.Open();
  t.Append();
  t.FieldByName("ClaimNumber").SetInteger(7);
  t.Post();
  const int64_t id = t.FieldByName("ID").AsInteger();
  EXPECT_GT(id, 0);
  EXPECT_EQ(t.FieldByName("Note").AsString(), "none");
  t.Edit();
  t.FieldByName("ClaimNumber").SetInteger(8);
  t.Post();
  // Another statement changes the record between the Post and the read.
  w.conn.Execute("Update Claims Set Provider = 'DR9' Where ClaimNumber = 8");
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR9");
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), id);
  t.Append();
  t.FieldByName("ClaimNumber").SetInteger(9);
  t.Post();
  t.Edit();  // the record just appended, edited without reading the table again
  t.FieldByName("Provider").SetString("DR1");
  t.Post();
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{8, 9}));
  t.Last();
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR1");
}

// A Char column declared anew (wider) reads as now declared: the table read again, and a record
// read back after a post, give its new width, keep a value that fits it uncut and cut a longer
// one to it. A Char column can be dropped too.
TEST_P(Tables, aCharColumnDeclaredAnewOrDroppedReadsAsNowDeclared) {
  WorkTables w;
  Table t(&w.conn, "Claims");
  t.Open();
  w.AddClaim(t, 1, "DR1");
  const auto width = [&t] { return t.Columns().at(static_cast<size_t>(t.FieldByName("Provider").Index())).width; };
  EXPECT_EQ(width(), 5);
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR1");

  w.conn.Execute("Alter Table Claims Alter Column [Provider][Provider] Char(9)");
  t.Close();
  t.Open();
  EXPECT_EQ(width(), 9);
  w.AddClaim(t, 2, "DR1234567");
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR1234567");
  EXPECT_EQ(width(), 9);
  w.AddClaim(t, 3, "DR123456789");
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR1234567");
  t.Refresh();
  t.Last();
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR1234567");

  w.conn.Execute("Alter Table Transactions Drop Column Code");
  Table lines(&w.conn, "Transactions");
  lines.Open();
  EXPECT_FALSE(lines.HasField("Code"));
  EXPECT_TRUE(lines.HasField("Line"));
}

// Records appended inside a transaction (which the server takes without waiting for each) keep
// their numbers in order, the last one can be edited at once, and a record the database refuses
// fails the transaction before it commits: none of its records is kept.
TEST_P(Tables, appendsInsideATransactionKeepTheirNumbersAndARefusedOneKeepsNothing) {
  WorkTables w;
  w.conn.Execute("Create Unique Index ClaimsByNumber On Claims (ClaimNumber)");
  Table t(&w.conn, "Claims");
  t.Open();
  int64_t last = 0;
  {
    db::Connection::Transaction tx(w.conn);
    for (int i = 1; i <= 250; ++i) {
      t.Append();
      t.FieldByName("ClaimNumber").SetInteger(i);
      t.Post();
    }
    last = t.FieldByName("ID").AsInteger();
    t.Edit();
    t.FieldByName("Provider").SetString("DR9");
    t.Post();
    tx.Commit();
  }
  const std::vector<int64_t> ids = Numbers(t, "ID");
  ASSERT_EQ(ids.size(), 250u);
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
  EXPECT_EQ(last, ids.back());
  EXPECT_EQ(dbtest::StoredText(w.conn, "SELECT Provider FROM Claims WHERE ClaimNumber = 250"), "DR9");

  bool refused = false;
  try {
    db::Connection::Transaction tx(w.conn);
    for (int number : {300, 301, 5, 302}) {
      t.Append();
      t.FieldByName("ClaimNumber").SetInteger(number);
      t.Post();
    }
    tx.Commit();
  } catch (const db::DbError&) {
    refused = true;
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims"), 250);
  EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims WHERE ClaimNumber >= 300"), 0);

  // A caller that gives up before its next statement rolls back (by hand, or by leaving the
  // transaction's scope): the refused record's failure does not keep the rollback from being
  // done, and the connection's next statement stands alone.
  for (const bool byHand : {true, false}) {
    {
      db::Connection::Transaction tx(w.conn);
      try {
        for (int number : {400, 5}) {
          t.Append();
          t.FieldByName("ClaimNumber").SetInteger(number);
          t.Post();  // the files refuse the record here, the server at the next statement
        }
      } catch (const db::DbError&) {
        t.Cancel();
      }
      if (byHand) {
        EXPECT_NO_THROW(w.conn.Rollback());
      }
    }
    EXPECT_FALSE(w.conn.InTransaction());
    w.conn.Execute("Insert Into Claims (ClaimNumber) Values (" + std::string(byHand ? "500" : "501") + ")");
    EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims WHERE ClaimNumber >= 300"), byHand ? 1 : 2);
    EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims WHERE ClaimNumber = 400"), 0);
  }
}

// Edits inside a transaction read back as the database stored them (a value cut to its width),
// though the server may not be waited for at each Post; an edit the database refuses fails the
// transaction, raised at the latest by the commit, and nothing of the transaction is kept.
TEST_P(Tables, editsInsideATransactionReadAsStoredAndARefusedOneKeepsNothing) {
  WorkTables w;
  w.conn.Execute("Create Unique Index ClaimsByNumber On Claims (ClaimNumber)");
  Table t(&w.conn, "Claims");
  t.Open();
  for (int number : {1, 2, 3}) w.AddClaim(t, number, "DR0");
  t.Refresh();
  {
    db::Connection::Transaction tx(w.conn);
    t.First();
    t.Edit();
    t.FieldByName("Provider").SetString("ABCDEFGH");
    t.Post();
    t.Next();
    t.Edit();
    t.FieldByName("Provider").SetString("DR2");
    t.Post();
    EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR2");
    t.First();
    EXPECT_EQ(t.FieldByName("Provider").AsString(), "ABCDE");
    tx.Commit();
  }
  EXPECT_EQ(dbtest::StoredText(w.conn, "SELECT Provider FROM Claims WHERE ClaimNumber = 1"), "ABCDE");
  EXPECT_EQ(dbtest::StoredText(w.conn, "SELECT Provider FROM Claims WHERE ClaimNumber = 2"), "DR2");

  bool refused = false;
  try {
    db::Connection::Transaction tx(w.conn);
    t.Last();
    t.Edit();
    t.FieldByName("Provider").SetString("DR7");
    t.Post();
    t.Prior();
    t.Edit();
    t.FieldByName("ClaimNumber").SetInteger(1);  // the number of another claim
    t.Post();
    t.FieldByName("ClaimNumber").AsInteger();
    tx.Commit();
  } catch (const db::DbError&) {
    refused = true;
    t.Cancel();  // the files refuse the edit at its Post
  }
  EXPECT_TRUE(refused);
  EXPECT_FALSE(w.conn.InTransaction());
  EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims WHERE ClaimNumber = 2 And Provider = 'DR2'"), 1);
  EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims WHERE Provider = 'DR7'"), 0);
  t.Refresh();
  EXPECT_EQ(Numbers(t, "ClaimNumber"), (std::vector<int64_t>{1, 2, 3}));
}

// A record appended inside a transaction reads back as the database stored it (its number,
// its values cut to their widths, a column's default), though the server was not waited for at
// the Post; and as another statement changed it since, when one did.
TEST_P(Tables, aRecordAppendedInsideATransactionReadsAsStored) {
  WorkTables w;
  w.conn.Execute("Alter Table Claims Add Column Note Char(4) Default 'none'");
  Table t(&w.conn, "Claims");
  t.Open();
  db::Connection::Transaction tx(w.conn);
  const int64_t first = w.AddClaim(t, 1, "DR1");
  t.Append();
  t.FieldByName("ClaimNumber").SetInteger(2);
  t.FieldByName("Provider").SetString("ABCDEFGH");
  t.FieldByName("Amount").SetCurrency(Currency::Parse("12.3456").value());
  t.Post();
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), first + 1);
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "ABCDE");
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::Parse("12.3456").value());
  EXPECT_TRUE(t.FieldByName("DateFrom").IsNull());
  EXPECT_EQ(t.FieldByName("Note").AsString(), "none");
  t.Append();
  t.FieldByName("ClaimNumber").SetInteger(3);
  t.Post();
  w.conn.Execute("Update Claims Set Provider = 'DR9', Note = 'paid' Where ClaimNumber = 3");
  EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR9");
  EXPECT_EQ(t.FieldByName("Note").AsString(), "paid");
  tx.Commit();
  EXPECT_EQ(dbtest::StoredText(w.conn, "SELECT Provider FROM Claims WHERE ClaimNumber = 2"), "ABCDE");
}

// Edits the current record of t (number id) inside the open transaction tx, which must read the
// amount; adds 1 to it, posts and commits, and checks what the database keeps. On the server the
// edit holds the record's lock until its Post. checks: what else the edit must read. Returns the
// rows of the table the edit read.
int64_t EditAmountAndCommit(WorkTables& w, Table& t, db::Connection::Transaction& tx, int64_t id, const char* amount,
                            fixtures::Engine engine, const std::function<void()>& checks) {
  RowsRead rows(w.conn, engine);
  const int64_t before = rows.Count();
  t.Edit();
  const int64_t read = rows.Count() - before;
  const auto locks = [&] {
    return Count(w.conn, "Select Count(*) From qv_record_locks Where tbl = 'claims' And rid = " + std::to_string(id));
  };
  if (engine == fixtures::Engine::Server) EXPECT_EQ(locks(), 1);  // the edit holds the record
  EXPECT_EQ(t.FieldByName("ID").AsInteger(), id);
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), Currency::Parse(amount).value());
  checks();
  t.FieldByName("Amount").SetCurrency(t.FieldByName("Amount").AsCurrency() + Currency::FromUnits(1));
  t.Post();
  if (engine == fixtures::Engine::Server) EXPECT_EQ(locks(), 0);  // and its Post releases it
  tx.Commit();
  db::Query stored(&w.conn);
  stored.SQL.SetText("Select Amount From Claims Where ID = :id");
  stored.ParamByName("id").SetInteger(id);
  stored.Open();
  EXPECT_EQ(stored.FieldByName("Amount").AsCurrency(), Currency::Parse(amount).value() + Currency::FromUnits(1));
  return read;
}

// A record appended inside a transaction is edited as the database keeps it: as it was stored
// (its cut value, its default) when nothing wrote its table since, on the server without reading
// it again; as changed when a statement or another table wrote it, or another connection did
// after a commit. An amount computed in the edit starts from the stored one.
TEST_P(Tables, aRecordAppendedInsideATransactionIsEditedAsTheDatabaseKeepsIt) {
  struct Case {
    const char* name;
    std::function<void(WorkTables&, int64_t id)> between;  // after the append, before the edit
    const char* amount;  // read by the edit
    const char* note;
    bool commitFirst = false;  // the append committed, the edit in a new transaction
  };
  const std::vector<Case> cases = {
      {"another table written", [](WorkTables& w, int64_t) {
         w.conn.Execute("Insert Into Transactions (ClaimNumber, Line, Code) Values (2, 1, 'A')");
       }, "12.3456", "none"},
      {"its table written by a statement", [](WorkTables& w, int64_t id) {
         w.conn.Execute("Update Claims Set Amount = 100, Note = 'paid' Where ID = " + std::to_string(id));
       }, "100", "paid"},
      {"its table written by another table", [](WorkTables& w, int64_t) {
         Table other(&w.conn, "Claims");
         other.Open();
         other.Last();
         other.Edit();
         other.FieldByName("Amount").SetCurrency(Currency::FromUnits(100));
         other.FieldByName("Note").SetString("paid");
         other.Post();
       }, "100", "paid"},
      {"its table written by another connection after the commit", [](WorkTables& w, int64_t id) {
         db::Connection other;
         w.OpenOther(other);
         other.Execute("Update Claims Set Amount = 100, Note = 'paid' Where ID = " + std::to_string(id));
       }, "100", "paid", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorkTables w;
    w.conn.Execute("Alter Table Claims Add Column Note Char(4) Default 'none'");
    Table t(&w.conn, "Claims");
    t.Open();
    auto tx = std::make_unique<db::Connection::Transaction>(w.conn);
    const int64_t id = w.AddClaim(t, 2, "ABCDEFGH", "12.3456");
    if (k.commitFirst) {
      tx->Commit();
      tx.reset();
    }
    k.between(w, id);
    if (!tx) tx = std::make_unique<db::Connection::Transaction>(w.conn);
    const int64_t read = EditAmountAndCommit(w, t, *tx, id, k.amount, GetParam(), [&] {
      EXPECT_EQ(t.FieldByName("Provider").AsString(), "ABCDE");
      EXPECT_EQ(t.FieldByName("Note").AsString(), k.note);
    });
    EXPECT_EQ(dbtest::StoredText(w.conn, "SELECT Note FROM Claims WHERE ID = " + std::to_string(id)), k.note);
    if (GetParam() == fixtures::Engine::Server && std::string(k.name) == "another table written") {
      EXPECT_EQ(read, 0);  // the record stands as its INSERT returned it
    }
  }
}

// A record read inside a transaction that holds the write lock is edited as it was read while
// this connection wrote neither it nor its table as a whole since: on the server without reading
// it again, whatever other records of the table were written meanwhile; as changed when a
// statement, another table or another connection (before the lock was taken) changed it; as its
// own last edit left it. An amount computed in the edit starts from the stored amount.
TEST_P(Tables, aRecordReadInsideATransactionIsEditedAsTheDatabaseKeepsIt) {
  struct Case {
    const char* name;
    std::function<void(WorkTables&, int64_t id)> between;  // after the read, before the edit
    const char* amount;                                    // read by the edit
    bool readAgain;                                        // on the server
    bool readBeforeTheLock = false;  // the rows read, the transaction begun after
  };
  const auto editOther = [](WorkTables& w, const std::function<void(Table&)>& move, const char* amount) {
    Table other(&w.conn, "Claims");
    other.Open();
    move(other);
    other.Edit();
    other.FieldByName("Amount").SetCurrency(Currency::Parse(amount).value());
    other.Post();
  };
  const std::vector<Case> cases = {
      {"another record written by another table", [&](WorkTables& w, int64_t) {
         editOther(w, [](Table& t) { t.First(); }, "7");
       }, "12.3456", false},
      {"a record appended by another table", [](WorkTables& w, int64_t) {
         Table other(&w.conn, "Claims");
         other.Open();
         w.AddClaim(other, 9, "DR9", "9");
         other.Edit();
         other.FieldByName("Amount").SetCurrency(Currency::FromUnits(10));
         other.Post();
       }, "12.3456", false},
      {"its own edit posted", [](WorkTables&, int64_t) {}, "13.3456", false},
      {"its table written by a statement", [](WorkTables& w, int64_t id) {
         w.conn.Execute("Update Claims Set Amount = 100 Where ID = " + std::to_string(id));
       }, "100", true},
      {"the record written by another table", [&](WorkTables& w, int64_t) {
         editOther(w, [](Table& t) { t.Last(); }, "100");
       }, "100", true},
      {"the record written by another connection before the lock", [](WorkTables& w, int64_t id) {
         db::Connection other;
         w.OpenOther(other);
         other.Execute("Update Claims Set Amount = 100 Where ID = " + std::to_string(id));
       }, "100", true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorkTables w;
    Table t(&w.conn, "Claims");
    t.Open();
    w.AddClaim(t, 1, "DR1", "5");
    const int64_t id = w.AddClaim(t, 2, "DR2", "12.3456");
    std::unique_ptr<db::Connection::Transaction> tx;
    if (!k.readBeforeTheLock) tx = std::make_unique<db::Connection::Transaction>(w.conn);
    t.Refresh();
    t.Last();
    ASSERT_EQ(t.FieldByName("ID").AsInteger(), id);
    if (std::string(k.name) == "its own edit posted") {
      t.Edit();
      t.FieldByName("Amount").SetCurrency(t.FieldByName("Amount").AsCurrency() + Currency::FromUnits(1));
      t.Post();
    }
    k.between(w, id);
    if (!tx) tx = std::make_unique<db::Connection::Transaction>(w.conn);
    const int64_t read = EditAmountAndCommit(w, t, *tx, id, k.amount, GetParam(),
                                             [&] { EXPECT_EQ(t.FieldByName("Provider").AsString(), "DR2"); });
    if (GetParam() == fixtures::Engine::Server && !k.readAgain) {
      EXPECT_EQ(read, 0);  // the record stands as it was read
    }
  }
}

// The lock of a record appended inside a transaction is taken without waiting: were another
// session to hold that number, the write of the edit is refused and the transaction keeps nothing.
// Likewise for a record read inside the transaction: another session's lock on it refuses the
// edit's write, and the transaction keeps nothing, its append included.
TEST(ServerTransactions, anEditOfARecordAnotherSessionHoldsKeepsNothing) {
  const fixtures::OnTheServer server;
  for (const bool appended : {true, false}) {
    SCOPED_TRACE(appended ? "appended in the transaction" : "read in the transaction");
    WorkTables w;
    Table t(&w.conn, "Claims");
    t.Open();
    const int64_t stored = appended ? 0 : w.AddClaim(t, 1, "DR1", "10");
    const std::optional<db::remote::ServerPlace> place = db::remote::ServerPlaceOf(w.conn.ConnectPath);
    ASSERT_TRUE(place);
    db::remote::Session other(place->connectionString);
    other.Exec("SET search_path TO " + db::QuoteName(place->schema));
    w.conn.BeginTransaction();
    const int64_t added = w.AddClaim(t, 2, "DR2", "20");
    const int64_t id = appended ? added : stored;
    if (!appended) {
      t.Refresh();
      ASSERT_TRUE(t.Locate({"ID"}, {db::Value(id)}));
    }
    other.Exec("INSERT INTO qv_record_locks (tbl, rid, owner, pid, started, taken) SELECT 'claims', $1, 'another', "
               "a.pid, a.backend_start, '' FROM pg_stat_get_activity(pg_backend_pid()) a",
               {db::Value(id)});
    std::string error;
    try {
      t.Edit();
      t.FieldByName("Amount").SetCurrency(Currency::FromUnits(11));
      t.Post();
      w.conn.Commit();
    } catch (const db::DbError& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("NativeError = 5035"), std::string::npos) << error;
    if (w.conn.InTransaction()) w.conn.Rollback();
    EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims"), appended ? 0 : 1);
    EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims WHERE Amount = 10"), appended ? 0 : 1);
  }
}

TEST_P(Tables, aTableWithoutRecordLocksWritesNoLockRows) {
  WorkTables w;
  Table locked(&w.conn, "Claims"), unlocked(&w.conn, "Transactions");
  unlocked.RecordLocks = false;
  locked.Open();
  unlocked.Open();
  w.AddClaim(locked, 1, "DR1");
  unlocked.Append();
  unlocked.FieldByName("ClaimNumber").SetInteger(1);
  unlocked.Post();
  unlocked.Edit();
  // The record is not locked: another connection writes it meanwhile.
  db::Connection other;
  w.OpenOther(other);
  other.Execute("Update Transactions Set Line = 5");
  unlocked.FieldByName("Code").SetString("A");
  unlocked.Post();
  EXPECT_EQ(dbtest::StoredText(w.conn, "SELECT Line || Code FROM Transactions"), "5A");
  locked.Edit();
  EXPECT_THROW(other.Execute("Update Claims Set Provider = 'X'"), db::DbError);  // held by the Edit
  locked.Cancel();
  other.Execute("Update Claims Set Provider = 'X'");
}

// On the server a statement that fails inside a transaction ends the transaction: what it wrote
// before is not kept, so a commit after a failure that the caller passed over says so instead of
// reporting success.
TEST(ServerTransactions, aCommitAfterAFailedStatementSaysNothingWasKept) {
  const fixtures::OnTheServer server;
  WorkTables w;
  w.conn.BeginTransaction();
  w.conn.Execute("Insert Into Claims (ClaimNumber) Values (1)");
  EXPECT_THROW(w.conn.Execute("Insert Into NoSuchTable (ClaimNumber) Values (2)"), db::DbError);
  try {
    w.conn.Commit();
    FAIL() << "the commit reported success";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("nothing of it was kept"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(w.conn.InTransaction());
  EXPECT_EQ(Count(w.conn, "SELECT Count(*) FROM Claims"), 0);
}

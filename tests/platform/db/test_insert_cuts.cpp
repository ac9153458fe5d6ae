// Char(n) and VarChar(n) values are cut to their width whatever writes them and wherever the table
// lives: the practice database cuts in the file (for other programs too), the program's own
// folders of tables and databases in memory are cut by the program's statements.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "DbTestSupport.h"
#include "platform/db/Table.h"

using db::Connection;
using Strings = std::vector<std::string>;

namespace {

const char* const kTable =
    "Create Table T( ID Integer, C Char(5), V VarChar(5), D Char(3) Default 'ABCDEF', N Integer );"
    "Create Table SOURCE( A Char(20), B Char(20) );"
    "Insert Into SOURCE Values ('ABCDEFGHIJ', 'VWXYZ123 ')";

// Where the table lives, and the connection that writes it.
struct Place {
  fixtures::TempDir dir;
  std::unique_ptr<Connection> conn = std::make_unique<Connection>();
  std::unique_ptr<Connection> practice;  // attaching the folder
  std::string table = "T";

  explicit Place(const std::string& kind) {
    if (kind == "practice database") {
      conn->ConnectPath = dir.file("MWDDF.ADD");
    } else if (kind == "folder of tables") {
      conn->ConnectPath = dir.dir();
    } else if (kind == "database in memory") {
      conn->ConnectPath = ":memory:";
    } else {  // a folder attached to a practice database connection
      conn->ConnectPath = dir.dir();
    }
    conn->AllowCreate = true;
    conn->BusyTimeoutMs = 100;
    conn->Execute(kTable);
    if (kind == "folder attached to the practice database") {
      practice = std::make_unique<Connection>();
      practice->ConnectPath = dir.file("MWDDF.ADD");
      practice->AllowCreate = true;
      practice->Connect();
      practice->Attach(dir.dir(), "work");
    }
  }
  Connection& Writer() { return practice ? *practice : *conn; }
  // The stored values of T, ordered by ID: "[C|V|D|N]", NULL as "-".
  Strings Stored() {
    db::Query q(conn.get());
    dbtest::OpenSql(q, "Select '[' || IfNull(C, '-') || '|' || IfNull(V, '-') || '|' || IfNull(D, '-') || '|' || "
                       "IfNull(Cast(N As Char(20)), '-') || ']' As R From T Order By ID");
    Strings out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName("R").AsString());
    return out;
  }
};

const char* const kPlaces[] = {"practice database", "folder of tables", "database in memory",
                               "folder attached to the practice database"};

void Exec(Connection& c, const std::string& sql, const std::function<void(db::Query&)>& bind = {}) {
  db::Query q(&c);
  q.SQL.Add(sql);
  if (bind) bind(q);
  q.ExecSQL();
}

struct WriteCase {
  const char* name;
  std::function<void(Connection&)> write;
  Strings stored;
};

}  // namespace

class InsertCutsOnBoth : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(InsertCutsOnBoth);

TEST_P(InsertCutsOnBoth, everyFormOfInsertStoresCutValuesWhereverTheTableLives) {
  const WriteCase cases[] = {
      {"parameters with a column list",
       [](Connection& c) {
         Exec(c, "Insert Into T (ID, C, V) Values (1, :c, :v)", [](db::Query& q) {
           q.ParamByName("c").SetString("ABCDEFGHIJ");
           q.ParamByName("v").SetString("VWXYZ123 ");
         });
       },
       {"[ABCDE|VWXYZ|ABC|-]"}},
      {"literals in the table's own order, blanks inside the width",
       [](Connection& c) { Exec(c, "Insert Into T Values (1, 'AB   ', 'AB  ', 'X  ', 7)"); }, {"[AB|AB  |X|7]"}},
      {"several rows, expressions with commas and parentheses",
       [](Connection& c) {
         Exec(c, "Insert Into T (ID, C, V, N) Values (1, 'AB' || 'CDEFGH', Upper(Substring('vwxyz123', 1, 7)), 1),"
                 " (2, (Select A From SOURCE), 'Q', (2 + 3) * 2)");
       },
       {"[ABCDE|VWXYZ|ABC|1]", "[ABCDE|Q|ABC|10]"}},
      {"a number and a NULL into text columns",
       [](Connection& c) { Exec(c, "Insert Into T (ID, C, V, D) Values (1, 1234567, NULL, NULL)"); },
       {"[12345|-|-|-]"}},
      {"INSERT ... SELECT", [](Connection& c) { Exec(c, "Insert Into T (ID, C, V) Select 1, A, B From SOURCE"); },
       {"[ABCDE|VWXYZ|ABC|-]"}},
      {"INSERT OR REPLACE",
       [](Connection& c) { Exec(c, "Insert Or Replace Into T (ID, C) Values (1, 'LONGVALUE')"); }, {"[LONGV|-|ABC|-]"}},
      {"WITH ... INSERT",
       [](Connection& c) {
         Exec(c, "With S As (Select A, B From SOURCE) Insert Into T (ID, C, V) Select 1, A, B From S");
       },
       {"[ABCDE|VWXYZ|ABC|-]"}},
      {"two statements of a script",
       [](Connection& c) {
         Exec(c, "Insert Into T (ID, C) Values (1, 'ABCDEFG'); Insert Into T (ID, C) Select 2, B From SOURCE");
       },
       {"[ABCDE|-|ABC|-]", "[VWXYZ|-|ABC|-]"}},
      {"a table's Append and Post",
       [](Connection& c) {
         db::Table t(&c, "T");
         t.RecordLocks = false;
         t.Open();
         t.Append();
         t.FieldByName("ID").SetInteger(1);
         t.FieldByName("C").SetString("AB   ");
         t.FieldByName("V").SetString("VWX  ");
         t.Post();
         t.Append();  // nothing set: the defaults, cut too
         t.Post();
       },
       {"[-|-|ABC|-]", "[AB|VWX  |ABC|-]"}},
  };
  for (const char* where : kPlaces) {
    for (const WriteCase& c : cases) {
      SCOPED_TRACE(std::string(where) + ": " + c.name);
      // INSERT OR REPLACE is the files' own SQL, which the server does not take.
      if (GetParam() == dbtest::Engine::Server && std::string(where) != "database in memory" &&
          std::string(c.name) == "INSERT OR REPLACE") {
        continue;
      }
      Place place(where);
      c.write(place.Writer());
      EXPECT_EQ(place.Stored(), c.stored);
      // Written a second time, by the statements the connection kept: cut alike.
      place.conn->Execute("Delete From T");
      c.write(place.Writer());
      EXPECT_EQ(place.Stored(), c.stored);
    }
  }
}

// A text holding a NUL byte is written whole, as a parameter and as a posted field: texts without
// one are bound up to their terminator (so that a cut reads them where they are), which must not
// shorten one with a NUL.
TEST(InsertCuts, aTextHoldingANulByteIsWrittenWhole) {
  const std::string text("A\0B", 3);
  for (const char* where : kPlaces) {
    SCOPED_TRACE(where);
    Place place(where);
    place.conn->Execute("Create Table M( ID Integer, Notes Memo )");
    Exec(place.Writer(), "Insert Into M (ID, Notes) Values (1, :notes)",
         [&](db::Query& q) { q.ParamByName("notes").SetString(text); });
    db::Table t(&place.Writer(), "M");
    t.RecordLocks = false;
    t.Open();
    t.Append();
    t.FieldByName("ID").SetInteger(2);
    t.FieldByName("Notes").SetString(text);
    t.Post();
    EXPECT_EQ(dbtest::StoredText(*place.conn, "Select Group_Concat(Hex(Notes), '/') From (Select Notes From M Order By ID)"),
              "410042/410042");
  }
}

// The program's own tables are cut by its statements, not by a trigger run for every inserted
// row; the practice database keeps its insert cuts for the other programs that write it.
TEST(InsertCuts, onlyThePracticeDatabaseCutsInsertsInTheFile) {
  for (const char* where : {"practice database", "folder of tables"}) {
    SCOPED_TRACE(where);
    Place place(where);
    dbtest::PlainConnection plain(place.conn->DatabaseFile());
    const bool practice = std::string(where) == "practice database";
    EXPECT_EQ(plain.Text("SELECT count(*) FROM sqlite_master WHERE name = 'T$trim_ins'"), practice ? "1" : "0");
    EXPECT_EQ(plain.Text("SELECT count(*) FROM sqlite_master WHERE name = 'T$trim_upd'"), "1");
    // An update by another program is cut in both.
    EXPECT_EQ(plain.Run("INSERT INTO T (ID, C) VALUES (1, 'AB'); UPDATE T SET C = 'ABCDEFGH'"), "");
    EXPECT_EQ(plain.Text("SELECT C FROM T"), "ABCDE");
  }
}

TEST(InsertCuts, aFolderFileWithTheInsertCutsOfEarlierVersionsLosesThemAtTheNextConnect) {
  Place place("folder of tables");
  const std::string file = place.conn->DatabaseFile();
  place.conn->Disconnect();
  {
    dbtest::PlainConnection plain(file);
    ASSERT_EQ(plain.Run("CREATE TRIGGER \"T$trim_ins\" AFTER INSERT ON T FOR EACH ROW WHEN length(NEW.C) > 5 BEGIN "
                        "UPDATE T SET C = substr(C, 1, 5) WHERE rowid = NEW.rowid; END"),
              "");
  }
  place.conn->Connect();
  Exec(*place.conn, "Insert Into T (ID, C) Values (1, 'ABCDEFGH')");
  EXPECT_EQ(place.Stored(), Strings{"[ABCDE|-|ABC|-]"});
  dbtest::PlainConnection plain(file);
  EXPECT_EQ(plain.Text("SELECT count(*) FROM sqlite_master WHERE name = 'T$trim_ins'"), "0");
}

// Another workstation makes the table again with other widths: the next insert of this one cuts
// to the new widths, though it kept its statement.
TEST(InsertCuts, aTableMadeAgainByAnotherConnectionIsCutToItsNewWidths) {
  Place place("folder of tables");
  const auto insert = [&](int id) {
    Exec(*place.conn, "Insert Into T (ID, C) Values (:id, 'ABCDEFGH')",
         [&](db::Query& q) { q.ParamByName("id").SetInteger(id); });
  };
  insert(1);
  {
    Connection other;
    other.ConnectPath = place.conn->ConnectPath;
    other.Execute("Drop Table T; Create Table T( ID Integer, C Char(3), V VarChar(5), D Char(3), N Integer )");
  }
  insert(2);
  EXPECT_EQ(place.Stored(), Strings{"[ABC|-|-|-]"});
}

TEST_P(InsertCutsOnBoth, rowsOfAPrivateCopyAreCutWhenTheyReachTheTable) {
  Place place("folder of tables");
  Connection& c = *place.conn;
  c.CreatePrivateCopy("T");
  Exec(c, "Insert Into T (ID, C) Values (1, 'ABCDEFGH')");
  // A private copy's updates are not cut on the way: the move cuts them.
  c.Execute("Update T Set V = 'VWXYZ123'");
  {
    Connection::Transaction move(c);
    EXPECT_EQ(c.MovePrivateRows("T"), 1);
    move.Commit();
  }
  c.DropPrivateCopy("T");
  EXPECT_EQ(place.Stored(), Strings{"[ABCDE|VWXYZ|ABC|-]"});
}

// A practice on the server whose cut triggers were made with a WHEN condition (which the server
// reads anew at every statement) gets them made again without it when the next workstation
// connects; values are cut as before, also when another program writes them.
TEST(InsertCuts, aServerSchemaWhoseCutsHadAConditionGetsThemWithoutOneAtTheNextConnect) {
  const fixtures::OnTheServer server;
  Place place("folder of tables");
  const std::optional<db::remote::ServerPlace> where = db::remote::ServerPlaceOf(place.conn->ConnectPath);
  ASSERT_TRUE(where);
  db::remote::Session session(where->connectionString);
  session.Exec("SET search_path TO " + db::QuoteName(where->schema));
  const char* const conditioned[] = {
      "DROP TRIGGER \"t$cut\" ON t",
      "DROP TRIGGER \"t$cut_update\" ON t",
      "CREATE TRIGGER \"t$cut\" BEFORE INSERT ON t FOR EACH ROW WHEN (char_length(NEW.c) > 5 OR char_length(NEW.v) > 5 "
      "OR char_length(NEW.d) > 3) EXECUTE FUNCTION \"t$cut\"()",
      "CREATE TRIGGER \"t$cut_update\" BEFORE UPDATE OF c, v, d ON t FOR EACH ROW WHEN (char_length(NEW.c) > 5 OR "
      "char_length(NEW.v) > 5 OR char_length(NEW.d) > 3) EXECUTE FUNCTION \"t$cut\"()"};
  for (const char* sql : conditioned) session.Exec(sql);
  const auto triggers = [&] {
    const auto rows = session.Exec(
        "SELECT t.tgname, t.tgqual IS NULL FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE "
        "c.relnamespace = $1::regnamespace AND c.relname = 't' AND t.tgname LIKE 't$cut%' ORDER BY 1",
        {db::Value(db::QuoteName(where->schema))});
    Strings out;
    for (const auto& row : rows.rows) out.push_back(*row[0] + (*row[1] == "t" ? "" : " WHEN"));
    return out;
  };
  ASSERT_EQ(triggers(), (Strings{"t$cut WHEN", "t$cut_update WHEN"}));

  Connection next;
  next.ConnectPath = place.conn->ConnectPath;
  next.Connect();
  EXPECT_EQ(triggers(), (Strings{"t$cut", "t$cut_update"}));
  session.Exec("INSERT INTO t (id, c, v) VALUES (1, 'ABCDEFGH', 'VWXYZ123')");
  session.Exec("INSERT INTO t (id, c) VALUES (2, 'AB')");
  session.Exec("UPDATE t SET c = 'LMNOPQRS', d = 'XYZW' WHERE id = 2");
  EXPECT_EQ(place.Stored(), (Strings{"[ABCDE|VWXYZ|ABC|-]", "[LMNOP|-|XYZ|-]"}));
}

// A value that is no more than a parameter is cut as it is bound: what is stored is what the
// statement's own cut stores (the same value as an expression), byte for byte, for text of every
// kind (characters of several bytes count as one; bytes that are no character count each; a NUL
// ends the text), for null, and for values of other types, which the statement cuts as text.
TEST(InsertCuts, aParameterIsCutAsItIsBoundAsTheStatementWouldCutIt) {
  struct Case {
    const char* name;
    db::Value value;
  };
  const Case cases[] = {
      {"short", db::Value("AB")},
      {"the width", db::Value("ABCDE")},
      {"longer", db::Value("ABCDEFGHIJ")},
      {"blanks within the width", db::Value("AB   ")},
      {"blanks beyond the width", db::Value("ABCD    ")},
      {"leading blanks", db::Value("  AB")},
      {"no more than blanks", db::Value("        ")},
      {"characters of two bytes", db::Value("\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\xA9\xC3\xA8")},
      {"characters of three bytes", db::Value("a\xE2\x82\xAC" "b\xE2\x82\xAC" "cdef")},
      {"bytes that are no character", db::Value("\x80\x81\x82\x83\x84\x85\x86")},
      {"a lead byte at the end", db::Value("ABCD\xC3")},
      {"a NUL inside", db::Value(std::string("AB\0CDEFG", 8))},
      {"empty", db::Value("")},
      {"null", db::Value()},
      {"a whole number", db::Value(int64_t{1234567})},
      {"a number with a fraction", db::Value(12.125)},
      {"an amount", db::Value(*db::Currency::Parse("1234.5"))},
      {"a date", db::Value(db::Date(2024, 3, 1))},
      {"a logical", db::Value(true)},
  };
  for (const char* where : {"folder of tables", "database in memory"}) {
    Place place(where);
    Connection& c = *place.conn;
    c.Execute("Create Table W( ID Integer, C Char(5), V VarChar(5), N Integer )");
    // One statement each, kept: the values of one case follow those of another.
    db::Query bound(&c), expression(&c), twice(&c);
    bound.SQL.Add("Insert Into W (ID, C, V, N) Values (:id, :c, :v, :n)");
    expression.SQL.Add("Insert Into W (ID, C, V, N) Values (:id, :c || '', :v || '', :n)");
    twice.SQL.Add("Insert Into W (ID, C, V, N) Values (:id, :c, :c, :n)");
    int id = 0;
    for (int round = 0; round < 2; ++round) {
      for (const Case& k : cases) {
        for (db::Query* q : {&bound, &expression, &twice}) {
          q->ParamByName("id").SetInteger(++id);
          q->ParamByName("c").SetValue(k.value);
          if (q != &twice) q->ParamByName("v").SetValue(k.value);
          q->ParamByName("n").SetInteger(7);
          q->ExecSQL();
        }
      }
    }
    db::Query read(&c);
    dbtest::OpenSql(read, "Select typeof(C) || ':' || IfNull(hex(C), '-') || '|' || typeof(V) || ':' || "
                          "IfNull(hex(V), '-') || '|' || N As R From W Order By ID");
    std::vector<std::string> rows;
    for (read.First(); !read.Eof(); read.Next()) rows.push_back(read.FieldByName("R").AsString());
    ASSERT_EQ(rows.size(), 2 * 3 * std::size(cases));
    for (size_t i = 0; i < rows.size(); i += 3) {
      SCOPED_TRACE(std::string(where) + ": " + cases[i / 3 % std::size(cases)].name);
      EXPECT_EQ(rows[i], rows[i + 1]);
      // The same parameter in two columns: cut for each as the column cuts.
      EXPECT_EQ(rows[i + 2].substr(0, rows[i + 2].find('|')), rows[i].substr(0, rows[i].find('|')));
    }
    EXPECT_EQ(rows[2 * 3], "text:4142434445|text:4142434445|7");       // longer
    EXPECT_EQ(rows[7 * 3], "text:C384C396C39CC39FC3A9|text:C384C396C39CC39FC3A9|7");
    EXPECT_EQ(rows[3 * 3], "text:4142|text:4142202020|7");              // blanks: VarChar keeps them
  }
}

// A connection that keeps as many statements as it may drops them all when it prepares one more.
// An insert whose values are cut prepares its statement with that drop: the insert still runs
// its own text and stores its cut values, both in the text's form and in the bound form, and the
// next inserts find their statements again.
TEST(InsertCuts, anInsertThatDropsTheKeptStatementsRunsItsOwnText) {
  for (const char* values : {"('ABCDEFGH', :id)", "(:c, :id)"}) {
    SCOPED_TRACE(values);
    Place place("folder of tables");
    Connection& c = *place.conn;
    c.Execute("Create Table K( C Char(5), ID Integer )");
    for (int round = 0; round < 3; ++round) {
      // The kept statements fill up with texts run once each.
      for (int i = 0; i < 400; ++i) {
        db::Query q(&c);
        dbtest::OpenSql(q, "Select " + std::to_string(i) + " As N, " + std::to_string(round) + " As R");
      }
      for (int id = 1; id <= 2; ++id) {
        Exec(c, std::string("Insert Into K (C, ID) Values ") + values, [&](db::Query& q) {
          q.ParamByName("id").SetInteger(round * 10 + id);
          if (std::string(values).find(":c") != std::string::npos) q.ParamByName("c").SetString("ABCDEFGH");
        });
      }
    }
    EXPECT_EQ(dbtest::StoredText(c, "Select Group_Concat(C || ID, '/') From (Select C, ID From K Order By ID)"),
              "ABCDE1/ABCDE2/ABCDE11/ABCDE12/ABCDE21/ABCDE22");
  }
}

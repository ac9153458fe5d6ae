// Query: SQL lines, named parameters, navigation, Locate, rows affected.
#include <gtest/gtest.h>

#include <functional>

#include "DbTestSupport.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

using db::Query;
using dbtest::OpenSql;
using dbtest::Strings;

namespace {

struct Receivers : dbtest::PracticeDb {
  Receivers() {
    conn.Execute(
        "Create Table MWECR( Code Char(5), Name Char(30), [Program File] Char(30) );"
        "Insert Into MWECR (Code, Name, [Program File]) Values ('R1', 'Alpha', 'PAVRIN.EXE'), ('R2', 'Beta', 'OSTREL3.EXE'),"
        " ('R3', 'Gamma', 'PAVRIN.EXE')");
  }
};

class Queries : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(Queries);
class QueryReadForward : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(QueryReadForward);

TEST_P(Queries, sqlLinesAreReplacedOneByOne) {
  Receivers r;
  Query q(&r.conn);
  q.SQL.Add("Select *");
  q.SQL.Add("From MWECR");
  q.SQL.Add("Where");
  q.SQL.Add(" Code = :cod");
  q.ParamByName("cod").SetString("R2");
  EXPECT_EQ(Strings(q, "Name"), std::vector<std::string>{"Beta"});
  q.SQL[3] = " Name = :cod";
  q.ParamByName("cod").SetString("Gamma");
  EXPECT_EQ(Strings(q, "Code"), std::vector<std::string>{"R3"});
  EXPECT_EQ(q.SQL.Count(), 4);
  EXPECT_EQ(q.SQL.Text(), "Select *\nFrom MWECR\nWhere\n Name = :cod");
}

TEST_P(Queries, linesSetAgainRunAsTheyNowStandWhetherTheyChangedOrNot) {
  // A query whose text is made afresh before every run (as for every claim of a file): each run
  // reads by the lines as they stand, the same lines again or others, however they were set.
  Receivers r;
  Query q(&r.conn);
  const std::vector<std::string> byCode = {"Select Name As V From MWECR", "Where Code = :p"};
  const std::vector<std::string> byName = {"Select Code As V From MWECR", "Where Name = :p"};
  const struct {
    const char* what;
    std::function<void()> set;
    const char* value;
    const char* expected;
  } steps[] = {
      {"first set", [&] { q.SQL.Assign(byCode); }, "R2", "Beta"},
      {"the same lines assigned again", [&] { q.SQL.Assign(byCode); }, "R1", "Alpha"},
      {"cleared and added again, line by line",
       [&] {
         q.SQL.Clear();
         for (const auto& line : byCode) q.SQL.Add(line);
       },
       "R3", "Gamma"},
      {"other lines", [&] { q.SQL.Assign(byName); }, "Beta", "R2"},
      {"the first lines back", [&] { q.SQL.Assign(byCode); }, "R2", "Beta"},
      {"one line changed in place", [&] { q.SQL[1] = "Where Code <> :p And Code <> 'R3'"; }, "R2", "Alpha"},
      {"set back in place", [&] { q.SQL[1] = byCode[1]; }, "R1", "Alpha"},
      {"the same text set whole", [&] { q.SQL.SetText("Select Name As V From MWECR\nWhere Code = :p"); }, "R3",
       "Gamma"},
      {"a line more", [&] { q.SQL.Add("Or Code = 'R1' Order By V"); }, "R3", "Alpha,Gamma"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.set();
    q.ParamByName("p").SetString(step.value);
    const std::vector<std::string> read = Strings(q, "V");
    std::string joined;
    for (const auto& v : read) joined += (joined.empty() ? "" : ",") + v;
    EXPECT_EQ(joined, step.expected);
  }
}

TEST_P(Queries, aParameterThatWasNotSetIsAnError) {
  Receivers r;
  Query q(&r.conn);
  q.SQL.SetText("Select * From MWECR Where ([Program File] = :prog or [Program File] = :prog2)");
  q.ParamByName("prog").SetString("PAVRIN.EXE");
  try {
    q.Open();
    FAIL() << "prog2 was never set";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("Parameter 'prog2' not set"), std::string::npos) << e.what();
  }
  q.ParamByName("PROG2").SetString("OSTREL3.EXE");  // names ignore case
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
}

// A query run again and again binds each parameter by its name, whatever order the caller sets
// them in and the statement names them in, also when the text changes to name them in another
// order, names one twice, or leaves one out.
TEST_P(Queries, eachParameterBindsItsOwnValueWhateverTheOrderOfSettingAndNaming) {
  Receivers r;
  Query q(&r.conn);
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> expected;  // Code, Name, Program File of the selected row
  } cases[] = {
      {{"Select :a As Code, :b As Name, :c As Prog"}, {"1", "2", "3"}},
      {{"Select :c As Code, :a As Name, :b As Prog"}, {"3", "1", "2"}},
      {{"Select :B As Code, :b As Name, :A As Prog"}, {"2", "2", "1"}},
      {{"Select :c As Code, 'x' As Name, :a As Prog"}, {"3", "x", "1"}},
      {{"Select :a As Code, :b As Name, :c As Prog"}, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    q.SQL.Assign(c.lines);
    for (int round = 0; round < 2; ++round) {
      // Set in an order unlike the statement's, and differently in each round.
      for (const char* name : round == 0 ? std::vector<const char*>{"c", "a", "b"} : std::vector<const char*>{"b", "c", "a"})
        q.ParamByName(name).SetString(std::string(1, static_cast<char>('1' + (name[0] - 'a'))));
      q.Open();
      EXPECT_EQ((std::vector<std::string>{q.FieldByName("Code").AsString(), q.FieldByName("Name").AsString(),
                                          q.FieldByName("Prog").AsString()}),
                c.expected)
          << c.lines[0] << " (round " << round << ")";
    }
  }
  // Parameters cleared and made again in other orders: each still binds its own value.
  q.SQL.Assign({"Select :a As Code, :b As Name, :c As Prog"});
  for (const std::string order : {"abc", "cab", "bca"}) {
    q.ClearParams();
    for (const char n : order) q.ParamByName(std::string(1, n)).SetString(std::string(1, static_cast<char>('1' + (n - 'a'))));
    q.Open();
    EXPECT_EQ(q.FieldByName("Code").AsString() + q.FieldByName("Name").AsString() + q.FieldByName("Prog").AsString(),
              "123")
        << order;
  }
  // A parameter added after the query ran is found as well, and one never set is still an error.
  q.SQL.Assign({"Select :d As Code, :a As Name, :e As Prog"});
  q.ParamByName("d").SetString("4");
  EXPECT_THROW(q.Open(), db::DbError);
  q.ParamByName("E").SetString("5");
  q.Open();
  EXPECT_EQ(q.FieldByName("Code").AsString() + q.FieldByName("Name").AsString() + q.FieldByName("Prog").AsString(),
            "415");
}

// A statement of many rows' values names hundreds of parameters (as the move to the server
// writes a table's rows): each is found by its name without regard to case, setting one again
// creates no second, and cleared parameters are made anew.
TEST_P(Queries, aStatementOfManyParametersBindsEachByItsName) {
  Receivers r;
  Query q(&r.conn);
  constexpr int kRows = 150;
  std::string values;
  for (int i = 0; i < kRows; ++i) {
    values += (i ? ", (:c" : "(:c") + std::to_string(i) + ", :n" + std::to_string(i) + ", 'MANY.EXE')";
  }
  q.SQL.SetText("Insert Into MWECR (Code, Name, [Program File]) Values " + values);
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      q.ClearParams();
      r.conn.Execute("Delete From MWECR Where [Program File] = 'MANY.EXE'");
    }
    // Set from the last to the first, then every third again under its upper-case name.
    for (int i = kRows - 1; i >= 0; --i) {
      q.ParamByName("n" + std::to_string(i)).SetString("name " + std::to_string(i));
      q.ParamByName("c" + std::to_string(i)).SetString("M" + std::to_string(i + round));
    }
    for (int i = 0; i < kRows; i += 3) q.ParamByName("N" + std::to_string(i)).SetString("again " + std::to_string(i));
    EXPECT_EQ(q.ParamCount(), 2 * kRows) << "round " << round;
    EXPECT_EQ(q.ExecSQL(), kRows) << "round " << round;
    Query read(&r.conn);
    read.SQL.SetText("Select Code, Name From MWECR Where [Program File] = 'MANY.EXE'");
    read.Open();
    int rows = 0;
    for (; !read.Eof(); read.Next(), ++rows) {
      const int i = std::stoi(read.FieldByName("Code").AsString().substr(1)) - round;
      const std::string name = read.FieldByName("Name").AsString();
      EXPECT_EQ(db::RTrim(name), (i % 3 == 0 ? "again " : "name ") + std::to_string(i)) << "round " << round;
    }
    EXPECT_EQ(rows, kRows) << "round " << round;
  }
}

// A result of many rows gives every row its own values, read both ways: kept whole (moved to
// by number, from the last back) and read forward one row at a time.
TEST_P(Queries, aResultOfManyRowsReadsEachRowsOwnValues) {
  Receivers r;
  constexpr int kRows = 600;
  {
    db::Connection::Transaction tx(r.conn);
    Query add(&r.conn);
    add.SQL.SetText("Insert Into MWECR (Code, Name, [Program File]) Values (:cod, :nam, 'MANY.EXE')");
    for (int i = 0; i < kRows; ++i) {
      add.ParamByName("cod").SetString("M" + std::to_string(1000 + i));
      add.ParamByName("nam").SetString(i % 2 ? std::string(25, 'a' + i % 26) : "");
      add.ExecSQL();
    }
    tx.Commit();
  }
  auto nameOf = [](int i) { return i % 2 ? std::string(25, 'a' + i % 26) : std::string(); };
  for (const bool forward : {false, true}) {
    Query q(&r.conn);
    q.UniDirectional = forward;
    q.SQL.SetText("Select Code, Name From MWECR Where [Program File] = 'MANY.EXE' Order By Code");
    q.Open();
    int i = 0;
    for (; !q.Eof(); q.Next(), ++i) {
      ASSERT_EQ(q.FieldByName("Code").AsString(), "M" + std::to_string(1000 + i)) << (forward ? "forward" : "kept");
      EXPECT_EQ(q.FieldByName("Name").AsString(), nameOf(i)) << i;
    }
    EXPECT_EQ(i, kRows);
    if (forward) continue;
    for (int recNo : {kRows, 1, 17, 300}) {
      q.SetRecNo(recNo);
      EXPECT_EQ(q.FieldByName("Code").AsString(), "M" + std::to_string(999 + recNo));
      EXPECT_EQ(q.FieldByName("Name").AsString(), nameOf(recNo - 1));
    }
  }
}

// Rows read forward are those of the values the query was opened with, though the caller
// changes the values while it reads.
TEST_P(Queries, rowsReadForwardKeepTheValuesTheQueryWasOpenedWith) {
  Receivers r;
  Query q(&r.conn);
  q.UniDirectional = true;
  q.SQL.SetText("Select Code From MWECR Where [Program File] = :prog Order By Code");
  q.ParamByName("prog").SetString("PAVRIN.EXE");
  q.Open();
  q.ParamByName("prog").SetString(std::string(200, 'X'));  // a longer text, stored elsewhere
  std::vector<std::string> codes;
  for (; !q.Eof(); q.Next()) codes.push_back(q.FieldByName("Code").AsString());
  EXPECT_EQ(codes, (std::vector<std::string>{"R1", "R3"}));
}

TEST_P(Queries, clearedParametersMustBeSetAgain) {
  Receivers r;
  Query q(&r.conn);
  q.SQL.SetText("Select * From MWECR Where Code = :cod");
  q.ParamByName("cod").SetString("R1");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  q.ClearParams();
  EXPECT_THROW(q.Open(), db::DbError);
  q.ParamByName("cod").Clear();  // an explicit NULL is a value
  q.Open();
  EXPECT_EQ(q.RecordCount(), 0);
}

TEST_P(Queries, execSqlReturnsRowsAffectedOverAScript) {
  Receivers r;
  Query q(&r.conn);
  q.SQL.SetText("Update MWECR Set Name = 'X' Where [Program File] = :p;\nDelete From MWECR Where Code = 'R2'");
  q.ParamByName("p").SetString("PAVRIN.EXE");
  EXPECT_EQ(q.ExecSQL(), 3);
  q.SQL.SetText("Update MWECR Set Name = 'Y' Where Code = 'none'");
  EXPECT_EQ(q.ExecSQL(), 0);
  EXPECT_THROW(
      {
        q.SQL.Clear();
        q.ExecSQL();
      },
      db::DbError);
}

// A write whose count no one reads: inside a transaction on the server it is sent without
// waiting, so a refused one fails at the connection's next statement or at the commit (in the
// files at once); either way nothing of the transaction is kept, and the connection goes on.
// Outside a transaction it fails at once on both.
TEST_P(Queries, aWriteWithoutItsCountFailsItsTransactionBeforeTheCommitKeepsAnything) {
  Receivers r;
  r.conn.Execute("Create Unique Index ByCode On MWECR (Code)");
  Query insert(&r.conn);
  insert.SQL.SetText("Insert Into MWECR (Code, Name) Values (:c, 'New')");
  const auto write = [&](const char* code) {
    insert.ParamByName("c").SetString(code);
    insert.Write();
  };
  const auto count = [&] {
    Query q(&r.conn);
    dbtest::OpenSql(q, "Select Count(*) As n From MWECR");
    return q.FieldByName("n").AsInteger();
  };

  // Kept: each write is seen by the next read, and the commit keeps them all.
  {
    db::Connection::Transaction tx(r.conn);
    for (const char* code : {"N1", "N2", "N3"}) write(code);
    EXPECT_EQ(count(), 6);
    tx.Commit();
  }
  EXPECT_EQ(count(), 6);

  // Refused inside a transaction: raised by the next read or by the commit.
  const struct {
    const char* name;
    bool readAfter;
  } cases[] = {{"the next statement", true}, {"the commit", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = false;
    try {
      db::Connection::Transaction tx(r.conn);
      write("N4");
      write("R1");  // a code the table holds already
      write("N5");
      if (c.readAfter) count();
      tx.Commit();
    } catch (const db::DbError&) {
      failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(r.conn.InTransaction());
    EXPECT_EQ(count(), 6);
  }

  // Outside a transaction the refusal is raised by the write itself.
  EXPECT_THROW(write("R2"), db::DbError);
  write("N6");
  EXPECT_EQ(count(), 7);
}

TEST_P(Queries, navigatesAndCountsRecords) {
  Receivers r;
  Query q(&r.conn);
  OpenSql(q, "Select Code From MWECR Order By Code");
  EXPECT_TRUE(q.Active());
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_TRUE(q.Bof());
  EXPECT_EQ(q.FieldByName("Code").AsString(), "R1");
  q.Last();
  EXPECT_EQ(q.FieldByName("Code").AsString(), "R3");
  EXPECT_EQ(q.RecNo(), 3);
  q.Next();
  EXPECT_TRUE(q.Eof());
  q.Prior();
  EXPECT_EQ(q.FieldByName("Code").AsString(), "R2");
  q.Close();
  EXPECT_FALSE(q.Active());
  EXPECT_THROW(q.Next(), db::DbError);

  OpenSql(q, "Select Code From MWECR Where Code = 'none'");
  EXPECT_TRUE(q.Eof());
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.FieldByName("Code").AsString(), "");
}

TEST_P(Queries, locatesRecordsByFieldValues) {
  Receivers r;
  Query q(&r.conn);
  OpenSql(q, "Select * From MWECR Order By Code");
  EXPECT_TRUE(q.Locate({"Program File", "Name"}, {"PAVRIN.EXE", "Gamma"}));
  EXPECT_EQ(q.FieldByName("Code").AsString(), "R3");
  EXPECT_FALSE(q.Locate({"Name"}, {"gamma"}));
  EXPECT_EQ(q.FieldByName("Code").AsString(), "R3");  // stays put
  EXPECT_TRUE(q.Locate({"Name"}, {"beta  "}, true));
  EXPECT_EQ(q.FieldByName("Code").AsString(), "R2");
  EXPECT_TRUE(q.Locate({"Program File"}, {"OSTREL"}, false, true));
  EXPECT_EQ(q.FieldByName("Code").AsString(), "R2");
  EXPECT_THROW(q.Locate({"Nope"}, {"x"}), db::DbError);
}

TEST_P(Queries, readsTypedValues) {
  dbtest::PracticeDb p;
  p.conn.Execute("Create Table T( I Integer, D Double, L Logical, M Money, C Char(10), S TimeStamp, N Numeric(10,2) )");
  Query q(&p.conn);
  q.SQL.SetText("Insert Into T (I, D, L, M, C, S, N) Values (:i, :d, :l, :m, :c, :s, :n)");
  q.ParamByName("i").SetInteger(42);
  q.ParamByName("d").SetFloat(2.5);
  q.ParamByName("l").SetBoolean(true);
  q.ParamByName("m").SetCurrency(db::Currency::Parse("1234.5678").value());
  q.ParamByName("c").SetString("17");
  q.ParamByName("s").SetDateTime(db::DateTime{db::Date(2024, 1, 5), 13, 4, 5});
  q.ParamByName("n").SetCurrency(db::Currency::Parse("3.25").value());
  EXPECT_EQ(q.ExecSQL(), 1);
  OpenSql(q, "Select * From T");
  EXPECT_EQ(q.FieldByName("I").AsString(), "42");
  EXPECT_EQ(q.FieldByName("D").AsFloat(), 2.5);
  EXPECT_EQ(q.FieldByName("L").AsString(), "True");
  EXPECT_EQ(q.FieldByName("M").AsCurrency(), db::Currency::Parse("1234.5678").value());
  EXPECT_EQ(q.FieldByName("M").AsString(), "1234.5678");
  EXPECT_EQ(q.FieldByName("C").AsInteger(), 17);
  EXPECT_EQ(q.FieldByName("S").AsString(), "1/5/2024 1:04:05 PM");
  EXPECT_EQ(q.FieldByName("S").AsDateTime().minute, 4);
  EXPECT_EQ(q.FieldByName("N").AsCurrency(), db::Currency::Parse("3.25").value());
  EXPECT_EQ(q.FieldByName("M").Kind(), db::ColumnKind::Money);
  EXPECT_EQ(q.FieldByName("C").Kind(), db::ColumnKind::Char);
  p.conn.Execute("Update T Set C = 'abc'");
  OpenSql(q, "Select * From T");
  EXPECT_THROW(q.FieldByName("C").AsInteger(), db::DbError);
  EXPECT_THROW(q.FieldByName("C").AsCurrency(), db::DbError);
  // Numbers at the edge of the money range: the largest ones read, those beyond it are errors
  // (a text that would round past the range, a whole number too large for money).
  p.conn.Execute("Create Table E( C Char(40), I Integer )");
  p.conn.Execute("Insert Into E (C, I) Values ('922337203685477.5799', 922337203685477)");
  OpenSql(q, "Select * From E");
  EXPECT_EQ(q.FieldByName("C").AsCurrency().Ticks(), 9223372036854775799);
  EXPECT_EQ(q.FieldByName("I").AsCurrency().Ticks(), 9223372036854770000);
  EXPECT_THROW(q.FieldByName("C").AsInteger(), db::DbError);
  p.conn.Execute("Update E Set C = '-922337203685477.5799', I = -922337203685478");
  OpenSql(q, "Select * From E");
  EXPECT_THROW(q.FieldByName("C").AsInteger(), db::DbError);
  EXPECT_THROW(q.FieldByName("I").AsCurrency(), db::DbError);
  p.conn.Execute("Update E Set C = '922337203685477.4999', I = 9223372036854775807");
  OpenSql(q, "Select * From E");
  EXPECT_EQ(q.FieldByName("C").AsInteger(), 922337203685477);
  try {
    (void)q.FieldByName("I").AsCurrency();
    FAIL() << "a whole number beyond the money range was read";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("beyond the range of a currency value"), std::string::npos) << e.what();
  }
}

TEST_P(Queries, findsFieldsByNameInAnyLetterCaseAfterEveryReopen) {
  Receivers r;
  Query q(&r.conn);
  q.SQL.Add("Select Code, Name From MWECR Where Code = 'R1'");
  q.Open();
  EXPECT_EQ(q.FieldByName("NAME").AsString(), "Alpha");
  EXPECT_EQ(q.FieldByName("name").Index(), 1);
  // The same statement again, then one whose columns stand in another order.
  q.Close();
  q.Open();
  EXPECT_EQ(q.FieldByName("nAmE").AsString(), "Alpha");
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("Select Name, [Program File], Code From MWECR Where Code = 'R2'");
  q.Open();
  EXPECT_EQ(q.FieldByName("code").Index(), 2);
  EXPECT_EQ(q.FieldByName("CODE").AsString(), "R2");
  EXPECT_EQ(q.FieldByName("program file").AsString(), "OSTREL3.EXE");
  EXPECT_FALSE(q.HasField("Extra 3"));
  q.Close();
  EXPECT_FALSE(q.HasField("Code"));  // a closed query has no fields
}

TEST_P(Queries, aMisspeltColumnIsAnErrorNotAText) {
  Receivers r;
  for (const char* sql : {"Select \"Nmae\" From MWECR", "Select Code From MWECR Where [Progam File] = 'PAVRIN.EXE'"}) {
    Query q(&r.conn);
    q.SQL.Add(sql);
    EXPECT_THROW(q.Open(), db::DbError) << sql;
  }
  Query update(&r.conn);
  update.SQL.Add("Update MWECR Set Name = \"Nmae\"");
  EXPECT_THROW(update.ExecSQL(), db::DbError);
  Query check(&r.conn);
  check.SQL.Add("Select Name From MWECR Where Code = 'R1'");
  EXPECT_EQ(Strings(check, "Name"), std::vector<std::string>{"Alpha"});  // no row took the name as a text
}

// A query opened again after its table changed, or after its connection was opened on another
// practice, reads the table as it is now (the statement it kept is made again).
TEST_P(Queries, aQueryOpenedAgainReadsTheTableAsItIsNow) {
  Receivers r;
  Query q(&r.conn);
  q.SQL.SetText("Select * From MWECR Where Code = :c");
  q.ParamByName("c").SetString("R2");
  q.Open();
  EXPECT_FALSE(q.HasField("Extra"));
  r.conn.Execute("Alter Table MWECR Add Column Extra Char(4); Update MWECR Set Extra = 'x2' Where Code = 'R2'");
  q.Open();
  ASSERT_TRUE(q.HasField("Extra"));
  EXPECT_EQ(q.FieldByName("Extra").AsString(), "x2");

  Receivers other;
  other.conn.Execute("Update MWECR Set Name = 'Elsewhere' Where Code = 'R2'");
  r.conn.Disconnect();
  r.conn.ConnectPath = other.conn.ConnectPath;
  r.conn.Connect();
  q.Open();
  EXPECT_FALSE(q.HasField("Extra"));
  EXPECT_EQ(q.FieldByName("Name").AsString(), "Elsewhere");
}

// A query run for every claim finds its prepared statement where it was last found. When the
// connection drops its prepared statements (its tables' layout changed through it, it was closed
// and opened again, or it kept too many), the query prepares its statement again: it never runs
// a dropped statement, nor another statement made meanwhile in its place.
TEST_P(Queries, aQueryRunAgainAfterItsConnectionDroppedItsStatementsRunsItsOwnText) {
  const struct {
    const char* what;
    std::function<void(db::Connection&)> drop;
  } cases[] = {
      {"the layout changed", [](db::Connection& c) { c.Execute("Create Table LATER (N Integer)"); }},
      {"closed and opened again",
       [](db::Connection& c) {
         c.Disconnect();
         c.Connect();
       }},
      {"too many statements kept",
       [](db::Connection& c) {
         for (int i = 0; i < 450; ++i) {
           Query other(&c);
           other.SQL.SetText("Select Count(*) + " + std::to_string(i) + " As N From MWECR");
           other.Open();
         }
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Receivers r;
    Query byCode(&r.conn);
    byCode.SQL.SetText("Select Name From MWECR Where Code = :v");
    byCode.ParamByName("v").SetString("R2");
    EXPECT_EQ(Strings(byCode, "Name"), std::vector<std::string>{"Beta"});
    c.drop(r.conn);
    // Another statement, prepared after the drop: it may take the dropped statement's place.
    Query byName(&r.conn);
    byName.SQL.SetText("Select Code From MWECR Where Name = :v");
    byName.ParamByName("v").SetString("Gamma");
    EXPECT_EQ(Strings(byName, "Code"), std::vector<std::string>{"R3"});
    byCode.ParamByName("v").SetString("R1");
    EXPECT_EQ(Strings(byCode, "Name"), std::vector<std::string>{"Alpha"});
  }
}

TEST(Query, needsAConnection) {
  Query q;
  q.SQL.Add("Select 1");
  EXPECT_THROW(q.Open(), db::DbError);
}

}  // namespace

namespace {

TEST(Value, takesEveryIntegerTypeAndKeepsBooleansApart) {
  EXPECT_EQ(db::Value(5).kind, db::Value::Kind::Integer);
  EXPECT_EQ(db::Value(5LL).integer, 5);
  EXPECT_EQ(db::Value(size_t{7}).integer, 7);
  EXPECT_EQ(db::Value(true).kind, db::Value::Kind::Boolean);
  EXPECT_EQ(db::Value("x").kind, db::Value::Kind::Text);
  EXPECT_TRUE(db::Value(db::Date()).IsNull());
  EXPECT_EQ(db::Value(db::Currency::FromCents(150)).ToText(), "1.5");
}

}  // namespace

namespace {

// A table of n numbered rows, for reading a larger result forward.
struct Numbered : dbtest::PracticeDb {
  explicit Numbered(int n) {
    conn.Execute("Create Table N( K Integer, T Char(10) )");
    if (n > 0)
      conn.Execute("Insert Into N (K, T) With Recursive c(k) As (Select 1 Union All Select k + 1 From c Where k < " +
                   std::to_string(n) + ") Select k, 'row ' || k From c");
  }
};

}  // namespace

TEST_P(QueryReadForward, readsEveryRowInOrderOneAtATime) {
  // An empty result, one row, and more rows than any buffer would hold at once.
  for (int n : {0, 1, 2500}) {
    SCOPED_TRACE(n);
    Numbered t(n);
    Query q(&t.conn);
    q.UniDirectional = true;
    q.SQL.SetText("Select K, T From N Where K > :from Order By K");
    q.ParamByName("from").SetInteger(0);
    q.Open();
    EXPECT_EQ(q.IsEmpty(), n == 0);
    int expected = 1;
    for (q.First(); !q.Eof(); q.Next()) {
      ASSERT_EQ(q.FieldByName("K").AsInteger(), expected);
      ASSERT_EQ(q.FieldByName("t").AsString(), "row " + std::to_string(expected));
      ASSERT_EQ(q.RecNo(), expected);
      ++expected;
    }
    EXPECT_EQ(expected, n + 1);
    q.Next();  // past the end stays at the end
    EXPECT_TRUE(q.Eof());
  }
}

TEST_P(QueryReadForward, movingBackOrCountingIsAnError) {
  Numbered t(3);
  Query q(&t.conn);
  q.UniDirectional = true;
  OpenSql(q, "Select * From N Order By K");
  EXPECT_THROW(q.RecordCount(), db::DbError);
  EXPECT_THROW(q.Last(), db::DbError);
  EXPECT_THROW(q.Locate({"K"}, {db::Value(int64_t{2})}), db::DbError);
  q.First();  // still on the first row: allowed
  q.Next();
  EXPECT_THROW(q.Prior(), db::DbError);
  EXPECT_THROW(q.First(), db::DbError);
  EXPECT_EQ(q.FieldByName("K").AsInteger(), 2);  // the errors moved nothing
  // Opened again, and as an ordinary query, it starts over.
  q.Open();
  EXPECT_EQ(q.FieldByName("K").AsInteger(), 1);
  q.UniDirectional = false;
  q.Open();
  EXPECT_EQ(q.RecordCount(), 3);
}

TEST_P(QueryReadForward, otherStatementsRunWhileTheRowsAreRead) {
  // The builders write and read other tables of the same connection between two rows; closing
  // the query part-way ends its statement.
  Numbered t(50);
  t.conn.Execute("Create Table W( K Integer )");
  Query rows(&t.conn), write(&t.conn), read(&t.conn);
  rows.UniDirectional = true;
  write.SQL.SetText("Insert Into W (K) Values (:k)");
  OpenSql(rows, "Select K From N Order By K");
  for (; !rows.Eof() && rows.FieldByName("K").AsInteger() <= 20; rows.Next()) {
    write.ParamByName("k").SetInteger(rows.FieldByName("K").AsInteger());
    write.ExecSQL();
    OpenSql(read, "Select Count(*) As n From W");
    ASSERT_EQ(read.FieldByName("n").AsInteger(), rows.FieldByName("K").AsInteger());
  }
  rows.Close();
  // Nothing is left open: the schema can change and another connection can write.
  t.conn.Execute("Drop Table W");
  db::Connection other;
  t.OpenOther(other);
  other.Execute("Delete From N");
}

TEST_P(QueryReadForward, aConnectionClosedWhileReadingIsAnErrorNotACrash) {
  Numbered t(5);
  Query q(&t.conn);
  q.UniDirectional = true;
  OpenSql(q, "Select K From N Order By K");
  t.conn.Disconnect();
  EXPECT_THROW(q.Next(), db::DbError);
  t.conn.Connect();
  q.Open();
  EXPECT_EQ(q.FieldByName("K").AsInteger(), 1);
}

TEST_P(QueryReadForward, aQueryReadForwardAgainReadsTheRowsAsTheyAreNowWithItsNewValues) {
  // Read to its end, then again: with other parameter values, after rows changed through this
  // connection and another, and after a column was added through either.
  Numbered t(4);
  db::Connection other;
  t.OpenOther(other);
  Query q(&t.conn);
  q.UniDirectional = true;
  q.SQL.SetText("Select * From N Where K > :from Order By K");
  auto read = [&](int from) {
    q.ParamByName("from").SetInteger(from);
    q.Open();
    std::vector<std::string> rows;
    for (; !q.Eof(); q.Next()) {
      std::string row = q.FieldByName("K").AsString() + ":" + q.FieldByName("T").AsString();
      if (q.HasField("X")) row += ":" + q.FieldByName("X").AsString();
      rows.push_back(row);
    }
    return rows;
  };
  using Rows = std::vector<std::string>;
  EXPECT_EQ(read(0), (Rows{"1:row 1", "2:row 2", "3:row 3", "4:row 4"}));
  EXPECT_EQ(read(2), (Rows{"3:row 3", "4:row 4"}));
  EXPECT_EQ(read(9), Rows{});
  t.conn.Execute("Update N Set T = 'mine' Where K = 3");
  other.Execute("Insert Into N (K, T) Values (5, 'theirs')");
  EXPECT_EQ(read(2), (Rows{"3:mine", "4:row 4", "5:theirs"}));
  t.conn.Execute("Alter Table N Add Column X Char(3); Update N Set X = 'x' Where K = 4");
  EXPECT_EQ(read(3), (Rows{"4:row 4:x", "5:theirs:"}));
  other.Execute("Alter Table N Add Column Y Char(3)");
  other.Execute("Update N Set X = 'y' Where K = 5");
  EXPECT_EQ(read(3), (Rows{"4:row 4:x", "5:theirs:y"}));
  EXPECT_TRUE(q.HasField("Y"));  // its statement was kept, its columns are described anew
  // Read part-way and opened again: it starts over.
  q.ParamByName("from").SetInteger(0);
  q.Open();
  q.Next();
  EXPECT_EQ(read(0).size(), 5u);
}

// A column another workstation renames (its type and place kept) is read by its new name, by a
// query opened again, by a table opened again and by its next edit: none keeps the names it
// read before. A column it adds is read by the table's next edit too: the edit does not keep
// the record's columns as it read them before.
TEST_P(Queries, aColumnRenamedElsewhereIsReadByItsNewName) {
  Numbered t(2);
  db::Connection other;
  t.OpenOther(other);
  Query q(&t.conn);
  q.SQL.SetText("Select * From N Where K = :k");
  q.ParamByName("k").SetInteger(2);
  q.Open();
  EXPECT_EQ(q.FieldByName("T").AsString(), "row 2");
  db::Table table(&t.conn, "N");
  table.Open();
  EXPECT_TRUE(table.HasField("T"));
  table.Last();
  table.Edit();
  EXPECT_EQ(table.FieldByName("T").AsString(), "row 2");
  table.Cancel();
  table.Close();

  other.Execute("Alter Table N Alter Column [T][Said] Char(10)");
  q.Open();
  EXPECT_FALSE(q.HasField("T"));
  ASSERT_TRUE(q.HasField("Said"));
  EXPECT_EQ(q.FieldByName("Said").AsString(), "row 2");
  table.Open();
  EXPECT_FALSE(table.HasField("T"));
  ASSERT_TRUE(table.HasField("Said"));
  table.Last();
  EXPECT_EQ(table.FieldByName("Said").AsString(), "row 2");
  other.Execute("Update N Set [Said] = 'theirs' Where K = 2");
  table.Edit();
  EXPECT_FALSE(table.HasField("T"));
  EXPECT_EQ(table.FieldByName("Said").AsString(), "theirs");  // the edit reads the record again
  table.FieldByName("Said").SetString("mine");
  table.Post();
  q.Open();
  EXPECT_EQ(q.FieldByName("Said").AsString(), "mine");

  other.Execute("Alter Table N Add Column Extra Char(3); Update N Set Extra = 'new' Where K = 2");
  table.Open();
  table.Last();
  table.Edit();
  ASSERT_TRUE(table.HasField("Extra"));
  EXPECT_EQ(table.FieldByName("Extra").AsString(), "new");
  EXPECT_EQ(table.FieldByName("Said").AsString(), "mine");
  table.FieldByName("Extra").SetString("ed");
  table.Post();
  q.Open();
  EXPECT_EQ(q.FieldByName("Extra").AsString(), "ed");
}

TEST_P(QueryReadForward, onlyAQueryIsReadForward) {
  Numbered t(2);
  Query q(&t.conn);
  q.UniDirectional = true;
  q.SQL.SetText("Delete From N");
  EXPECT_THROW(q.Open(), db::DbError);
  OpenSql(q, "Select Count(*) As n From N");
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);
  // A script: the statements before the query run, the query is read forward.
  q.SQL.SetText("Update N Set T = 'x' Where K = 1; Select T From N Order By K");
  q.Open();
  EXPECT_EQ(q.FieldByName("T").AsString(), "x");
}

// The files keep a whole number written to a column of any type (the server refuses one written
// to a date column), so this is a test of the files alone.
TEST(Query, wholeNumbersReadAsTextWhereverTextIsWanted) {
  // Numbers are kept as numbers when rows are read; each reading as text still gives their digits.
  dbtest::PracticeDb p;
  p.conn.Execute("Create Table T( I Integer, C Char(10), D Date, U )");
  p.conn.Execute("Insert Into T (I, C, D, U) Values (-17, 42, 20240105, 9007199254740993)");
  Query q(&p.conn);
  OpenSql(q, "Select I, C, D, U, I * 2 As Twice From T");
  EXPECT_EQ(q.FieldByName("I").AsString(), "-17");
  EXPECT_EQ(q.FieldByName("D").AsString(), "20240105");
  EXPECT_EQ(q.FieldByName("U").AsString(), "9007199254740993");
  EXPECT_EQ(q.FieldByName("Twice").AsString(), "-34");
  EXPECT_EQ(q.FieldByName("U").AsInteger(), 9007199254740993);
  EXPECT_TRUE(q.Locate({"I"}, {db::Value(std::string("-17"))}));
  EXPECT_TRUE(q.Locate({"U"}, {db::Value(std::string("90071992"))}, false, true));
  EXPECT_FALSE(q.Locate({"I"}, {db::Value(std::string("17"))}));
}

TEST(ColumnNames, foundWithoutRegardToAsciiLetterCaseAtEveryLength) {
  // Names of every length around the eight-byte steps, each asked for in other letter cases.
  std::vector<db::Column> columns;
  for (int length = 1; length <= 26; ++length) {
    std::string name;
    for (int i = 0; i < length; ++i) name += static_cast<char>((i % 2 ? 'a' : 'A') + (length + i) % 26);
    columns.push_back({name});
  }
  columns.push_back({"Insurance 1 Paid"});
  columns.push_back({"Insurance 2 Paid"});
  columns.push_back({"\xC3\x89tat"});  // a letter outside ASCII keeps its case
  columns.push_back({"INSURANCE 1 PAID"});  // a repeated name: the first is found
  const db::ColumnSet set(columns);
  for (size_t i = 0; i + 1 < columns.size(); ++i) {
    std::string upper = columns[i].name, lower = columns[i].name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(set.Find(columns[i].name), static_cast<int>(i)) << columns[i].name;
    EXPECT_EQ(set.Find(upper), static_cast<int>(i)) << upper;
    EXPECT_EQ(set.Find(lower), static_cast<int>(i)) << lower;
  }
  const struct {
    const char* name;
    int found;
  } cases[] = {
      {"insurance 1 paid", 26}, {"Insurance 3 Paid", -1}, {"Insurance 1 Paid ", -1}, {"Insurance 1 Pai", -1},
      {"\xC3\xA9tat", -1},      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(set.Find(c.name), c.found) << c.name;
  EXPECT_EQ(set.Find(std::string_view("Insurance 1 Paid\0", 17)), -1);
  // '@', '[', '`' and '{' sit beside the letters and are not letters of another case.
  const db::ColumnSet marks({{"A@Z"}, {"A[Z"}});
  EXPECT_EQ(marks.Find("a`z"), -1);
  EXPECT_EQ(marks.Find("a{z"), -1);
  EXPECT_EQ(marks.Find("a@z"), 0);
  EXPECT_EQ(marks.Find("a[z"), 1);
  // Names of one length that differ only between their first and last eight bytes.
  const db::ColumnSet middles({{"Patient A Balance"}, {"Patient B Balance"}, {"Patient a Balance"}});
  EXPECT_EQ(middles.Find("PATIENT B BALANCE"), 1);
  EXPECT_EQ(middles.Find("patient a balance"), 0);
  EXPECT_EQ(middles.Find("Patient C Balance"), -1);
  // Names of nine to sixteen bytes that share their first eight and differ at their end, as
  // "Reason Code 1" to "Reason Code 6" do: each finds its own column, and a name of the same
  // shape that the result lacks finds none, however the look-ups cross each other's places.
  for (const std::string prefix : {"Reason C", "Reason Code ", "Reason Code 1"}) {
    std::vector<db::Column> numbered;
    for (int n = 10; n < 60; ++n) numbered.push_back({prefix + std::to_string(n)});
    const db::ColumnSet same(numbered);
    for (int n = 10; n < 100; ++n) {
      const std::string name = prefix + std::to_string(n);
      EXPECT_EQ(same.Find(name), n < 60 ? n - 10 : -1) << name;
    }
  }
}

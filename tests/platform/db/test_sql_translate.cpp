// The dialect translation as text: what is rewritten and what is left exactly as written.
#include <gtest/gtest.h>

#include "platform/db/SqlTranslate.h"

using db::SplitStatements;
using db::TranslateSql;

namespace {

TEST(SqlTranslate, rewritesTheDialectsForms) {
  // The inputs are mostly fragments, so the translation can't rely on a whole statement. CurDate()
  // - 30 becomes a function call because SQLite would take a text date as a number: '2024-07-01' -
  // 30 gives 1994. An index name gets its table in front, since SQLite index names are unique per
  // database and not per table. The column in Set loses its table name, which SQLite refuses
  // there, while the one in Where keeps it.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Select [Claim Number] From MWCLA", "Select \"Claim Number\" From MWCLA"},
      {"Where [Insured #1] = :a", "Where \"Insured #1\" = :a"},
      {"Set Crossover = True, Paid = FALSE", "Set Crossover = 1, Paid = 0"},
      {"Where d >= '1/5/2024'", "Where d >= '2024-01-05'"},
      {"Where d = '12/31/2023 1:05:00 PM'", "Where d = '2023-12-31 13:05:00'"},
      {"Where Left([Procedure Code], 5) = '01961'", "Where sql_left(\"Procedure Code\", 5) = '01961'"},
      {"Select Right(x, 2)", "Select sql_right(x, 2)"},
      {"Where Date >= CurDate() - 30", "Where Date >= sql_dateadd(sql_curdate(), -(30))"},
      {"Where [PaymentDate] < Current_Date() - 180", "Where \"PaymentDate\" < sql_dateadd(sql_curdate(), -(180))"},
      {"Select Now()", "Select sql_now()"},
      {"Create Unique Index FILENAME on ediFiles( FILENAME )  PAGESIZE 1024",
       "Create Unique Index \"ediFiles$FILENAME\" on ediFiles( FILENAME )   "},
      {"Update MWCLA Set MWCLA.\"Claim Status 1\" = '1' Where mwcla.\"Claim Status 1\" <> '1'",
       "Update MWCLA Set \"Claim Status 1\" = '1' Where mwcla.\"Claim Status 1\" <> '1'"},
      {"Select CHECK, AMOUNT From ediFiles", "Select \"CHECK\", AMOUNT From ediFiles"},
  };
  // The comparison covers blanks too. Removing PAGESIZE 1024 leaves the spaces around it, which is
  // why that expected text ends in several.
  for (const Case& c : cases) EXPECT_EQ(TranslateSql(c.in), c.out) << c.in;
}

TEST(SqlTranslate, leavesNamesCommentsAndNonDatesAlone) {
  // Each entry must come back character for character. In the last one Left is a join word: it is
  // not followed by a parenthesis, so it must not become sql_left. In t.True the dot makes True a
  // column name.
  const char* unchanged[] = {
      "Select \"Note '1/5/2024'\" From t",          // a date-like text inside a quoted name
      "Select x From t -- '1/5/2024' True [a]",     // a line comment
      "Select x /* '1/5/2024' [b] False */ From t",  // a block comment
      "Where c = '13/45/2024'",                     // not a valid date
      "Where c = '2/30/2024'",                      // no such day
      "Where c = 'True'",                           // a string, not a literal
      "Select t.True From t",                       // a qualified name
      "Select a From t Left Outer Join u on u.a = t.a",
  };
  for (const char* sql : unchanged) EXPECT_EQ(TranslateSql(sql), sql);
}

TEST(SqlTranslate, mapsAdvantageColumnTypes) {
  // COLLATE RTRIM makes SQLite ignore trailing blanks when it compares Char columns. The added
  // REAL and TEXT steer SQLite's choice of storage, while the declared names MONEY and MEMO stay
  // readable in the schema.
  EXPECT_EQ(TranslateSql("Create Table ediFiles( FileName Char( 200 ), Type Integer, Date Date, CHECK Char( 32 ), "
                         "AMOUNT Money, Printed Logical, ID AutoInc, Notes Memo )"),
            "CREATE TABLE \"ediFiles\" (\"FileName\" CHAR(200) COLLATE RTRIM, \"Type\" INTEGER, \"Date\" DATE, "
            "\"CHECK\" CHAR(32) COLLATE RTRIM, \"AMOUNT\" MONEY REAL, \"Printed\" LOGICAL, "
            "\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Notes\" MEMO TEXT)");
  EXPECT_EQ(db::TranslateColumnType("CIChar(5)"), "CICHAR(5) COLLATE NOCASE");
  EXPECT_EQ(db::TranslateColumnType("Numeric(10,2)"), "NUMERIC(10,2)");
  EXPECT_EQ(db::TranslateColumnType("TimeStamp"), "TIMESTAMP");
  // A type that has already been translated passes through unchanged, so a second pass does not
  // add another REAL.
  EXPECT_EQ(db::TranslateColumnType("MONEY REAL"), "MONEY REAL");
}

TEST(SqlTranslate, splitsScriptsOnlyOnStatementSemicolons) {
  // Four semicolons here don't end a statement: they sit in a string, a quoted name, a bracketed
  // name and a line comment. The last piece, between the two final semicolons, is blank and is
  // dropped, which leaves three.
  const auto parts = SplitStatements(
      "Update Providers Set Facility = '' Where Facility is null;\n"
      "EXECUTE PROCEDURE sp_CreateIndex90( 'P', 'P.adi', 'PRIMARY', 'A;B', '', 2, 512, NULL );\n"
      "Select \"a;b\", [c;d] From t -- ; in a comment\n;  ;");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_NE(parts[1].find("'A;B'"), std::string::npos);
  EXPECT_NE(parts[2].find("[c;d]"), std::string::npos);
}

TEST(SqlTranslate, firstLineNamesTheStatement) {
  // The empty line in front is skipped and the blanks around the text are trimmed, so a statement
  // that starts with a line break still gives a useful first line.
  EXPECT_EQ(db::FirstLine("\n  Select *  \nFrom MWINS"), "Select *");
}

}  // namespace

namespace {

// The dialect as the database server takes it: names in lower case, :parameters numbered in the
// order they first appear, the files' NULL order, the workstation's clock as a parameter.
TEST(SqlTranslate, forTheServer) {
  // Parameter names match without regard to case, so :X, :y, :x become $1, $2, $1 with the list x,
  // y. CurDate takes a number of its own, which moves :days to $2. PostgreSQL sorts nulls last
  // when ascending and SQLite sorts them first, so NULLS FIRST or NULLS LAST is added unless the
  // statement already says. True stays as it is, because Logical is a real boolean on this side.
  struct Case {
    const char* in;
    const char* out;
    // The names to bind, in $n order: the first entry belongs to $1. A parameter used twice is
    // listed once, and kServerToday and kServerNow stand for values taken from the clock.
    std::vector<std::string> params;
  } cases[] = {
      {"Select [Claim Number] From MWCLA Where \"Chart Number\" = :c", "Select \"claim number\" From MWCLA Where \"chart number\" = $1", {"c"}},
      {"Where a = :X Or b = :y Or c = :x", "Where a = $1 Or b = $2 Or c = $1", {"x", "y"}},
      {"Where Crossover = True", "Where Crossover = True", {}},
      {"Where Name Like 'AB%'", "Where Name ILIKE 'AB%'", {}},
      {"Where d >= '1/5/2024'", "Where d >= '2024-01-05'", {}},
      {"Select Left([Procedure Code], 5), Right(x, 2)", "Select Left((\"procedure code\")::text, 5), Right((x)::text, 2)", {}},
      {"Select IsNull(a, 0), UCase(b)", "Select COALESCE(a, 0), upper(b)", {}},
      {"Where Date >= CurDate() - 30", "Where Date >= (($1)::date - (30)::integer)", {db::kServerToday}},
      {"Where Date >= CurDate() - :days", "Where Date >= (($1)::date - ($2)::integer)", {db::kServerToday, "days"}},
      {"Select Now()", "Select ($1)::timestamp(0)", {db::kServerNow}},
      {"Update MWCLA Set MWCLA.\"Claim Status 1\" = '1' Where mwcla.\"Claim Status 1\" <> '1'",
       "Update MWCLA Set \"claim status 1\" = '1' Where mwcla.\"claim status 1\" <> '1'", {}},
      {"Select x From t Order By a, b Desc", "Select x From t Order By a NULLS FIRST, b Desc NULLS LAST", {}},
      {"Select x From t Order By Upper(a) Limit 5", "Select x From t Order By Upper(a) NULLS FIRST Limit 5", {}},
      {"Select (Select Min(y) From u Order By y) From t Order By a Nulls Last",
       "Select (Select Min(y) From u Order By y NULLS FIRST) From t Order By a Nulls Last", {}},
      {"Select * From t Where rowid = ?1 And k > ?", "Select * From t Where rowid = $1 And k > $2", {"?1", "?1"}},
      {"Create Index Date on ediFiles( [Date] )", "Create Index \"edifiles$date\" on ediFiles( \"date\" )", {}},
      {"Select CHECK From ediFiles", "Select \"check\" From ediFiles", {}},
  };
  for (const Case& c : cases) {
    const db::ServerStatement s = db::TranslateForServer(c.in);
    EXPECT_EQ(s.sql, c.out) << c.in;
    if (std::string(c.in).find('?') == std::string::npos) {
      EXPECT_EQ(s.params, c.params) << c.in;
    }
  }
  // Result names given with AS keep their spelling; the record number is read only where named.
  const db::ServerStatement named = db::TranslateForServer("Select rowid As CasRow, [Amount] As [Paid Amount] From CAS");
  // PostgreSQL folds unquoted names to lower case, so CasRow would come back as casrow. Each pair
  // maps the folded name to the spelling written in the statement.
  EXPECT_EQ(named.labels, (std::vector<std::pair<std::string, std::string>>{{"casrow", "CasRow"}, {"paid amount", "Paid Amount"}}));
  EXPECT_FALSE(named.namesRowid);  // read as CasRow: SELECT * beside it would not add it again
  EXPECT_TRUE(db::TranslateForServer("Select rowid, * From T").namesRowid);
  EXPECT_TRUE(db::TranslateForServer("Select c.rowid From T c").namesRowid);
  // Sorting by rowid does not put it in the result, so it doesn't count as named. A Returning
  // clause does return it, and so it counts in the next check.
  EXPECT_FALSE(db::TranslateForServer("Select * From LQ Order By rowid").namesRowid);
  EXPECT_TRUE(db::TranslateForServer("Insert Into T (A) Values (1) Returning rowid").namesRowid);
}

// Column types on the server: the kind and width read back from the declared type, Char(n)
// blank-padded and cut, money exact.
TEST(SqlTranslate, columnTypesForTheServer) {
  struct Case {
    const char* type;
    const char* server;
    // The type name kept for reading back. Money and CurDouble share one server type, so this is
    // the field that still tells them apart.
    const char* declared;
    // The width to cut values to, or 0 for no cutting. Char(10) becomes bpchar without a length,
    // so the server type alone does not limit the value to 10 characters.
    int cut;
    // True for the blank-padded Char kinds. VarChar is cut to its width but keeps its trailing
    // blanks.
    bool trimmed;
  } cases[] = {
      {"Char(10)", "bpchar", "CHAR(10)", 10, true},
      {"CIChar(3)", "bpchar COLLATE qv_nocase", "CICHAR(3)", 3, true},
      {"VarChar(6)", "text", "VARCHAR(6)", 6, false},
      {"Memo", "text", "MEMO", 0, false},
      {"Money", "numeric(19,4)", "MONEY", 0, false},
      {"CurDouble", "numeric(19,4)", "CURDOUBLE", 0, false},
      {"Logical", "boolean", "LOGICAL", 0, false},
      {"Date", "date", "DATE", 0, false},
      {"TimeStamp", "timestamp(0)", "TIMESTAMP", 0, false},
      {"AutoInc", "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY", "INTEGER", 0, false},
      {"Integer", "bigint", "INTEGER", 0, false},
      {"ShortInt", "integer", "SHORTINT", 0, false},
      {"Numeric(10,2)", "numeric(10,2)", "NUMERIC(10,2)", 0, false},
      {"Blob", "bytea", "BLOB", 0, false},
      {"", "text", "", 0, false},
  };
  for (const Case& c : cases) {
    const db::ServerColumnType t = db::ServerTypeOf(c.type);
    EXPECT_EQ(t.type, c.server) << c.type;
    EXPECT_EQ(t.declared, c.declared) << c.type;
    EXPECT_EQ(t.cutWidth, c.cut) << c.type;
    EXPECT_EQ(t.blankTrimmed, c.trimmed) << c.type;
  }
  // Default 0 on a Logical column has to become DEFAULT FALSE, because PostgreSQL does not accept
  // an integer default for a boolean. With an AutoInc column present, rowid is generated from it,
  // so the two hold the same number.
  const auto table = db::ServerCreateTable("Create Table If Not Exists Claims( ID AutoInc, [Crossover] Logical Default 0, C Char(5) )");
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->ifNotExists);
  EXPECT_EQ(table->name, "claims");
  EXPECT_EQ(table->autoInc, "id");
  EXPECT_EQ(table->sql,
            "CREATE TABLE IF NOT EXISTS \"claims\" (\"id\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
            "\"crossover\" boolean DEFAULT FALSE , \"c\" bpchar, rowid bigint GENERATED ALWAYS AS (\"id\") STORED UNIQUE)");
  // Create Table … As Select has no column list to translate, so the result is empty and a caller
  // must check it before use.
  EXPECT_FALSE(db::ServerCreateTable("Create Table T As Select 1"));
}

}  // namespace

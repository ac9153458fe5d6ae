#pragma once
// Translation of the Advantage SQL dialect into SQLite, token by token.
#include <optional>
#include <string>
#include <vector>

namespace db {

// A lexical token of a statement; concatenating the texts of all tokens gives the statement back.
struct SqlToken {
  enum Kind { Space, Comment, String, QuotedName, Bracket, Word, Number, Param, Punct } kind;
  std::string text;
  // The name a Word, QuotedName or Bracket stands for (quotes and brackets removed).
  std::string Name() const;
  bool Is(const char* word) const;  // a Word equal to word, ignoring case; or a Punct equal to it
};
std::vector<SqlToken> Tokenize(const std::string& sql);
// The tokens without spaces and comments.
std::vector<SqlToken> Significant(const std::vector<SqlToken>& tokens);
// A name as a SQLite quoted name: Claim Number -> "Claim Number".
std::string QuoteName(const std::string& name);

// One column or constraint definition of a CREATE TABLE: its significant tokens [begin, end).
struct TableDefinition {
  size_t begin = 0;
  size_t end = 0;
  bool constraint = false;  // PRIMARY KEY (...), UNIQUE (...), CONSTRAINT, FOREIGN KEY, CHECK (...)
};
// The definitions between the '(' before sig[open] and its ')', which is returned in close
// (sig.size() when the statement ends without it). Empty definitions are left out.
std::vector<TableDefinition> SplitTableDefinitions(const std::vector<SqlToken>& sig, size_t open, size_t& close);

// Splits a script on ';' outside string literals, quoted names, brackets and comments.
// Empty statements are dropped.
std::vector<std::string> SplitStatements(const std::string& script);

// Rewrites one statement: [bracketed] names to "quoted" names; True/False to 1/0; 'm/d/yyyy' string
// literals holding a valid date to 'yyyy-mm-dd'; Left(/Right(/Substring( and the dialect's other
// functions to the layer's SQLite functions; CurDate() +/- n and Now() +/- n to date arithmetic;
// Advantage column types in CREATE TABLE / ALTER TABLE ... ADD to SQLite types. Comments and the
// text inside quoted names are kept as written.
std::string TranslateSql(const std::string& statement);

// The SQLite column definition of an Advantage type ("Char(10)" -> "CHAR(10) COLLATE RTRIM",
// "Money" -> "MONEY REAL", "AutoInc" -> "INTEGER PRIMARY KEY AUTOINCREMENT" ...); other types are
// returned unchanged.
std::string TranslateColumnType(const std::string& type);

// A string literal holding a 'm/d/yyyy' date (optionally with a time) rewritten to ISO; any other
// literal unchanged.
std::string RewriteDateLiteral(const std::string& literal);

// A statement of the dialect as the database server (PostgreSQL) runs it: names in lower case
// (the server keeps every table and column name so, so that names match without regard to case
// as they do in the files), :parameters as $1, $2 ... in the order of params, LIKE without
// regard to case, the dialect's functions as the server's, 'm/d/yyyy' literals as ISO dates.
struct ServerStatement {
  std::string sql;
  std::vector<std::string> params;  // the name of $1, $2 ... (a name used twice has one number)
  // The spellings of the names given to result columns (AS Name), by their lower-case form.
  std::vector<std::pair<std::string, std::string>> labels;
  // The statement reads the record number (rowid) under its own name; else a table's record
  // number is no column of its result (SELECT * leaves it out, as the files do).
  bool namesRowid = false;
};
// The schemas a statement's database names stand for on the server: a name in lower case (main,
// an attached folder's alias) and its schema. A name before "." found here is the schema's.
using ServerSchemas = std::vector<std::pair<std::string, std::string>>;
ServerStatement TranslateForServer(const std::string& statement, const ServerSchemas& schemas = {});
// The parameters that stand for the workstation's clock (CurDate(), Now(), CurTime()) in a
// statement for the server: the connection gives them the program's date and time, as the files'
// functions do.
inline constexpr const char* kServerToday = "\x01today";
inline constexpr const char* kServerNow = "\x01now";
inline constexpr const char* kServerTime = "\x01time";

// A column's type on the server: its server type, and the declared type kept with it (the
// layer's own spelling, as TranslateColumnType gives it for the files) from which its kind and
// width are read back.
struct ServerColumnType {
  std::string type, declared;
  int cutWidth = 0;       // Char(n) and VarChar(n): values are cut to n
  bool blankTrimmed = false;  // Char(n): values lose their trailing blanks
};
ServerColumnType ServerTypeOf(const std::string& type);

// CREATE TABLE name (definitions) of the dialect for the server: the table (in lower case, like
// every name there) and the columns as declared, and after them the record number, rowid, that
// every table of the files has and callers read.
struct ServerTable {
  std::string schema;  // the database name written before the table's ("" when none), lower case
  struct Column {
    std::string name;  // as written
    ServerColumnType type;
    std::string definition;  // as the server takes it: name, type and constraints
  };
  std::string name;
  std::vector<Column> columns;
  std::string sql;
  bool ifNotExists = false;
  std::string autoInc;  // the AutoInc column (lower case), which is the record number too
};
// nullopt: not the form of CREATE TABLE with a list of definitions.
std::optional<ServerTable> ServerCreateTable(const std::string& statement);

// The first line of a statement, trimmed, for error messages.
std::string FirstLine(const std::string& sql);

}  // namespace db

// The dialect's statements run against a real practice database.
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/os/Clock.h"
#include "platform/db/Errors.h"
#include "platform/db/sqlite/Sqlite.h"

using db::Currency;
using db::Date;
using db::Query;
using dbtest::OpenSql;
using dbtest::Strings;

namespace {

// A few practice tables with the column names the claim builders use.
struct Practice : dbtest::PracticeDb {
  // Creates the tables in a single Execute call, one script with several statements. No rows go
  // in, and tests such as trueAndFalseLiterals count a whole table, so each of them depends on
  // starting from empty tables.
  Practice() {
    conn.Execute(
        "Create Table MWINS( Code Char(5), Name Char(60), [Insurance Class] Char(5), PrimaryClaimsPayerID Char(10),"
        " Type Char(1), [ICD 10 Effective Date] Date, [Diagnosis Code Set] Char(1) );"
        "Create Table MWPHY( Code Char(5), Class Char(5) );"
        "Create Table MWADD( Code Char(5), Name Char(60) );"
        "Create Table MWCLA( [Claim Number] Integer, [Chart Number] Char(8), [Case Number] Integer, Provider Char(5),"
        " [Insurance Carrier 1] Char(5), Facility Char(5), [EMC Receiver 1] Char(5), [Primary Billing Method] Char(1),"
        " [Claim Status 1] Char(1), [Primary Billing Date] Date );"
        "Create Table MWTRN( [Entry Number] AutoInc, [Claim Number] Integer, [Procedure Code] Char(10), Amount Money,"
        " [Allowed Amount] Money, [Date From] Date, [Date To] Date, [Transaction Type] Char(1),"
        " [Insurance 1 Responsible] Logical, [Insurance 1 Paid] Logical, Description Char(40) );"
        "Create Table MWPRO( [Code 1] Char(10), Description Char(40), Amount Money );"
        "Create Table MWECR( Code Char(5), [Program File] Char(30) );"
        "Create Table MWCAS( [Case Number] Integer, [Insured #1] Char(8) );"
        "Create Table MWPAT( [Chart Number] Char(8) );");
  }
  // Runs one statement in a query of its own. Values are matched by name, not by position, so a
  // name that occurs twice in the text, such as :f in AddCharge, needs a single entry in params.
  void Exec(const std::string& sql, std::vector<std::pair<std::string, db::Value>> params = {}) {
    Query q(&conn);
    q.SQL.SetText(sql);
    for (auto& [name, value] : params) q.ParamByName(name).SetValue(value);
    q.ExecSQL();
  }
  // Adds a one-day charge: :f fills both Date From and Date To. Type 'A' sorts below the 'H' and
  // 'D' limits used in the later filters, and Insurance 1 Paid starts False, so a test changes
  // that itself when it needs a paid line. Allowed Amount and Description stay null. Entry Number
  // is left to AutoInc, which makes it follow the order of the calls.
  void AddCharge(int claim, const char* proc, const char* amount, const char* from, bool ins1Resp = true) {
    Exec("Insert Into MWTRN ([Claim Number], [Procedure Code], Amount, [Date From], [Date To], [Transaction Type],"
         " [Insurance 1 Responsible], [Insurance 1 Paid]) Values (:c, :p, :a, :f, :f, 'A', :r, False)",
         {{"c", claim}, {"p", proc}, {"a", Currency::Parse(amount).value()}, {"f", Date::ParseUS(from).value()},
          {"r", ins1Resp}});
  }
};

// The tests are parameterised by engine, so an expectation has to hold on both. Where the engines
// word something differently, as in their error messages, a test checks just the part they share.
class SqlDialect : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(SqlDialect);

TEST_P(SqlDialect, bracketedAndQuotedNamesWithBlanksHashSlashAndDash) {
  Practice p;
  // The names are declared in one quoting style and used in the other further down: "Pay/Adj" is
  // inserted as [Pay/Adj], and [Co-Pay Amount] as "Co-Pay Amount". Both styles must therefore lead
  // to the same column, with the slash, dash and hash kept as part of the name.
  p.conn.Execute("Create Table ODD( [Insured #1] Char(8), \"Pay/Adj\" Money, [Co-Pay Amount] Money, [Note] Char(10) )");
  p.Exec("Insert Into ODD ([Insured #1], [Pay/Adj], \"Co-Pay Amount\", Note) Values (:i, :pa, :cp, 'x')",
         {{"i", "SMITH01"}, {"pa", Currency::Parse("-12.5").value()}, {"cp", Currency::Parse("20").value()}});
  Query q(&p.conn);
  OpenSql(q, "Select [Insured #1], \"Pay/Adj\", [Co-Pay Amount] From ODD Where \"Insured #1\" = 'SMITH01'");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Insured #1").AsString(), "SMITH01");
  EXPECT_EQ(q.FieldByName("pay/adj").AsCurrency(), Currency::Parse("-12.5").value());
  // Money read as text has no padding zeros, so 20 dollars gives "20" and not "20.00".
  EXPECT_EQ(q.FieldByName("Co-Pay Amount").AsString(), "20");
}

TEST_P(SqlDialect, trueAndFalseLiterals) {
  Practice p;
  p.AddCharge(1, "99213", "50", "1/5/2024", true);
  p.AddCharge(1, "99214", "70", "1/5/2024", false);
  Query q(&p.conn);
  // Both charges are unpaid, so the first condition alone decides: 99213 is True and stays, 99214
  // is False and drops out.
  OpenSql(q, "Select * From MWTRN Where [Insurance 1 Responsible] = True and [Insurance 1 Paid] = False");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Procedure Code").AsString(), "99213");
  EXPECT_TRUE(q.FieldByName("Insurance 1 Responsible").AsBoolean());
  // A Logical column reads as the word "False", not as 0, whatever the engine stores.
  EXPECT_EQ(q.FieldByName("Insurance 1 Paid").AsString(), "False");
  // Covers the "is False" form beside "= False". Both rows were inserted with False, so both are
  // updated and the count below is 2.
  p.Exec("Update MWTRN Set [Insurance 1 Paid] = True Where [Insurance 1 Paid] is False");
  OpenSql(q, "Select Count(*) n From MWTRN Where [Insurance 1 Paid] = True");
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);
}

TEST_P(SqlDialect, commaJoinsMixedWithLeftOuterJoinAndSelectDistinct) {
  Practice p;
  // NOID gets an empty payer id and not a null one. It passes the "is not null" test in the query
  // and is removed by the <> '' test. Claim 5 belongs to receiver R2 and is removed by :rec.
  p.conn.Execute(
      "Insert Into MWINS (Code, Name, [Insurance Class], PrimaryClaimsPayerID, Type) Values ('AET', 'Aetna', 'C', '60054', 'C');"
      "Insert Into MWINS (Code, Name, PrimaryClaimsPayerID) Values ('NOID', 'No payer id', '');"
      "Insert Into MWPHY (Code, Class) Values ('DR1', 'A');"
      "Insert Into MWADD (Code, Name) Values ('HOSP', 'General Hospital');"
      "Insert Into MWCLA ([Claim Number], Provider, [Insurance Carrier 1], Facility, [EMC Receiver 1], [Primary Billing Method])"
      " Values (1, 'DR1', 'AET', 'HOSP', 'R1', 'E'), (2, 'DR1', 'AET', '', 'R1', 'E'), (3, 'DR1', 'AET', 'HOSP', 'R1', 'E'),"
      " (4, 'DR1', 'NOID', '', 'R1', 'E'), (5, 'DR1', 'AET', 'HOSP', 'R2', 'E')");
  Query q(&p.conn);
  q.SQL.Add("Select  Distinct");
  q.SQL.Add(" cla.Provider, cla.[Insurance Carrier 1] as InsuranceCarrier, cla.Facility, MWADD.\"Name\" as FacilityName,");
  q.SQL.Add(" ins.[Insurance Class], ins.[PrimaryClaimsPayerID], ins.[Name] as InsName, ins.[Type], prv.[Class]");
  // MWCLA stands last in the comma list for a reason. In standard SQL a join binds tighter than a
  // comma, so the Left Outer Join on the next line attaches to cla, and its On clause can refer to
  // cla but not to ins or prv.
  q.SQL.Add("From MWINS ins, MWPHY prv, MWCLA cla");
  q.SQL.Add("Left Outer Join MWADD on MWADD.\"Code\" = cla.\"Facility\"");
  q.SQL.Add("Where");
  q.SQL.Add(" cla.[EMC Receiver 1] = :rec");
  q.SQL.Add(" and ins.[Code] = cla.[Insurance Carrier 1]");
  q.SQL.Add(" and prv.[Code] = cla.[Provider]");
  q.SQL.Add(" and cla.[Primary Billing Method] = 'E'");
  q.SQL.Add(" and (ins.[PrimaryClaimsPayerID] is not null");
  q.SQL.Add(" and ins.[PrimaryClaimsPayerID] <> '')");
  q.ParamByName("rec").SetString("R1");
  q.Open();
  // Claims 1 and 3 are the same group; claim 2 has no facility; claim 4's payer has no id.
  ASSERT_EQ(q.RecordCount(), 2);
  std::vector<std::string> names;
  for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("FacilityName").AsString());
  // The query has no Order By, so the names are sorted before comparing. The claim without a
  // facility finds no MWADD row; its null name reads as "" and sorts first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "General Hospital"}));
  // This read comes after the loop has run to Eof, and the test expects the fields to give a row's
  // values even there. Both rows carry the same payer, so it does not matter which row that is.
  EXPECT_EQ(q.FieldByName("InsName").AsString(), "Aetna");
}

TEST_P(SqlDialect, sumMinMaxGiveNullOnNoRows) {
  Practice p;
  Query q(&p.conn);
  q.SQL.Add("Select Sum(Amount) totalamt, Sum(\"Allowed Amount\") totalAllowed, Min(\"Date From\") FDOS,");
  q.SQL.Add(" Max([Date To]) LDOS From MWTRN Where \"Claim Number\" = :cla and \"Transaction Type\" <= 'H'");
  q.SQL.Add(" and \"Insurance 1 Responsible\" = True");
  q.ParamByName("cla").SetInteger(42);
  q.Open();
  // An aggregate without Group By returns one row even when nothing matches. A caller can't use
  // RecordCount to learn that a claim has no charges and has to test the sums for null.
  ASSERT_EQ(q.RecordCount(), 1);
  for (const char* f : {"totalamt", "totalAllowed", "FDOS", "LDOS"}) EXPECT_TRUE(q.FieldByName(f).IsNull()) << f;
  // A null sum converts to zero money and a null date to empty text, so after conversion "no rows"
  // looks the same as a real zero. IsNull is what tells them apart.
  EXPECT_EQ(q.FieldByName("totalamt").AsCurrency(), Currency());
  EXPECT_EQ(q.FieldByName("FDOS").AsString(), "");
  EXPECT_TRUE(q.FieldByName("FDOS").AsDate().IsNull());

  p.AddCharge(42, "99213", "50.10", "3/2/2024");
  p.AddCharge(42, "99214", "20.05", "1/15/2024");
  // Opening the query a second time runs it again with the parameter kept at 42, so it sees the
  // new charges. The sum is 50.10 + 20.05 = 70.15. The later charge was added first, so the
  // earliest date can't come from row order.
  q.Open();
  EXPECT_EQ(q.FieldByName("totalamt").AsCurrency(), Currency::Parse("70.15").value());
  EXPECT_EQ(q.FieldByName("FDOS").AsDate(), Date(2024, 1, 15));
  EXPECT_EQ(q.FieldByName("FDOS").AsString(), "1/15/2024");
  EXPECT_EQ(q.FieldByName("LDOS").AsDate(), Date(2024, 3, 2));
}

TEST_P(SqlDialect, upperLeftAndRight) {
  Practice p;
  p.AddCharge(7, "01961ABC", "1", "1/1/2024");
  p.AddCharge(7, "99213", "1", "1/1/2024");
  Query q(&p.conn);
  q.SQL.SetText("Select * From MWTRN Where [Claim Number] = :clm and Left([Procedure Code], 5) = '01961'");
  q.ParamByName("clm").SetInteger(7);
  // Strings opens the query itself, which is why no Open comes before it. Left(…, 5) of "01961ABC"
  // is "01961", so the row matches although the whole code is longer.
  EXPECT_EQ(Strings(q, "Procedure Code"), std::vector<std::string>{"01961ABC"});
  // Ordering by Entry Number puts the charge added first, 01961ABC, in the current row, so Right
  // gives "ABC". Left of a null stays null and does not become an empty string.
  OpenSql(q, "Select Right([Procedure Code], 3) r, Upper('abc') u, Left(NULL, 2) n From MWTRN Order By [Entry Number]");
  EXPECT_EQ(q.FieldByName("r").AsString(), "ABC");
  EXPECT_EQ(q.FieldByName("u").AsString(), "ABC");
  EXPECT_TRUE(q.FieldByName("n").IsNull());
  p.conn.Execute("Create Table ediFiles( FileName Char(200) )");
  p.Exec("Insert Into ediFiles (FileName) Values ('report.999')");
  Query del(&p.conn);
  del.SQL.Add("Delete From ediFiles Where Upper(FileName) = :fil");
  del.ParamByName("fil").SetString("REPORT.999");
  // ExecSQL returns the number of rows affected. The stored name is lower case and matches because
  // the statement applies Upper to the column.
  EXPECT_EQ(del.ExecSQL(), 1);
}

TEST_P(SqlDialect, usDateLiteralsCompareWithDateColumns) {
  Practice p;
  p.AddCharge(1, "A", "1", "1/4/2024");
  p.AddCharge(1, "B", "1", "1/5/2024");
  p.AddCharge(1, "C", "1", "12/30/2024");
  Query q(&p.conn);
  // The bounds must be rewritten to the stored form. Compared as text just as written, '12/1/2024'
  // would sort below '2024-01-05', and B would fail the upper limit. The lower bound is inclusive,
  // so B on 1/5 stays, A on 1/4 is too early and C on 12/30 is too late.
  q.SQL.SetText("Select * From MWTRN Where [Date From] >= '1/5/2024' and [Date From] < '12/1/2024'");
  EXPECT_EQ(Strings(q, "Procedure Code"), std::vector<std::string>{"B"});
  // Dates are stored as ISO text.
  EXPECT_EQ(dbtest::StoredText(p.conn, "SELECT \"Date From\" FROM MWTRN WHERE \"Procedure Code\" = 'C'"), "2024-12-30");

  // A date literal is converted in a Set clause as well as in a comparison. The '3' beside it is
  // no date and is stored as it stands.
  p.conn.Execute("Insert Into MWINS (Code) Values ('AET'); Update MWINS Set [ICD 10 Effective Date] = '10/1/2015', [Diagnosis Code Set] = '3'");
  OpenSql(q, "Select * From MWINS");
  EXPECT_EQ(q.FieldByName("ICD 10 Effective Date").AsDate(), Date(2015, 10, 1));
  EXPECT_EQ(q.FieldByName("ICD 10 Effective Date").AsString(), "10/1/2015");
}

TEST_P(SqlDialect, dateLikeTextOutsideLiteralsOrInvalidIsUntouched) {
  Practice p;
  // The column name itself contains a quoted date. If the rewriting looked inside names, the
  // column would be created or looked up under another name.
  p.conn.Execute("Create Table NOTES( [Note '1/5/2024'] Char(20), Txt Char(20) )");
  // There is no month 13 and no February 30, so these values stay plain text. The same literals in
  // the Where clauses below must stay unchanged too, or the rows would not be found.
  p.conn.Execute("Insert Into NOTES ([Note '1/5/2024'], Txt) Values ('a', '13/45/2024'), ('b', '2/30/2024')");
  Query q(&p.conn);
  OpenSql(q, "Select \"Note '1/5/2024'\", Txt From NOTES Where Txt = '13/45/2024'");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldName(0), "Note '1/5/2024'");
  EXPECT_EQ(q.Fields(0).AsString(), "a");
  OpenSql(q, "Select Txt From NOTES Where Txt = '2/30/2024'");
  EXPECT_EQ(q.FieldByName("Txt").AsString(), "2/30/2024");
}

TEST_P(SqlDialect, curDateArithmeticUsesTheClock) {
  Practice p;
  // CurDate, Current_Date and Now take their value from this clock and not from the engine's own,
  // so the day counts below hold whenever the test runs.
  os::FixedClock clock({2024, 7, 1, 10, 0, 0});
  p.conn.Execute("Create Table ediFiles( FileName Char(200), Type Integer, EXT Char(10), Date Date )");
  Query ins(&p.conn);
  // Type and Date are column names here although they are also type words. The query is prepared
  // once, and the loop gives it new values for each run.
  ins.SQL.SetText("Insert Into ediFiles (FileName, Type, EXT, Date) Values (:f, 5, '835', :d)");
  for (auto [name, date] : {std::pair{"old", Date(2024, 5, 1)}, {"recent", Date(2024, 6, 10)}, {"today", Date(2024, 7, 1)}}) {
    ins.ParamByName("f").SetString(name);
    ins.ParamByName("d").SetDate(date);
    ins.ExecSQL();
  }
  Query q(&p.conn);
  // Thirty days before July 1 is June 1: June 10 and July 1 are on or after it, May 1 is not.
  q.SQL.SetText("Select FileName From ediFiles Where Type = 5 and EXT = '835' and Date >= CurDate() - 30 Order By Date");
  EXPECT_EQ(Strings(q, "FileName"), (std::vector<std::string>{"recent", "today"}));
  // Fifty days before July 1 is May 12, so just the May 1 file is older.
  q.SQL.SetText("Select FileName From ediFiles Where Date < Current_Date() - 50");
  EXPECT_EQ(Strings(q, "FileName"), std::vector<std::string>{"old"});
  OpenSql(q, "Select CurDate() d, Now() n");
  EXPECT_EQ(q.FieldByName("d").AsDate(), Date(2024, 7, 1));
  EXPECT_EQ(q.FieldByName("n").AsDateTime().hour, 10);
}

TEST_P(SqlDialect, selectStarOverAJoinSuffixesRepeatedColumns) {
  Practice p;
  p.AddCharge(1, "99213", "50", "1/5/2024");
  p.Exec("Update MWTRN Set Description = 'line'");
  p.conn.Execute("Insert Into MWPRO ([Code 1], Description, Amount) Values ('99213', 'Office visit', 75)");
  Query q(&p.conn);
  // MWTRN and MWPRO both have Description and Amount. The table named first keeps the plain names,
  // and the second one's columns get the suffix _1. Swapping the tables in a Select * would
  // therefore change which value "Amount" returns.
  OpenSql(q, "Select * From MWTRN Left Outer Join MWPRO on \"Code 1\" = MWTRN.\"Procedure Code\"");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Description").AsString(), "line");
  EXPECT_EQ(q.FieldByName("Description_1").AsString(), "Office visit");
  EXPECT_EQ(q.FieldByName("amount").AsCurrency(), Currency::FromUnits(50));
  EXPECT_EQ(q.FieldByName("AMOUNT_1").AsCurrency(), Currency::FromUnits(75));
}

TEST_P(SqlDialect, fieldNamesIgnoreCase) {
  Practice p;
  p.AddCharge(3, "99213", "5", "1/5/2024");
  Query q(&p.conn);
  OpenSql(q, "select * from mwtrn");
  EXPECT_EQ(q.FieldByName("PROCEDURE CODE").AsString(), "99213");
  EXPECT_EQ(q.FieldByName("procedure code").AsString(), "99213");
  EXPECT_TRUE(q.HasField("CLAIM number"));
  // There are two ways to look up a field that may be absent: FindField returns an empty result,
  // while FieldByName throws a DbError carrying the name that was asked for.
  EXPECT_FALSE(q.FindField("Claim No").has_value());
  try {
    q.FieldByName("Claim No");
    FAIL() << "a missing field must raise";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("Field 'Claim No' not found"), std::string::npos);
  }
}

TEST_P(SqlDialect, nullReadsAsEmptyZeroOrFalse) {
  Practice p;
  // Claim Number is the one value given, so the columns read below are null. Between them they
  // cover character, money, date and logical types.
  p.Exec("Insert Into MWTRN ([Claim Number]) Values (9)");
  Query q(&p.conn);
  OpenSql(q, "Select * From MWTRN");
  for (const char* f : {"Procedure Code", "Amount", "Date From", "Insurance 1 Paid", "Description"}) {
    // Every conversion is tried on every column, including pairs that don't belong together, such
    // as AsDate on a character column. For null, none of them may throw.
    const db::Field fld = q.FieldByName(f);
    EXPECT_TRUE(fld.IsNull()) << f;
    EXPECT_EQ(fld.AsString(), "") << f;
    EXPECT_EQ(fld.AsInteger(), 0) << f;
    EXPECT_EQ(fld.AsFloat(), 0.0) << f;
    EXPECT_EQ(fld.AsCurrency(), Currency()) << f;
    EXPECT_FALSE(fld.AsBoolean()) << f;
    EXPECT_TRUE(fld.AsDate().IsNull()) << f;
  }
}

TEST_P(SqlDialect, charValuesAreCutOnWriteAndComparedWithoutTrailingBlanks) {
  Practice p;
  // Code is Char(5), so ABCDEFGH is cut to ABCDE without an error. The blanks after Aetna are
  // dropped before storing.
  p.Exec("Insert Into MWINS (Code, Name) Values (:c, :n)", {{"c", "ABCDEFGH"}, {"n", "Aetna   "}});
  // The bar between the two columns makes a leftover blank at the end of Code visible.
  EXPECT_EQ(dbtest::StoredText(p.conn, "SELECT Code || '|' || Name FROM MWINS"), "ABCDE|Aetna");
  p.Exec("Update MWINS Set Code = :c", {{"c", "XYZ123456"}});
  EXPECT_EQ(dbtest::StoredText(p.conn, "SELECT Code FROM MWINS"), "XYZ12");
  // Here the long value is a literal in the statement and not a parameter, so cutting can't be
  // left to parameter binding alone.
  p.conn.Execute("Update MWINS Set Name = 'Blue Cross Blue Shield of the Northern Plains and Mountains Incorporated'");
  // Cut to 60 characters; the blank that became the last one is dropped too.
  EXPECT_EQ(dbtest::StoredText(p.conn, "SELECT Name FROM MWINS"), "Blue Cross Blue Shield of the Northern Plains and Mountains");

  Query q(&p.conn);
  q.SQL.SetText("Select Count(*) n From MWINS Where Code = :c");
  // Trailing blanks must not matter on the searching side either, for a parameter here and for a
  // literal in the next query.
  q.ParamByName("c").SetString("XYZ12   ");
  q.Open();
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
  OpenSql(q, "Select Count(*) n From MWINS Where Code = 'XYZ12 '");
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

TEST_P(SqlDialect, aThousandCentsSumToExactlyTenDollars) {
  Practice p;
  {
    // One transaction spans the thousand inserts and is committed before the block ends, so the
    // sum below reads finished work.
    db::Connection::Transaction t(p.conn);
    Query ins(&p.conn);
    ins.SQL.SetText("Insert Into MWTRN ([Claim Number], Amount) Values (1, :amt)");
    for (int i = 0; i < 1000; ++i) {
      // One cent has no exact binary floating-point form, so adding it up a thousand times can
      // drift away from 10. The sum has to come back as exact money.
      ins.ParamByName("amt").SetCurrency(Currency::FromCents(1));
      ins.ExecSQL();
    }
    t.Commit();
  }
  Query q(&p.conn);
  OpenSql(q, "Select Sum(Amount) total From MWTRN");
  EXPECT_EQ(q.FieldByName("total").AsCurrency(), Currency::FromUnits(10));
  EXPECT_EQ(q.FieldByName("total").AsString(), "10");
  OpenSql(q, "Select 1.0 / 3 third");  // a float that is not money keeps its digits
  EXPECT_EQ(q.FieldByName("third").AsString(), "0.333333333333333");
  q.SQL.SetText("Select Count(*) n From MWTRN Where \"Amount\" = :amt");
  // Finding rows by an exact amount works when the parameter has the same value as the stored one.
  // The literal 0.01 in the last query must match the same thousand rows.
  q.ParamByName("amt").SetCurrency(Currency::Parse("0.01").value());
  q.Open();
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 1000);
  OpenSql(q, "Select Count(*) n From MWTRN Where Amount = 0.01");
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 1000);
}

TEST_P(SqlDialect, primaryResetStatementWithQualifiedSetAndSubqueries) {
  Practice p;
  // All four claims start with status '2' and method 'E', so those two conditions let them all
  // through. The date range, the paid flag and the receiver's program do the sorting out.
  p.conn.Execute(
      "Insert Into MWECR (Code, [Program File]) Values ('R1', 'PAVRIN.EXE'), ('R2', 'OTHER.EXE');"
      "Insert Into MWCLA ([Claim Number], [EMC Receiver 1], [Primary Billing Method], [Claim Status 1], [Primary Billing Date])"
      " Values (1, 'R1', 'E', '2', '2024-01-10'), (2, 'R2', 'E', '2', '2024-01-10'), (3, 'R1', 'E', '2', '2023-01-10'),"
      " (4, 'R1', 'E', '2', '2024-01-11')");
  p.AddCharge(1, "99213", "10", "1/1/2024");
  p.AddCharge(2, "99213", "10", "1/1/2024");
  p.AddCharge(3, "99213", "10", "1/1/2024");
  p.AddCharge(4, "99213", "10", "1/1/2024");
  p.Exec("Update MWTRN Set [Insurance 1 Paid] = True Where [Claim Number] = 4");
  Query q(&p.conn);
  // Each piece goes in as its own line, so keywords such as Set and Where stand alone. The
  // statement names its table as both MWCLA and mwcla, qualifies the column in Set, and reads
  // MWCLA again in a subquery while updating it.
  for (const char* line : {"Update MWCLA", "Set", "MWCLA.\"Claim Status 1\" = '1'", "Where", "mwcla.\"Claim Status 1\" <> '1' and",
                           "mwcla.\"Primary Billing Date\" >= :bdat and", "mwcla.\"Primary Billing Date\" <= :edat and",
                           "mwcla.\"Primary Billing Method\" = 'E' and", "mwcla.\"Claim Number\" in", "(Select Distinct",
                           "\"Claim Number\"", "From MWTRN trn", "where", "trn.\"Transaction Type\" <= 'D' and",
                           "trn.\"Insurance 1 Responsible\" = True and", "trn.\"Insurance 1 Paid\" = False)", "and",
                           "mwcla.\"Claim Number\" in", "(Select Distinct", "cla.\"Claim Number\"", "From MWCLA cla, MWECR ecr",
                           "where", "cla.\"EMC Receiver 1\" = ecr.\"Code\" and",
                           "(ecr.\"Program File\" = :prog or ecr.\"Program File\" = :prog2))"})
    q.SQL.Add(line);
  q.ParamByName("bdat").SetDate(Date(2024, 1, 1));
  q.ParamByName("edat").SetDate(Date(2024, 1, 31));
  // The two program parameters get the same value, but they are separate names and each has to be
  // set.
  q.ParamByName("prog").SetString("PAVRIN.EXE");
  q.ParamByName("prog2").SetString("PAVRIN.EXE");
  EXPECT_EQ(q.ExecSQL(), 1);  // only claim 1: 2 is another program's, 3 out of range, 4 paid
  Query check(&p.conn);
  // The count of 1 doesn't say which claim was changed, so the claim number is read back.
  OpenSql(check, "Select [Claim Number] From MWCLA Where [Claim Status 1] = '1'");
  EXPECT_EQ(check.FieldByName("Claim Number").AsInteger(), 1);
}

TEST_P(SqlDialect, errorsNameTheFailingStatement) {
  Practice p;
  Query q(&p.conn);
  q.SQL.Add("Select *");
  q.SQL.Add("From NoSuchTable");
  try {
    q.Open();
    FAIL();
  } catch (const db::DbError& e) {
    const std::string what = e.what();
    // The files' words ("no such table: NoSuchTable") or the server's ("relation "nosuchtable"
    // does not exist"): the table is named.
    EXPECT_NE(db::detail::Lower(what).find("nosuchtable"), std::string::npos) << what;
    // The message must also carry the SQL that failed, not just the engine's complaint, so that
    // the statement can be found from the error alone.
    EXPECT_NE(what.find("Select *"), std::string::npos) << what;
    EXPECT_FALSE(e.IsLockConflict());
  }
}

}  // namespace

// The practice database module's shared statements: billing notes, the user stamp and the
// receiver write-backs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/Practice.h"
#include "platform/db/Query.h"
#include "platform/os/Clock.h"
#include "shell/PracticeManagement.h"

namespace {

// Runs the practice module's SQL statements against a practice database built anew for each test,
// then reads the rows back to see what changed. The fixture points the module's connection at that
// practice, so a test acts through the module and checks through the practice's own connection.
// Derived fixtures add the rows their statements need: one claim with a note code for billing
// notes, two claims of two patients for status and comment writes. Many tests also check a
// neighbouring row, so a statement whose condition is too wide fails even when the intended row is
// right.
class PracticeStatements : public ::testing::Test {
 protected:
  PracticeStatements() { module.connMedisoftPM.SetConnectPath(practice.DictionaryPath()); }

  // One value of a row, read from the practice.
  db::Query Row(const std::string& sql) {
    // The opened query is handed back positioned on its first row, so callers can read fields
    // straight away; a later write needs a new call to be seen.
    db::Query q(&practice.Db());
    q.SQL.Add(sql);
    q.Open();
    return q;
  }
  // Taken before and after a call, this shows that a refused write inserted no row.
  int Count(const std::string& table) {
    return static_cast<int>(Row("Select Count(*) as N From " + table).FieldByName("N").AsInteger());
  }

  // Declared before the module, so it is built first and destroyed last; the module never outlives
  // the practice it is connected to.
  fixtures::Practice practice;
  TfrmPracticeManagement module;
};

// Sets up a practice in which a billing note can be written: the option is on and its note code
// has a procedure row. Tests that expect a refusal take one of these conditions away.
class BillingNotes : public PracticeStatements {
 protected:
  BillingNotes() {
    practice.AddProvider();
    practice.AddCarrier();
    practice.AddPatient();
    caseNumber = practice.AddCase();
    // The code must equal the "Billing Note Code" option set below, because a note code without a
    // procedure row makes the write return false.
    practice.AddProcedure({{"Code 1", "BILLNOTE"}, {"Type", "M"}});
    practice.SetOptions({{"Create Billing Notes", true}, {"Billing Note Code", "BILLNOTE"}});
    claim = practice.AddClaim();
  }

  // Builds a plain note for the fixture's claim. The payer, check number and remittance flag keep
  // their defaults, and the remittance test fills them in.
  BillingNote Note() {
    BillingNote note;
    // The chart number is read from the claim's row, so the note matches whatever chart the claim
    // was created with.
    note.chartNumber =
        Row("Select \"Chart Number\" From MWCLA where \"Claim Number\" = " + std::to_string(claim))
            .Fields(0)
            .AsString();
    note.caseNumber = caseNumber;
    note.claimNumber = claim;
    note.dateFrom = db::Date(2024, 3, 1);
    note.dateTo = db::Date(2024, 3, 5);
    note.description = "Billed electronically";
    note.provider = "DR1";
    note.dateCreated = db::Date(2024, 7, 9);
    return note;
  }
  // The note just written: the MWTRN row with the highest entry number.
  db::Query LastEntry() { return Row("Select * From MWTRN Order By \"Entry Number\" Desc"); }

  // Fixes the time that the write takes for itself. The note carries only a creation date, so the
  // expected "Date Modified" time of 14:30:05 comes from here, as does the document number made
  // from today's date.
  os::FixedClock clock{os::LocalTime{2024, 7, 9, 14, 30, 5}};
  int64_t caseNumber = 0;
  int64_t claim = 0;
};

}  // namespace

// Each case breaks a single condition and expects both signs of a refusal: a false result and an
// unchanged number of transaction rows.
TEST_F(BillingNotes, areWrittenOnlyWhenEnabledWithAKnownNoteCode) {
  struct Case {
    const char* name;
    bool create;
    std::string code;
  };
  const Case cases[] = {
      {"notes off", false, "BILLNOTE"},
      {"note code without procedure row", true, "NOSUCH"},
      {"no note code", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets both options in each case, so neither the constructor's values nor the previous case's
    // decide the result.
    practice.SetOptions({{"Create Billing Notes", c.create}, {"Billing Note Code", c.code}});
    const int before = Count("MWTRN");
    EXPECT_FALSE(module.WriteBillingNote(Note()));
    EXPECT_EQ(Count("MWTRN"), before);
  }
}

// Compares the whole inserted row with a table of columns, so a column that is dropped, left null
// or given another default is reported by name.
TEST_F(BillingNotes, noteCarriesEveryColumnAndTheLatestLinesDocumentNumber) {
  // Added out of date order: the document of the line with the latest "Date From" is taken.
  practice.AddCharge({{"Date From", db::Date(2024, 3, 5)}, {"Document Number", "0305B"}});
  practice.AddCharge({{"Date From", db::Date(2024, 3, 1)}, {"Document Number", "0301A"}});
  // This line is added last but has no number and an earlier date than the first. Choosing by
  // insertion order would find a blank here instead of "0305B".
  practice.AddCharge({{"Date From", db::Date(2024, 3, 3)}, {"Document Number", ""}});
  const BillingNote note = Note();

  ASSERT_TRUE(module.WriteBillingNote(note));
  db::Query row = LastEntry();
  const db::Currency zero;
  // The type of each literal selects the accessor used below: 0 is compared as an integer, 1.0 as
  // a real, false as a boolean and zero as currency. A new entry needs the type its column is read
  // with.
  const std::vector<std::pair<std::string, db::Value>> expected = {
      {"Chart Number", note.chartNumber},
      {"Case Number", note.caseNumber},
      {"Date From", db::Date(2024, 3, 1)},
      {"Date To", db::Date(2024, 3, 5)},
      {"Procedure Code", "BILLNOTE"},
      {"Description", "Billed electronically"},
      {"Transaction Type", "M"},
      {"Attending Provider", "DR1"},
      {"Units", 1.0},
      {"Date Created", db::Date(2024, 7, 9)},
      {"Date Modified", db::DateTime{db::Date(2024, 7, 9), 14, 30, 5}},
      {"Claim Number", claim},
      {"Accept Assignment 1", false},
      {"Accept Assignment 2", false},
      {"Accept Assignment 3", false},
      {"Billed to Insured 1", true},
      {"Billed to Insured 2", true},
      {"Billed to Insured 3", true},
      {"Attorney Paid", true},
      {"Guarantor Paid", true},
      {"Insurance 1 Paid", true},
      {"Insurance 2 Paid", true},
      {"Insurance 3 Paid", true},
      {"Insurance 1 Responsible", false},
      {"Insurance 2 Responsible", false},
      {"Insurance 3 Responsible", false},
      {"Guarantor Responsible", false},
      {"Attorney Responsible", false},
      {"Claim Item Rejected", false},
      {"Visit Number", 0},
      {"Visit Total in Series", 0},
      {"Diagnosis 1", false},
      {"Diagnosis 2", false},
      {"Diagnosis 3", false},
      {"Diagnosis 4", false},
      {"Documentation Type", "T"},
      {"Deposit ID", 0},
      {"CC Entry Number", 0},
      {"Guarantor Amount Paid", zero},
      {"Insurance 1 Amount Paid", zero},
      {"Insurance 2 Amount Paid", zero},
      {"Insurance 3 Amount Paid", zero},
      {"Attorney Amount Paid", zero},
      {"Adjustment Amount", zero},
      {"Minutes", 0},
      {"Amount", zero},
      {"Allowed Amount", zero},
      {"Price Indicator", "A"},
      {"Document Number", "0305B"},
      {"Unapplied Amount", zero},
  };
  for (const auto& [column, value] : expected) {
    SCOPED_TRACE(column);
    db::Field f = row.FieldByName(column);
    // Checked apart from the value, so that the expected zeros and falses must really be stored
    // and not merely be how an unset column reads.
    EXPECT_FALSE(f.IsNull());
    switch (value.kind) {
      case db::Value::Kind::Text:
        EXPECT_EQ(f.AsString(), value.text);
        break;
      case db::Value::Kind::Integer:
        EXPECT_EQ(f.AsInteger(), value.integer);
        break;
      case db::Value::Kind::Boolean:
        // A boolean value is held in the integer member, so it is turned into a bool before the
        // comparison.
        EXPECT_EQ(f.AsBoolean(), value.integer != 0);
        break;
      case db::Value::Kind::Real:
        // Exact comparison is fine for the one real in the table, 1.0, which has an exact binary
        // form.
        EXPECT_EQ(f.AsFloat(), value.real);
        break;
      case db::Value::Kind::Currency:
        EXPECT_EQ(f.AsCurrency(), value.currency);
        break;
      case db::Value::Kind::Date:
        EXPECT_EQ(f.AsDate(), value.date);
        break;
      case db::Value::Kind::DateTime:
        EXPECT_EQ(f.AsDateTime(), value.dateTime);
        break;
      // Expected nulls do not belong in the table, since the check above would already fail for
      // them; they are tested after the loop.
      case db::Value::Kind::Null:
        ADD_FAILURE();
        break;
    }
  }
  // The plain note has no payer and no check.
  EXPECT_TRUE(row.FieldByName("Who Paid").IsNull());
  EXPECT_TRUE(row.FieldByName("Check Number").IsNull());
}

// An empty and a null document number both count as missing, so the search ends without a number
// and the date takes its place.
TEST_F(BillingNotes, claimWithoutDocumentNumberGetsTodaysDate) {
  practice.AddCharge({{"Document Number", ""}});
  practice.AddCharge({{"Document Number", db::Value()}});
  // Another claim of the same case has a document number; it is not this claim's.
  const int64_t other = practice.AddClaim();
  practice.AddCharge({{"Claim Number", other}, {"Document Number", "OTHER01"}});

  ASSERT_TRUE(module.WriteBillingNote(Note()));
  // The fixed clock's 9 July 2024 gives 24, 07 and 09, followed by four zeros.
  EXPECT_EQ(LastEntry().FieldByName("Document Number").AsString(), "2407090000");
}

// With no charge at all the result is the same as with blank numbers, so the fallback does not
// depend on a line being found.
TEST_F(BillingNotes, claimWithoutLinesGetsTodaysDate) {
  ASSERT_TRUE(module.WriteBillingNote(Note()));
  EXPECT_EQ(LastEntry().FieldByName("Document Number").AsString(), "2407090000");
}

TEST_F(BillingNotes, remittanceNoteAddsWhoPaidAndCheckNumber) {
  practice.AddCharge({{"Document Number", "2403010001"}});
  BillingNote note = Note();
  // The plain note leaves "Who Paid" and "Check Number" null; with this flag set, both are
  // expected in the row. The document number is still taken from the claim's line.
  note.remittance = true;
  note.description = "Denied by payer";
  note.whoPaid = "1";
  note.checkNumber = "CHK0042";

  ASSERT_TRUE(module.WriteBillingNote(note));
  db::Query row = LastEntry();
  EXPECT_EQ(row.FieldByName("Who Paid").AsString(), "1");
  EXPECT_EQ(row.FieldByName("Check Number").AsString(), "CHK0042");
  EXPECT_EQ(row.FieldByName("Description").AsString(), "Denied by payer");
  EXPECT_EQ(row.FieldByName("Document Number").AsString(), "2403010001");
  EXPECT_EQ(row.FieldByName("Procedure Code").AsString(), "BILLNOTE");
}

// The stamp returns the number of rows it changed, which separates "no user, nothing done" from
// "one row stamped". The second claim shows that the condition limits the update.
TEST_F(PracticeStatements, userStampMarksTheSameRowsOnlyWithAUser) {
  practice.AddProvider();
  practice.AddCarrier();
  practice.AddPatient();
  practice.AddCase();
  const int64_t first = practice.AddClaim();
  const int64_t second = practice.AddClaim();
  const std::string chart =
      Row("Select \"Chart Number\" From MWCLA where \"Claim Number\" = " + std::to_string(first))
          .Fields(0)
          .AsString();
  // The pieces are joined into one where clause, so the second begins with "and". The names after
  // the colons must match those in the parameter list.
  const std::vector<std::string> condition = {"\"Claim Number\" = :clm", "and \"Chart Number\" = :chart"};
  auto userOf = [&](int64_t claim) {
    return Row("Select \"User Code\" From MWCLA where \"Claim Number\" = " + std::to_string(claim))
        .Fields(0)
        .AsString();
  };

  // An empty user gives 0 although the condition matches a row, so the missing user alone stops
  // the stamp.
  EXPECT_EQ(StampUserCode(practice.Db(), "MWCLA", condition, {{"clm", first}, {"chart", chart}}, ""), 0);
  EXPECT_EQ(userOf(first), "");

  EXPECT_EQ(StampUserCode(practice.Db(), "MWCLA", condition, {{"clm", first}, {"chart", chart}}, "JDOE"), 1);
  EXPECT_EQ(userOf(first), "JDOE");
  EXPECT_EQ(userOf(second), "");

  // A condition that matches no row stamps nothing.
  EXPECT_EQ(StampUserCode(practice.Db(), "MWCLA", condition, {{"clm", second}, {"chart", "NOCHART"}}, "JDOE"),
            0);
  EXPECT_EQ(userOf(second), "");
}

// Each write-back sets one column of one receiver. Both receivers start with different values, so
// a write to the wrong row or column would show.
TEST_F(PracticeStatements, receiverWriteBacksChangeOnlyThatReceiver) {
  practice.AddReceiver({{"Extra 4", "CUST77"}, {"Extra 5", "UP-1"}});  // R1
  practice.AddReceiver({{"Extra 4", "CUST88"}, {"Extra 5", "UP-2"}});  // R2
  auto extra = [&](const std::string& code, int n) {
    return Row("Select [Extra " + std::to_string(n) + "] From MWECR where Code = '" + code + "'")
        .Fields(0)
        .AsString();
  };

  module.UpdtAVCID("R1", "NEW9");
  EXPECT_EQ(extra("R1", 4), "NEW9");
  // An empty value must clear the stored one; treating it as "nothing to write" would leave "NEW9"
  // behind.
  module.UpdtAVCID("R1", "");
  EXPECT_EQ(extra("R1", 4), "");
  EXPECT_EQ(extra("R2", 4), "CUST88");

  module.UpdtUPracID2("R2", "UP-9");
  EXPECT_EQ(extra("R2", 5), "UP-9");
  EXPECT_EQ(extra("R1", 5), "UP-1");
}

// The comment is found only if claim number and chart agree, so the right claim number with a
// different chart gives no row.
TEST_F(PracticeStatements, claimCommentIsReadByClaimAndChart) {
  practice.AddProvider();
  practice.AddCarrier();
  practice.AddPatient();
  practice.AddCase();
  const int64_t claim = practice.AddClaim({{"Comment", "Rejected: invalid member ID"}});
  const std::string chart =
      Row("Select \"Chart Number\" From MWCLA where \"Claim Number\" = " + std::to_string(claim))
          .Fields(0)
          .AsString();

  // A reference to the module's own query, so the parameters and the open state set here are those
  // of the shared statement.
  db::Query& q = module.qryClaimCommentwChart;
  q.ClearParams();
  q.ParamByName("clm").SetInteger(claim);
  q.ParamByName("chart").SetString(chart);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Comment").AsString(), "Rejected: invalid member ID");

  // The query is closed before it is run again with another chart. The claim still exists, so the
  // empty result is due to the chart alone.
  q.Close();
  q.ParamByName("chart").SetString("OTHER");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 0);
}

namespace {

// Two claims of two patients, with a comment and a user stamp already on each.
class ClaimStatusWrites : public PracticeStatements {
 protected:
  ClaimStatusWrites() {
    practice.AddProvider();
    practice.AddCarrier();
    // The case and the claim are added without naming a chart and go to the patient just added, so
    // the three calls must stay in this order. Thus claims[0] belongs to AAA0001 and claims[1] to
    // BBB0001.
    for (const char* chart : {"AAA0001", "BBB0001"}) {
      practice.AddPatient({{"Chart Number", chart}});
      practice.AddCase();
      claims.push_back(practice.AddClaim(
          {{"Claim Status 1", "2"}, {"Comment", std::string("old ") + chart}, {"User Code", "OLD"}}));
    }
  }
  // Groups the three columns these statements might touch, so one comparison also catches a change
  // to a column that should have stayed. The stream operator lets a failed check print them, for
  // example as "2|old AAA0001|OLD".
  struct ClaimState {
    std::string status, comment, user;
    bool operator==(const ClaimState&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ClaimState& s) {
      return out << s.status << "|" << s.comment << "|" << s.user;
    }
  };
  ClaimState State(int64_t claim) {
    db::Query q =
        Row("Select \"Claim Status 1\", \"Comment\", \"User Code\" From MWCLA where \"Claim Number\" = " +
            std::to_string(claim));
    return {q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString()};
  }
  // Clears the bindings of an earlier run, binds by name and returns the number of rows changed.
  // The order of the parameters does not matter, but their names must be those in the statement.
  static int64_t Run(db::Query& q, const SqlParams& params) {
    q.ClearParams();
    for (const auto& [name, value] : params) q.ParamByName(name).SetValue(value);
    return q.ExecSQL();
  }

  std::vector<int64_t> claims;
};

}  // namespace

TEST_F(ClaimStatusWrites, statusWritesChangeOnlyTheClaimNamedAndNeverStampTheUser) {
  struct Case {
    const char* name;
    // A pointer to a member lets the table name a statement before there is a module; the loop
    // applies it to the fixture's module with ".*".
    db::Query TfrmPracticeManagement::*statement;
    bool withChart;
    const char* chart;
    int64_t rows;
  };
  const Case cases[] = {
      {"by claim", &TfrmPracticeManagement::updtJustClaimStatus, false, "", 1},
      {"by claim and chart", &TfrmPracticeManagement::updtJustClaimStatusWChart, true, "AAA0001", 1},
      {"by claim and another patient's chart", &TfrmPracticeManagement::updtJustClaimStatusWChart, true,
       "BBB0001", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so the status goes back to "2" first; otherwise the "3"
    // written by one case would hide a later write that did nothing.
    practice.Db().Execute("Update MWCLA Set [Claim Status 1] = '2'");
    SqlParams params{{"stat", std::string("3")}, {"clm", claims[0]}};
    // Only the statement with a chart gets this parameter.
    if (c.withChart) params.push_back({"chart", std::string(c.chart)});
    EXPECT_EQ(Run(module.*c.statement, params), c.rows);
    // The expected row count also selects the expected status: 1 row means "3", 0 rows means the
    // old "2". The user stays "OLD" in both cases.
    EXPECT_EQ(State(claims[0]), (ClaimState{c.rows ? "3" : "2", "old AAA0001", "OLD"}));
    EXPECT_EQ(State(claims[1]), (ClaimState{"2", "old BBB0001", "OLD"}));
  }
  // A claim that is not there: no row, no error.
  EXPECT_EQ(Run(module.updtJustClaimStatus, {{"stat", std::string("1")}, {"clm", int64_t{999999}}}), 0);
}

// The comment and the user stamp must go to the same row. Without a user the comment is still
// written and the old stamp stays; with another patient's chart neither changes.
TEST_F(ClaimStatusWrites, commentWritesStampTheUserOfTheSameRowOnlyWhenLoggedIn) {
  struct Case {
    const char* name;
    db::Query TfrmPracticeManagement::*statement;
    const char* chart;  // nullptr: the statement without chart
    const char* usr;
    ClaimState first;
  };
  const Case cases[] = {
      {"no security",
       &TfrmPracticeManagement::updtClaimComment,
       nullptr,
       "",
       {"2", "Rejected: bad ID", "OLD"}},
      {"logged in",
       &TfrmPracticeManagement::updtClaimComment,
       nullptr,
       "JDOE",
       {"2", "Rejected: bad ID", "JDOE"}},
      {"with chart, logged in",
       &TfrmPracticeManagement::updtClaimCommentWChart,
       "AAA0001",
       "JDOE",
       {"2", "Rejected: bad ID", "JDOE"}},
      {"with chart, no security",
       &TfrmPracticeManagement::updtClaimCommentWChart,
       "AAA0001",
       "",
       {"2", "Rejected: bad ID", "OLD"}},
      {"another patient's chart",
       &TfrmPracticeManagement::updtClaimCommentWChart,
       "BBB0001",
       "JDOE",
       {"2", "old AAA0001", "OLD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores both claims before each case. The status is not reset, because the statements run
    // here are expected to leave it at "2".
    practice.Db().Execute(
        "Update MWCLA Set [Comment] = 'old AAA0001', [User Code] = 'OLD' Where [Chart Number] = 'AAA0001';"
        "Update MWCLA Set [Comment] = 'old BBB0001', [User Code] = 'OLD' Where [Chart Number] = 'BBB0001'");
    // The user is bound even when empty, so the statement itself has to keep "OLD" and not
    // overwrite it with a blank.
    SqlParams params{
        {"comm", std::string("Rejected: bad ID")}, {"clm", claims[0]}, {"usr", std::string(c.usr)}};
    if (c.chart) params.push_back({"chart", std::string(c.chart)});
    Run(module.*c.statement, params);
    EXPECT_EQ(State(claims[0]), c.first);
    EXPECT_EQ(State(claims[1]), (ClaimState{"2", "old BBB0001", "OLD"}));
  }
}

// Callers may read the comment without first checking for a row: a claim that does not exist gives
// an empty text, not an error.
TEST_F(ClaimStatusWrites, theCommentOfAnAbsentClaimReadsEmpty) {
  db::Query& q = module.qryClaimComment;
  q.ClearParams();
  q.ParamByName("clm").SetInteger(claims[1]);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Chart Number").AsString(), "BBB0001");
  EXPECT_EQ(q.FieldByName("Comment").AsString(), "old BBB0001");

  q.Close();
  q.ParamByName("clm").SetInteger(999999);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 0);
  EXPECT_EQ(q.FieldByName("Comment").AsString(), "");
}

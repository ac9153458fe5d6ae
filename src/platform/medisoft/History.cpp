#include "platform/medisoft/History.h"

#include <algorithm>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/RemoteServer.h"

namespace medisoft {

namespace {

constexpr int64_t kFirstNumber = 90000000;
constexpr int64_t kBlock = 1000;

// INSERT ... SELECT over the numbers 1 to count, made from a table of 1 to 1000 crossed with
// itself and once more: one statement a table, on either engine. select: the values, with n the
// number.
void InsertNumbered(db::Connection& practice, const std::string& table, const std::string& columns,
                    const std::string& select, int64_t count) {
  if (count <= 0) return;
  db::Query q(&practice);
  q.SQL.Add("INSERT INTO " + table + " (" + columns + ") SELECT " + select + " FROM (");
  q.SQL.Add("SELECT (a.I - 1) * 1000000 + (b.I - 1) * 1000 + c.I AS n FROM QV_HISTORY_NUMBERS a, "
            "QV_HISTORY_NUMBERS b, QV_HISTORY_NUMBERS c");
  q.SQL.Add("WHERE a.I <= :thousands2 AND b.I <= :thousands AND (a.I - 1) * 1000000 + (b.I - 1) * 1000 + c.I <= :count)");
  q.SQL.Add("numbers");
  // Only the blocks of a thousand that hold numbers up to count are crossed.
  q.ParamByName("thousands2").SetInteger((count - 1) / (kBlock * kBlock) + 1);
  q.ParamByName("thousands").SetInteger(std::min<int64_t>(kBlock, (count - 1) / kBlock + 1));
  q.ParamByName("count").SetInteger(count);
  q.ExecSQL();
}

}  // namespace

void AddUnrelatedHistory(db::Connection& practice, const History& history) {
  const int64_t most = std::max({history.transactions, history.patients, history.claims});
  if (most <= 0) return;
  db::Connection::Transaction t(practice);
  practice.Execute("CREATE TABLE QV_HISTORY_NUMBERS (I Integer)");
  {
    db::Query add(&practice);
    add.SQL.Add("INSERT INTO QV_HISTORY_NUMBERS (I) VALUES (:i)");
    for (int64_t i = 1; i <= kBlock; ++i) {
      add.ParamByName("i").SetInteger(i);
      add.ExecSQL();
    }
  }
  const std::string first = std::to_string(kFirstNumber);
  // Ten charges a patient, a claim of every ten charges.
  InsertNumbered(practice, "MWTRN",
                 "\"Entry Number\", \"Chart Number\", \"Claim Number\", \"Case Number\", \"Procedure Code\", "
                 "\"Transaction Type\", \"Amount\", \"Insurance 1 Amount Paid\"",
                 first + " + n, 'H' || ((n - 1) / 10 + 1), " + first + " + (n - 1) / 10 + 1, " + first +
                     " + (n - 1) / 10 + 1, '99213', 'A', 120, -100",
                 history.transactions);
  InsertNumbered(practice, "MWPAT", "\"Chart Number\", \"Last Name\", \"First Name\"",
                 "'H' || n, 'HISTORY', 'PATIENT'", history.patients);
  // Claims billed electronically and done, as years of them are: in batches, sent once, to the
  // receiver, carrier and provider of the practice's first claim (a claim build selects among them).
  const auto firstClaims = [](const char* column) {
    return std::string("(SELECT \"") + column + "\" FROM MWCLA WHERE \"Claim Number\" = (SELECT Min(\"Claim Number\") FROM MWCLA))";
  };
  InsertNumbered(practice, "MWCLA",
                 "\"Claim Number\", \"Chart Number\", \"Case Number\", \"Facility\", \"Claim Status 1\", "
                 "\"Claim Status 2\", \"Primary Billing Method\", \"Batch Number 1\", \"Primary Submission Count\", "
                 "\"Secondary Submission Cnt\", \"EMC Receiver 1\", \"Insurance Carrier 1\", \"Provider\"",
                 first + " + n, 'H' || n, " + first + " + n, '', '6', '6', 'E', (n - 1) / 50 + 1, 1, 0, " +
                     firstClaims("EMC Receiver 1") + ", " + firstClaims("Insurance Carrier 1") + ", " +
                     firstClaims("Provider"),
                 history.claims);
  InsertNumbered(practice, "MWERC", "\"Claim Number\", \"Chart Number\", \"Payer Amount Paid\"",
                 first + " + n, 'H' || n, 100", history.claims);
  InsertNumbered(practice, "MWERT",
                 "\"Entry Number\", \"Chart Number\", \"Claim Number\", \"Group Code\", \"Reason Code 1\", "
                 "\"Amount 1\"",
                 first + " + n, 'H' || n, " + first + " + n, 'CO', '45', 20", history.claims);
  practice.Execute("DROP TABLE QV_HISTORY_NUMBERS");
  t.Commit();
  // A server holding years of a practice has long since gathered the statistics its planner
  // chooses indexes by; rows added at once have none until its background analysis comes round.
  if (db::remote::ServerPlaceOf(practice.ConnectPath)) practice.Execute("ANALYZE");
}

}  // namespace medisoft

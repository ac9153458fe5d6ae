// A claim build reads the rows of the claims it builds: the practice's years of billed claims,
// ledger rows and patients add no row to what it reads, in the files and on the database server.
#include <gtest/gtest.h>

#include <regex>

#include "fixtures/Engines.h"
#include "fixtures/RowsRead.h"
#include "platform/medisoft/History.h"
#include "claims/test_complete_837p_fixture.h"

namespace complete837p {
namespace {

using x12check::MatchesExpected837;

class ClaimBuildHistory : public Complete837PTest, public testing::WithParamInterface<fixtures::Engine> {
 protected:
  ~ClaimBuildHistory() override { fixtures::UseEngine(fixtures::Engine::Files); }

  // The interchange control number of a claim file (ISA13).
  static std::string ControlNumber(const std::string& file) {
    const std::string isa = file.substr(0, file.find('~'));
    size_t at = 0;
    for (int field = 0; field < 13 && at != std::string::npos; ++field) at = isa.find('*', at + 1);
    return at == std::string::npos ? "" : isa.substr(at + 1, isa.find('*', at + 1) - at - 1);
  }

  // Builds the claims waiting for the receiver, counting the rows the build read.
  int64_t RowsReadByABuild(std::string& file) {
    fixtures::RowsRead rows(tables, GetParam(), false, &frm837p->connDatapath);
    file = BuildFile();
    return rows.Count();
  }
  db::Connection tables;  // the practice's tables where the build reads them
};
ON_BOTH_ENGINES(ClaimBuildHistory);

TEST_P(ClaimBuildHistory, aBuildReadsNoMoreRowsWhenThePracticeHoldsYearsOfBilledClaims) {
  SelfInsuredClaim();
  StartWorkstation();
  if (GetParam() == fixtures::Engine::Server) MovePracticeToTheServer();
  tables.SetConnectPath(practice.DictionaryPath());
  // The server's planner has its statistics of the practice in both rounds (the history's are
  // gathered when it is added), as a server that has kept a practice for years has.
  if (GetParam() == fixtures::Engine::Server) tables.Execute("Analyze");
  // A first build makes the work tables' folder and file; the builds after it find them.
  std::string small, large;
  BuildFile();
  const int64_t readSmall = RowsReadByABuild(small);
  // Years of claims to the same receiver, carrier and provider, billed and done, with their
  // patients and ledger rows.
  medisoft::AddUnrelatedHistory(tables, {.transactions = 30000, .patients = 6000, .claims = 6000});
  const int64_t readLarge = RowsReadByABuild(large);
  // The claim waits still (a build marks nothing), and is built the same with the history (in
  // an interchange of the next control number).
  const std::string number = ControlNumber(small);
  EXPECT_EQ(large, std::regex_replace(small, std::regex(number), ControlNumber(large)));
  // No more rows with the history: the claims waiting for the receiver, and those without a
  // facility, are found by index (in the files a build reads no practice table whole at all).
  if (GetParam() == fixtures::Engine::Server) EXPECT_GT(readSmall, 0);  // the count sees the rows read
  EXPECT_LE(readLarge, readSmall + 10) << readSmall;
}

}  // namespace
}  // namespace complete837p

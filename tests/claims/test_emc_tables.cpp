// The EMC work tables: recreated by every build, one Providers row per billing-provider group and
// one Claims row per claim, linked by ID; the practice's claims without facility.
#include <gtest/gtest.h>

#include <map>

#include "fixtures/ClaimBuildFixture.h"

namespace {

using fixtures::ClaimBuildTest;

class EmcTables : public ClaimBuildTest {
 protected:
  void Sql(const std::string& statement) { practice.Db().Execute(statement); }
  int64_t Count(db::Connection& c, const std::string& sql) {
    db::Query q(&c);
    q.SQL.Add(sql);
    q.Open();
    return q.Fields(0).AsInteger();
  }
};

TEST_F(EmcTables, theScriptCreatesTheThreeTablesWithTheirIndexes) {
  db::Connection folder(emc::TablesFolder());
  os::ForceDirectories(emc::TablesFolder());
  db::Query script(&folder);
  emc::Recreate(folder, emc::TablesFolder(), script);
  EXPECT_EQ(folder.TableColumns("Providers"),
            (std::vector<std::string>{"ID", "Provider", "ProviderName", "Insurance", "InsuranceName",
                                      "GroupNPI", "NPI", "PayerID", "BatchID", "Facility", "FacilityName",
                                      "FacilityNPI", "EDIReceiver", "EDIReceiverName", "SignatureOnFile"}));
  EXPECT_EQ(folder.TableColumns("Claims").size(), 25u);
  EXPECT_EQ(folder.TableColumns("Transactions"),
            (std::vector<std::string>{"ClaimNumber", "ProcedureCode", "Date", "DateTo", "Modifiers", "POS",
                                      "DPointers", "Units", "Amount", "EntryNumber"}));
  for (const char* table : {"Providers", "Claims", "Transactions"}) {
    db::Table t(&folder, table);
    t.IndexName = "PRIMARY";
    EXPECT_NO_THROW(t.Open()) << table;
  }
  // Char columns keep their widths.
  db::Table providers(&folder, "Providers");
  providers.Open();
  providers.Append();
  providers.FieldByName("SignatureOnFile").SetString("Yes, always");
  providers.Post();
  EXPECT_EQ(providers.FieldByName("SignatureOnFile").AsString(), "Yes");
  EXPECT_EQ(providers.FieldByName("ID").AsInteger(), 1);
  // A second run starts empty again.
  emc::Recreate(folder, emc::TablesFolder(), script);
  EXPECT_EQ(Count(folder, "Select Count(*) From Providers"), 0);
}

TEST_F(EmcTables, eachGroupHasAProvidersRowAndItsClaimsCarryItsID) {
  const int64_t a1 = AddClaim();
  const int64_t a2 = AddClaim();
  const std::string other = practice.AddProvider({{"Signature on File", false}});
  practice.AddEdiRule();
  const std::string facility = practice.AddFacility({{"Name", "Lakeside Surgery Center"}});
  const int64_t b1 = AddClaim({{"Facility", facility}});
  ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString;

  std::map<std::string, std::string> idOfProvider;
  for (const auto& row : WorkRows("Providers")) {
    idOfProvider[Text(row, "Provider")] = Text(row, "ID");
    EXPECT_EQ(Text(row, "BatchID"), "603200005");
    EXPECT_EQ(Text(row, "EDIReceiver"), receiver);
    EXPECT_EQ(Text(row, "EDIReceiverName"), "Test Clearinghouse");
    EXPECT_EQ(Text(row, "Insurance"), carrier);
    EXPECT_EQ(Text(row, "InsuranceName").rfind("Carrier ", 0), 0u);
    EXPECT_FALSE(Text(row, "PayerID").empty());
  }
  ASSERT_EQ(idOfProvider.size(), 2u);
  const auto providers = WorkRows("Providers", "ID");
  EXPECT_EQ(Text(providers[0], "SignatureOnFile"), "Yes");
  EXPECT_EQ(Text(providers[0], "Facility"), "");
  EXPECT_EQ(Text(providers[1], "Provider"), other);
  EXPECT_EQ(Text(providers[1], "SignatureOnFile"), "No");
  EXPECT_EQ(Text(providers[1], "Facility"), facility);
  EXPECT_EQ(Text(providers[1], "FacilityName"), "Lakeside Surgery Center");

  std::map<std::string, std::string> providerOfClaim;
  for (const auto& row : WorkRows("Claims")) {
    EXPECT_EQ(Text(row, "ID"), idOfProvider[Text(row, "Provider")]);
    EXPECT_EQ(Text(row, "CrossOver"), "False");
    EXPECT_EQ(Text(row, "OtherProvider"), "");
    providerOfClaim[Text(row, "ClaimNumber")] = Text(row, "Provider");
  }
  EXPECT_EQ(providerOfClaim, (std::map<std::string, std::string>{{std::to_string(a1), provider},
                                                                 {std::to_string(a2), provider},
                                                                 {std::to_string(b1), other}}));
}

TEST_F(EmcTables, theBuildKeepsItsClaimsGroupByGroupAsItsClaimsRowsHoldThem) {
  const int64_t a1 = AddClaim();
  const int64_t a2 = AddClaim();
  const std::string other = practice.AddProvider();  // the provider of the claims added next
  practice.AddEdiRule();
  const int64_t b1 = AddClaim();
  ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString;

  // What the bill-status marking gets: the groups in the report's order, each group's claims in
  // the order they were written, every value as its Claims row holds it.
  std::vector<std::vector<std::string>> expected, kept;
  std::string group;
  for (const auto& row : KeptWorkRows("Claims", "ID, rowid")) {
    if (expected.empty() || Text(row, "ID") != group) expected.emplace_back();
    group = Text(row, "ID");
    expected.back().push_back(Text(row, "ClaimNumber") + "|" + Text(row, "ChartNumber") + "|" +
                              Text(row, "CaseNumber") + "|" + Text(row, "Insurance") + "|" +
                              Text(row, "Provider") + "|" + Text(row, "CrossOver"));
  }
  for (const auto& claims : frm837p->FileClaims) {
    kept.emplace_back();
    for (const emc::FileClaim& c : claims) {
      kept.back().push_back(std::to_string(c.claimNumber) + "|" + c.chartNumber.str() + "|" +
                            std::to_string(c.caseNumber) + "|" + c.insurance.str() + "|" + c.provider.str() + "|" +
                            (c.crossover ? "True" : "False"));
    }
  }
  EXPECT_EQ(kept, expected);
  ASSERT_EQ(kept.size(), 2u);
  ASSERT_EQ(kept[0].size(), 2u);
  ASSERT_EQ(kept[1].size(), 1u);
  EXPECT_EQ(frm837p->FileClaims[0][0].claimNumber, a1);
  EXPECT_EQ(frm837p->FileClaims[0][1].claimNumber, a2);
  EXPECT_EQ(frm837p->FileClaims[1][0].claimNumber, b1);
  EXPECT_EQ(frm837p->FileClaims[1][0].provider.str(), other);
}

// The codes a claim file keeps for each claim: short ones in place, longer ones (characters of
// several bytes) on the heap; copies, moves and assignments between the two keep every text.
TEST(ClaimCodes, keepTheirTextThroughCopiesMovesAndAssignments) {
  const std::vector<std::string> texts = {"",
                                          "PC000001",
                                          "ACME1",
                                          std::string(15, 'X'),   // the most kept in place
                                          std::string(16, 'Y'),   // the first kept on the heap
                                          "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F\xC3\x84\xC3\x96"};
  for (const std::string& a : texts) {
    const emc::ClaimCode code(a);
    EXPECT_EQ(code.view(), a);
    emc::ClaimCode copy = code;
    EXPECT_EQ(copy.str(), a);
    EXPECT_EQ(copy, code);
    emc::ClaimCode moved = std::move(copy);
    EXPECT_EQ(moved.str(), a);
    EXPECT_EQ(copy.str(), "");  // NOLINT(bugprone-use-after-move): a moved-from code is empty
    for (const std::string& b : texts) {
      emc::ClaimCode target(b);
      target = code;
      EXPECT_EQ(target.str(), a) << b;
      emc::ClaimCode other(b);
      target = std::move(other);
      EXPECT_EQ(target.str(), b) << a;
      EXPECT_EQ(target == code, a == b);
    }
    emc::ClaimCode self(a);
    self = self;  // NOLINT: assigned to itself, it keeps its text
    EXPECT_EQ(self.str(), a);
  }
  EXPECT_EQ(sizeof(emc::FileClaim), 72u);  // a 20,000-claim file keeps 1.4 MB of them
}

TEST_F(EmcTables, claimsRowsDescribeTheClaimAsBilled) {
  const std::string insured = practice.AddPatient(
      {{"First Name", "John"}, {"Middle Name", "Q"}, {"Last Name", "Public"}, {"Suffix", "Jr"}});
  const int64_t claim = AddClaim({},
                                 {{"First Name", "Mary"},
                                  {"Middle Name", "Ann"},
                                  {"Last Name", "Public"},
                                  {"Suffix", "III"},
                                  {"Signature On File", false}},
                                 {{"Insured #1", insured},
                                  {"Insured Relationship Code #1", "01"},
                                  {"Insured Relationship #1", "Spouse"},
                                  {"Accept Assignment #1", false},
                                  {"Group Number #1", "none"},
                                  {"Policy Number #1", "XYZ789"}});
  ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString;
  auto row = WorkRows("Claims")[0];
  EXPECT_EQ(Text(row, "ClaimNumber"), std::to_string(claim));
  EXPECT_EQ(Text(row, "PatientsName"), "Mary Ann Public III");
  EXPECT_EQ(Text(row, "PatientsDOB"), "5/17/1980");
  EXPECT_EQ(Text(row, "InsuredName"), "John Q Public Jr");
  EXPECT_EQ(Text(row, "PolicyNumber"), "XYZ789");
  EXPECT_EQ(Text(row, "GroupNumber"), "");  // "none" is no group number
  EXPECT_EQ(Text(row, "AcceptAssignment"), "No");
  EXPECT_EQ(Text(row, "SignatureOnFile"), "No");

  practice.Db().Execute("Update MWECR Set [Extra 3] = 'UB04'");
  ASSERT_FALSE(Build(*frm837i).empty()) << frm837i->errString;
  row = WorkRows("Claims")[0];
  EXPECT_EQ(Text(row, "PatientsName"), "Mary Ann Public");
  EXPECT_EQ(Text(row, "InsuredName"), "John Q Public");
  EXPECT_EQ(Text(row, "GroupNumber"), "none");
}

TEST_F(EmcTables, theBillingProviderRowNamesTheProviderOrThePractice) {
  AddClaim();
  ASSERT_FALSE(Build(*frm837p).empty());
  auto row = WorkRows("Providers")[0];
  EXPECT_EQ(Text(row, "ProviderName"), "Alex Jordan Lane");
  const std::string providerNpi = Text(row, "NPI");
  EXPECT_EQ(providerNpi.size(), 10u);
  EXPECT_EQ(Text(row, "GroupNPI"), "");

  // Group billing: the practice's rule gives the group NPI; the class may name the group.
  Sql("Update MWEDI_ID Set [Provider Claim Type] = 2");
  RemovePracticeRule();
  practice.AddEdiRule({{"ID Type", 1}, {"Code", db::Value()}, {"NPI", "1999999984"}});
  Sql("Update MWPHY Set Class = 'CL1'");
  practice.Insert("MWPCL", {{"ID", "CL1"}, {"Class_Name", "Lakeside Medical Group"}});
  ASSERT_FALSE(Build(*frm837p).empty());
  row = WorkRows("Providers")[0];
  EXPECT_EQ(Text(row, "ProviderName"), "Test Family Practice");
  EXPECT_EQ(Text(row, "GroupNPI"), "1999999984");
  // The rendering provider (the group's provider) is recorded by its own loop.
  EXPECT_EQ(Text(row, "NPI"), providerNpi);
  frm837->cbUseClassName->setChecked(true);
  ASSERT_FALSE(Build(*frm837p).empty());
  EXPECT_EQ(Text(WorkRows("Providers")[0], "ProviderName"), "Lakeside Medical Group");

  // The institutional file always bills as the practice.
  Sql("Update MWECR Set [Extra 3] = 'UB04'");
  Sql("Update MWEDI_ID Set [Provider Claim Type] = 1 Where [ID Type] = 2");
  ASSERT_FALSE(Build(*frm837i).empty());
  row = WorkRows("Providers")[0];
  EXPECT_EQ(Text(row, "ProviderName"), "Test Family Practice");
  EXPECT_EQ(Text(row, "GroupNPI"), "1999999984");
  EXPECT_EQ(Text(row, "NPI"), providerNpi);  // the attending provider
}

TEST_F(EmcTables, claimsWithoutFacilityGetTheEmptyCodeEverywhere) {
  AddClaim();
  AddClaim();
  Sql("Update MWCLA Set Facility = NULL");
  ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString;
  EXPECT_EQ(Count(practice.Db(), "Select Count(*) From MWCLA Where Facility is null"), 0);
  EXPECT_EQ(Count(practice.Db(), "Select Count(*) From MWCLA Where Facility = ''"), 2);
  db::Connection folder(emc::TablesFolder());
  EXPECT_EQ(Count(folder, "Select Count(*) From Claims Where Facility = ''"), 2);
  EXPECT_EQ(Count(folder, "Select Count(*) From Providers Where Facility = ''"), 1);
  EXPECT_EQ(Count(folder, "Select Count(*) From Providers Where Facility is null"), 0);
}

TEST_F(EmcTables, eachBuildReplacesTheRowsOfTheLastOne) {
  AddClaim();
  practice.AddReceiver({{"Extra 3", "UB04"}, {"Name", "Institutional House"}});
  const int64_t institutional = AddClaim();
  ASSERT_FALSE(Build(*frm837p).empty());
  ASSERT_EQ(WorkRows("Claims").size(), 1u);
  ASSERT_FALSE(Build(*frm837i).empty());
  const auto claims = WorkRows("Claims");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(Text(claims[0], "ClaimNumber"), std::to_string(institutional));
  const auto providers = WorkRows("Providers");
  ASSERT_EQ(providers.size(), 1u);
  EXPECT_EQ(Text(providers[0], "EDIReceiverName"), "Institutional House");
  EXPECT_EQ(Text(providers[0], "BatchID"), "703200005");
  EXPECT_EQ(Text(providers[0], "ID"), "1");
}

TEST_F(EmcTables, aBuildThatReturnsNoFileLeavesNoRowsThatCouldMarkClaims) {
  // A good build's rows, then a build whose second claim has no charge: the error build
  // returns no file and takes its rows back, also those of the good claim it had written.
  AddClaim();
  ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString;
  ASSERT_EQ(KeptWorkRows("Claims").size(), 1u);
  practice.AddPatient();
  practice.AddCase();
  practice.AddClaim();  // no charge
  EXPECT_EQ(Build(*frm837p), "");
  EXPECT_TRUE(frm837p->gErrFound);
  // The build wrote both claims, and kept neither.
  EXPECT_EQ(WorkRows("Claims").size(), 2u);
  EXPECT_TRUE(KeptWorkRows("Claims").empty());
  EXPECT_TRUE(KeptWorkRows("Providers").empty());
  EXPECT_TRUE(KeptWorkRows("Transactions").empty());
}

}  // namespace

// The 837P claim provider loops: referring and primary care provider (2310A), rendering provider
// (2310B), supervising provider (2310D) and the table each provider is read from.
#include "test_loop_2310.h"

namespace {

using loop2310test::Capture837P;
using loop2310test::Columns;
using loop2310test::ProviderLoopTest;
using loop2310test::Segs;

class ProfessionalProviders : public ProviderLoopTest {
 protected:
  ProfessionalProviders() { referring = practice.AddReferringProvider(); }

  // A referring-provider rule (ID Type 4) of code.
  int64_t ReferringRule(const std::string& code, const Columns& values = {}) {
    Columns row{{"ID Type", 4}, {"Code", code}};
    for (const auto& [k, v] : values) row[k] = v;
    return Rule(row);
  }

  std::string referring;
};

struct ReferringCase {
  const char* name;
  bool tenDigitNpi;
  const char* carrierType;  // as an SQL literal
  Columns legacy;
  bool referencesSent;  // REF*0B and REF*1G follow the NM1
};

TEST_F(ProfessionalProviders, referringProviderSendsItsNpiOrItsLegacyIdentifiers) {
  const Columns legacy{{"Legacy 1", "LIC-1"}, {"Legacy Qualifier 1", "0b"},
                       {"Legacy 2", "UPIN2"}, {"Legacy Qualifier 2", "1G"},
                       {"Legacy 3", "THIRD"}, {"Legacy Qualifier 3", "G2"}};
  const ReferringCase cases[] = {
      {"ten-digit NPI", true, "Group Health Plan", legacy, false},
      {"nine-character NPI", false, "Group Health Plan", legacy, true},
      {"ten-digit NPI, workers' compensation", true, "Worker''s Comp", legacy, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWEDI_ID Where [ID Type] = 4");
    Sql(std::string("Update MWINS Set Type = '") + c.carrierType + "'");
    const std::string npi = c.tenDigitNpi ? practice.NextNpi() : "123456789";
    Columns rule = c.legacy;
    rule["NPI"] = npi;
    ReferringRule(referring, rule);
    Sql("Delete From MWCLA");
    AddClaim({}, {}, {{"Referring Provider", referring}});

    auto b = RunP();
    Segs expected{c.tenDigitNpi ? "NM1*DN*1*REED*MORGAN*K***XX*" + npi : "NM1*DN*1*REED*MORGAN*K"};
    if (c.referencesSent) {
      expected.push_back("REF*0B*LIC-1");
      expected.push_back("REF*1G*UPIN2");  // two pairs only: the third is never sent
    }
    EXPECT_EQ(Only(*b, "2310A"), expected);
    const Columns row = OnlyRow("Claims");
    EXPECT_EQ(Text(row, "ReferringProvider"), referring);
    EXPECT_EQ(Text(row, "ReferringProviderName"), "Morgan K Reed");
    EXPECT_EQ(Text(row, "ReferringProviderNPI"), npi);
    EXPECT_EQ(Text(row, "PCP"), "");
  }
}

TEST_F(ProfessionalProviders, referringLegacyIdentifiersNeedAnAllowedQualifier) {
  ReferringRule(referring, {{"NPI", ""},
                            {"Legacy 1", "LOC-1"},
                            {"Legacy Qualifier 1", "LU"},  // allowed for rendering providers only
                            {"Legacy 2", "G2-2"},
                            {"Legacy Qualifier 2", "g2"}});
  AddClaim({}, {}, {{"Referring Provider", referring}});
  auto b = RunP();
  EXPECT_EQ(Only(*b, "2310A"), (Segs{"NM1*DN*1*REED*MORGAN*K", "REF*G2*G2-2"}));
  EXPECT_EQ(Text(OnlyRow("Claims"), "ReferringProviderNPI"), "");
}

TEST_F(ProfessionalProviders, legacyIdentifierWithoutQualifierIsNotSent) {
  ReferringRule(referring, {{"NPI", ""},
                            {"Legacy 1", "NO-QUAL"},
                            {"Legacy Qualifier 1", ""},
                            {"Legacy 2", "B-2"},
                            {"Legacy Qualifier 2", "0B"}});
  AddClaim({}, {}, {{"Referring Provider", referring}});
  auto b = RunP();
  EXPECT_EQ(Only(*b, "2310A"), (Segs{"NM1*DN*1*REED*MORGAN*K", "REF*0B*B-2"}));
}

TEST_F(ProfessionalProviders, referringRuleOfTheClaimsCarrierIsPreferred) {
  const std::string general = practice.NextNpi();
  const std::string forCarrier = practice.NextNpi();
  ReferringRule(referring, {{"NPI", general}});
  ReferringRule(referring, {{"NPI", forCarrier}, {"Insurance Code", carrier}});
  AddClaim({}, {}, {{"Referring Provider", referring}});
  auto b = RunP();
  EXPECT_EQ(Only(*b, "2310A"), (Segs{"NM1*DN*1*REED*MORGAN*K***XX*" + forCarrier}));
}

// A build finds each rule and referring provider once; the next build finds them afresh.
TEST_F(ProfessionalProviders, theNextBuildSeesRulesAndProvidersChangedSinceTheLast) {
  const std::string first = practice.NextNpi();
  const std::string changed = practice.NextNpi();
  const std::string forCarrier = practice.NextNpi();
  const int64_t rule = ReferringRule(referring, {{"NPI", first}});
  AddClaim({}, {}, {{"Referring Provider", referring}});
  AddClaim({}, {}, {{"Referring Provider", referring}});
  auto expect = [&](Capture837P& b, const std::string& name, const std::string& npi) {
    const auto& calls = b.Calls("2310A");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) EXPECT_EQ(call.segments, Segs{"NM1*DN*1*" + name + "*MORGAN*K***XX*" + npi});
    for (const auto& row : WorkRows("Claims")) EXPECT_EQ(Text(row, "ReferringProviderNPI"), npi);
  };
  auto b = RunP();
  expect(*b, "REED", first);

  Sql("Update MWEDI_ID Set NPI = '" + changed + "' Where ID = " + std::to_string(rule));
  Sql("Update MWRPH Set [Last Name] = 'Rowe' Where Code = '" + referring + "'");
  Rebuild(*b);
  expect(*b, "ROWE", changed);

  // A rule for the claims' carrier now comes first.
  ReferringRule(referring, {{"NPI", forCarrier}, {"Insurance Code", carrier}});
  Rebuild(*b);
  expect(*b, "ROWE", forCarrier);
}

TEST_F(ProfessionalProviders, primaryCareProviderFollowsTheReferringProvider) {
  Sql("Update MWINS Set Type = 'Worker''s Comp'");
  const std::string pcp =
      practice.AddReferringProvider({{"Last Name", "Park"}, {"First Name", "Lee"}, {"Middle Initial", ""}});
  const std::string refNpi = practice.NextNpi();
  const std::string pcpNpi = practice.NextNpi();
  const Columns legacy{{"Legacy 1", "ID-1"}, {"Legacy Qualifier 1", "0B"}};
  Columns refRule = legacy, pcpRule = legacy;
  refRule["NPI"] = refNpi;
  pcpRule["NPI"] = pcpNpi;
  ReferringRule(referring, refRule);
  ReferringRule(pcp, pcpRule);
  AddClaim({}, {}, {{"Referring Provider", referring}, {"Primary Care Provider", pcp}});

  auto b = RunP();
  // Workers' compensation sends the referring provider's legacy identifiers beside its NPI, but
  // the primary care provider's only without an NPI.
  EXPECT_EQ(Only(*b, "2310A"), (Segs{"NM1*DN*1*REED*MORGAN*K***XX*" + refNpi, "REF*0B*ID-1",
                                     "NM1*P3*1*PARK*LEE****XX*" + pcpNpi}));
  const Columns row = OnlyRow("Claims");
  EXPECT_EQ(Text(row, "PCP"), pcp);
  EXPECT_EQ(Text(row, "PCPName"), "Lee  Park");
  EXPECT_EQ(Text(row, "PCPNPI"), pcpNpi);
  EXPECT_EQ(Text(row, "ReferringProviderNPI"), refNpi);
}

TEST_F(ProfessionalProviders, primaryCareProviderWithoutNpiSendsItsLegacyIdentifiers) {
  const std::string pcp = practice.AddReferringProvider({{"Last Name", "Park"}, {"First Name", "Lee"}});
  ReferringRule(referring, {{"NPI", practice.NextNpi()}});
  ReferringRule(pcp, {{"NPI", "12345"}, {"Legacy 2", "PCP-2"}, {"Legacy Qualifier 2", "1g"}});
  AddClaim({}, {}, {{"Referring Provider", referring}, {"Primary Care Provider", pcp}});
  auto b = RunP();
  const Segs written = Only(*b, "2310A");
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1], "NM1*P3*1*PARK*LEE*K");
  EXPECT_EQ(written[2], "REF*1G*PCP-2");
  EXPECT_EQ(Text(OnlyRow("Claims"), "PCPNPI"), "12345");
}

TEST_F(ProfessionalProviders, referringProviderMissingFromTheListIsReported) {
  const int64_t claim = AddClaim({}, {}, {{"Referring Provider", "GHOST"}});
  auto b = RunP();
  const auto& calls = b->Calls("2310A");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].segments, (Segs{"NM1*DN*1"}));
  EXPECT_EQ(calls[0].errors, "Claim " + std::to_string(claim) +
                                 ": the Referring Provider GHOST is not in the referring provider list.\n");
}

TEST_F(ProfessionalProviders, primaryCareProviderMissingFromTheListIsReported) {
  ReferringRule(referring, {{"NPI", practice.NextNpi()}});
  const int64_t claim =
      AddClaim({}, {}, {{"Referring Provider", referring}, {"Primary Care Provider", "GONE"}});
  auto b = RunP();
  const auto& calls = b->Calls("2310A");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].segments.back(), "NM1*P3*1");
  EXPECT_EQ(calls[0].errors, "Claim " + std::to_string(claim) +
                                 ": the Primary Care Provider GONE is not in the referring provider list.\n");
  EXPECT_EQ(Text(OnlyRow("Claims"), "PCP"), "GONE");
}

struct RenderingCase {
  const char* payer;
  bool shortForm;  // last and first name only
};

TEST_F(ProfessionalProviders, renderingProviderOfPaperPayersHasNoMiddleInitialOrCredentials) {
  GroupBilling();
  AddClaim();
  const std::string npi = ProviderNpi();
  const RenderingCase cases[] = {{"PRINT", true}, {"PAPER;PRINT", true}, {"PAPER", true}, {"12345", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payer);
    Sql(std::string("Update MWINS Set PrimaryClaimsPayerID = '") + c.payer + "'");
    auto b = RunP();
    const std::string nm1 =
        c.shortForm ? "NM1*82*1*LANE*ALEX****XX*" + npi : "NM1*82*1*LANE*ALEX*J**MD*XX*" + npi;
    EXPECT_EQ(Only(*b, "2310B"), (Segs{nm1, "PRV*PE*PXC*207Q00000X"}));
    EXPECT_EQ(Text(OnlyRow("Providers"), "NPI"), npi);
  }
}

struct RenderingLegacyCase {
  const char* name;
  bool tenDigitNpi;
  const char* carrierType;
  const char* payer;
  const char* qualifier1;
  bool referencesSent;
};

TEST_F(ProfessionalProviders, renderingProviderLegacyIdentifiers) {
  GroupBilling();
  AddClaim();
  const std::string npi = ProviderNpi();
  const RenderingLegacyCase cases[] = {
      {"ten-digit NPI", true, "Group Health Plan", "12345", "lu", false},
      {"no NPI", false, "Group Health Plan", "12345", "lu", true},
      {"workers' compensation", true, "Worker''s Comp", "12345", "lu", true},
      {"payer 86916 with an LU first qualifier", true, "Group Health Plan", "86916", "lu", true},
      {"payer 86916 with another first qualifier", true, "Group Health Plan", "86916", "0B", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql(std::string("Update MWINS Set Type = '") + c.carrierType + "', PrimaryClaimsPayerID = '" + c.payer +
        "'");
    Sql(std::string("Update MWEDI_ID Set NPI = '") + (c.tenDigitNpi ? npi : "") +
        "', [Taxonomy Code] = '207Q0000X', [Legacy 1] = 'P1', [Legacy Qualifier 1] = '" + c.qualifier1 +
        "', [Legacy 2] = 'P2', [Legacy Qualifier 2] = '1G', [Legacy 3] = 'P3', [Legacy Qualifier 3] = 'G2'"
        " Where [ID Type] = 2");
    auto b = RunP();
    // A nine-character taxonomy code sends no PRV; without an NPI the credentials go too.
    Segs expected{c.tenDigitNpi ? "NM1*82*1*LANE*ALEX*J**MD*XX*" + npi : "NM1*82*1*LANE*ALEX*J"};
    if (c.referencesSent) {
      const std::string q1 = c.qualifier1 == std::string("lu") ? "LU" : c.qualifier1;
      expected.insert(expected.end(), {"REF*" + q1 + "*P1", "REF*1G*P2", "REF*G2*P3"});
    }
    EXPECT_EQ(Only(*b, "2310B"), expected);
    EXPECT_EQ(Text(OnlyRow("Providers"), "NPI"), c.tenDigitNpi ? npi : "");
  }
}

TEST_F(ProfessionalProviders, individualBillingHasNoRenderingProvider) {
  AddClaim();
  auto b = RunP();
  EXPECT_TRUE(b->Calls("2310B").empty());
}

TEST_F(ProfessionalProviders, supervisingProviderFromEitherTable) {
  const std::string supervisor =
      practice.AddProvider({{"Last Name", "Stone"}, {"First Name", "Kim"}, {"Middle Initial", "R"}});
  // The provider rule (ID Type 2) sends its NPI whatever its length; a practice provider
  // sends no legacy identifiers.
  practice.AddEdiRule({{"NPI", "987654321"}, {"Legacy 1", "SUP-1"}, {"Legacy Qualifier 1", "LU"}});
  const std::string referringSupervisor =
      practice.AddReferringProvider({{"Last Name", "Ward"}, {"First Name", "Jo"}});
  const std::string refNpi = practice.NextNpi();
  ReferringRule(referringSupervisor, {{"NPI", refNpi},
                                      {"Legacy 1", "SUP-1"},
                                      {"Legacy Qualifier 1", "lu"},
                                      {"Legacy 2", "SUP-2"},
                                      {"Legacy Qualifier 2", "EI"}});
  struct Case {
    const char* type;
    std::string code;
    Segs expected;
  };
  const Case cases[] = {
      {"P", supervisor, {"NM1*DQ*1*STONE*KIM*R***XX*987654321"}},
      {"R", referringSupervisor, {"NM1*DQ*1*WARD*JO*K***XX*" + refNpi, "REF*LU*SUP-1"}},
      {"P", referringSupervisor, {}},  // a practice provider that MWPHY does not hold
      {"R", "NOONE", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.code);
    Sql("Delete From MWCLA");
    AddClaim({{"Provider", provider}}, {},
             {{"Supervising Provider", c.code}, {"Supervising_Provider_Type", c.type}});
    auto b = RunP();
    const auto& calls = b->Calls("2310D");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].segments, c.expected);
    EXPECT_EQ(calls[0].errors, "");
    EXPECT_FALSE(b->qryEDI_ID_SUP.Active());
  }
}

TEST_F(ProfessionalProviders, eachLookupChoosesItsOwnProviderTable) {
  // One code in both tables: the referring provider comes from MWRPH, the practice's supervising
  // provider from MWPHY, claim after claim.
  practice.AddProvider({{"Code", "SAME"}, {"Last Name", "Physician"}, {"First Name", "Pat"}});
  practice.AddEdiRule({{"NPI", practice.NextNpi()}});
  practice.AddReferringProvider({{"Code", "SAME"}, {"Last Name", "Referrer"}, {"First Name", "Robin"}});
  for (int i = 0; i < 2; ++i)
    AddClaim({{"Provider", provider}}, {},
             {{"Referring Provider", "SAME"},
              {"Supervising Provider", "SAME"},
              {"Supervising_Provider_Type", "P"}});
  auto b = RunP();
  ASSERT_EQ(b->Calls("2310A").size(), 2u);
  ASSERT_EQ(b->Calls("2310D").size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Split(b->Calls("2310A")[i].segments.at(0))[3], "REFERRER");
    EXPECT_EQ(Split(b->Calls("2310D")[i].segments.at(0))[3], "PHYSICIAN");
  }
}

TEST_F(ProfessionalProviders, diagnosticListingNamesEachProviderBeforeItsSegment) {
  GroupBilling();
  const std::string pcp = practice.AddReferringProvider();
  ReferringRule(referring, {{"NPI", practice.NextNpi()}});
  AddClaim({}, {},
           {{"Referring Provider", referring},
            {"Primary Care Provider", pcp},
            {"Supervising Provider", provider},
            {"Supervising_Provider_Type", "P"}});
  auto b = RunP(true);
  const std::string a = b->Calls("2310A").at(0).text;
  EXPECT_EQ(
      a.rfind("    Referring Provider - Medisoft Referring Provider\r\n  LOOP 2310A  NM1*DN*1*REED*", 0), 0u)
      << a;
  EXPECT_NE(
      a.find("    Primary Care Provider - Medisoft Outside Primary Care Provider\r\n  LOOP 2310A  NM1*P3*"),
      std::string::npos)
      << a;
  const std::string r = b->Calls("2310B").at(0).text;
  EXPECT_EQ(r.rfind("    Rendering Provider - Medisoft Claim Provider\r\n  LOOP 2310B  NM1*82*", 0), 0u) << r;
  const std::string d = b->Calls("2310D").at(0).text;
  EXPECT_EQ(
      d.rfind("    Supervising Provider - Medisoft Case Supervising Provider\r\n  LOOP 2310D  NM1*DQ*", 0),
      0u)
      << d;
}

}  // namespace

// The places of a claim: the service facility (837P loop 2310C, 837I loop 2310E), the patient's
// home as the 837P service location, and the 837P ambulance pick-up and drop-off (2310E, 2310F).
#include "claims/ClaimOptionsWindow.h"
#include "test_loop_2310.h"

namespace {

using loop2310test::Capture837P;
using loop2310test::Columns;
using loop2310test::ProviderLoopTest;
using loop2310test::Segs;

// Holds one facility with mixed-case names, a lower-case state and a hyphenated ZIP code, so the
// expected segments also show the clean-up: "tx" goes out as TX and "78701-1234" as 787011234.
// Each test adds its own rule and claims, since the constructor adds neither.
class ServiceFacility : public ProviderLoopTest {
 protected:
  ServiceFacility() {
    facility = practice.AddFacility({{"Name", "North Clinic"},
                                     {"Street 1", "12 Oak St"},
                                     {"Street 2", "Suite 4"},
                                     {"City", "Austin"},
                                     {"State", "tx"},
                                     {"Zip Code", "78701-1234"}});
  }

  // The facility rule (ID Type 3) of the facility.
  void FacilityRule(const Columns& values) {
    // The caller's values are laid over these two defaults, so a test may replace even the ID Type
    // or Code by naming it.
    Columns row{{"ID Type", 3}, {"Code", facility}};
    for (const auto& [k, v] : values) row[k] = v;
    Rule(row);
  }
  // The assignments are pasted into the statement as they stand, so the caller writes the brackets
  // and quotes itself, as in "[Zip Code] = '78701'".
  void UpdateFacility(const std::string& assignments) {
    Sql("Update MWADD Set " + assignments + " Where Code = '" + facility + "'");
  }
  // A claim at the facility; the 837I sends a facility only outside office and home.
  int64_t ClaimAtFacility(const std::string& placeOfService = "11") {
    // The place of service is kept on the claim's transactions, not on the claim row, so it is set
    // after the claim has been added.
    const int64_t claim = AddClaim({{"Facility", facility}});
    Sql("Update MWTRN Set [Place of Service] = '" + placeOfService +
        "' Where [Claim Number] = " + std::to_string(claim));
    return claim;
  }

  std::string facility;
  // Three identifiers of which the tests expect at most one REF segment, REF*0B*FAC-1: the first
  // pair, with its qualifier in upper case. G2 in third place is not expected to follow it.
  const Columns legacy{{"Legacy 1", "FAC-1"}, {"Legacy Qualifier 1", "0b"},
                       {"Legacy 2", "FAC-2"}, {"Legacy Qualifier 2", "1G"},  // not a facility qualifier
                       {"Legacy 3", "FAC-3"}, {"Legacy Qualifier 3", "G2"}};
};

// One row gives the expected result of both claim formats for the same rule. The cases fill the
// fields by position, so a new field belongs at the end or every row must change.
struct FacilityCase {
  const char* name;
  bool sendFacility;  // the rule's "Send Facility on Claim"
  bool tenDigitNpi;
  Segs professional;            // loop 2310C, "{npi}" for the NPI
  std::string professionalNpi;  // Providers.FacilityNPI after an 837P build
  Segs institutional;           // loop 2310E
  // Providers.FacilityNPI after an 837I build. It is filled only when the facility is sent with a
  // ten-digit NPI, while the 837P records the rule's number in two further cases.
  std::string institutionalNpi;
};

// Fills in the NPI that is known only once the case runs. Text without the placeholder, such as
// the N3 and N4 segments, comes back unchanged; only the first placeholder is replaced, 5 being
// its length.
std::string WithNpi(std::string text, const std::string& npi) {
  const auto at = text.find("{npi}");
  if (at != std::string::npos) text.replace(at, 5, npi);
  return text;
}

// The loop is called once in all four cases, even when it writes nothing. With the nine-digit
// "123456789" the NM1 segment ends after the name and REF*0B*FAC-1 identifies the facility; with
// ten digits the 837P drops that REF and the 837I keeps it.
TEST_F(ServiceFacility, sendsTheFacilityItsRuleAsksFor) {
  const std::string address[] = {"N3*12 OAK ST*SUITE 4", "N4*AUSTIN*TX*787011234"};
  const FacilityCase cases[] = {
      {"sent with NPI",
       true,
       true,
       {"NM1*77*2*NORTH CLINIC*****XX*{npi}", address[0], address[1]},
       "{npi}",
       {"NM1*77*2*NORTH CLINIC*****XX*{npi}", address[0], address[1], "REF*0B*FAC-1"},
       "{npi}"},
      {"sent without NPI",
       true,
       false,
       {"NM1*77*2*NORTH CLINIC", address[0], address[1], "REF*0B*FAC-1"},
       "{npi}",
       {"NM1*77*2*NORTH CLINIC", address[0], address[1], "REF*0B*FAC-1"},
       ""},
      {"not sent, NPI", false, true, {}, "{npi}", {}, ""},
      {"not sent, no NPI", false, false, {}, "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule and claim of the case before must go: a second claim would mean a second call of
    // the loop, and Only accepts exactly one. The facility itself stays.
    Sql("Delete From MWEDI_ID Where [ID Type] = 3");
    Sql("Delete From MWCLA");
    const std::string npi = c.tenDigitNpi ? practice.NextNpi() : "123456789";
    Columns rule = legacy;
    rule["NPI"] = npi;
    rule["Send Facility on Claim"] = c.sendFacility;
    FacilityRule(rule);
    ClaimAtFacility("21");

    Segs expected;
    for (const auto& s : c.professional) expected.push_back(WithNpi(s, npi));
    auto p = RunP();
    EXPECT_EQ(Only(*p, "2310C"), expected);
    EXPECT_EQ(Text(OnlyRow("Providers"), "FacilityNPI"), WithNpi(c.professionalNpi, npi));
    EXPECT_EQ(p->Calls("2310C").at(0).errors, "");

    expected.clear();
    for (const auto& s : c.institutional) expected.push_back(WithNpi(s, npi));
    auto i = RunI();
    EXPECT_EQ(Only(*i, "2310E"), expected);
    EXPECT_EQ(Text(OnlyRow("Providers"), "FacilityNPI"), WithNpi(c.institutionalNpi, npi));
    EXPECT_EQ(i->Calls("2310E").at(0).errors, "");
    // RunI leaves 'UB04' in this column; it is blanked so that the next case's 837P build does not
    // run with the institutional setting.
    Sql("Update MWECR Set [Extra 3] = ''");
  }
}

// A build reads the facility and its rule once; the next build reads them afresh, and the
// group's Providers row records the rule's NPI of that build.
TEST_F(ServiceFacility, theNextBuildSeesTheFacilityAndItsRuleChangedSinceTheLast) {
  const std::string first = practice.NextNpi();
  const std::string changed = practice.NextNpi();
  FacilityRule({{"NPI", first}, {"Send Facility on Claim", true}});
  ClaimAtFacility("21");
  ClaimAtFacility("21");
  // Checks both claims of a build, and through OnlyRow that they share one Providers row. The
  // ASSERT leaves only this lambda, so the test goes on after it fails.
  auto expect = [&](Capture837P& b, const std::string& street, const std::string& npi) {
    const auto& calls = b.Calls("2310C");
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls)
      EXPECT_EQ(call.segments, (Segs{"NM1*77*2*NORTH CLINIC*****XX*" + npi, "N3*" + street + "*SUITE 4",
                                     "N4*AUSTIN*TX*787011234"}));
    EXPECT_EQ(Text(OnlyRow("Providers"), "FacilityNPI"), npi);
  };
  auto p = RunP();
  expect(*p, "12 OAK ST", first);

  UpdateFacility("[Street 1] = '9 Elm St'");
  Sql("Update MWEDI_ID Set NPI = '" + changed + "' Where [ID Type] = 3");
  // The same builder runs again, so anything it kept from the first build would show here as the
  // old street or NPI. Rebuild empties the captured calls first, which is why two calls are
  // expected again and not four.
  Rebuild(*p);
  expect(*p, "9 ELM ST", changed);
}

// Two claims fall in the first group and one in the second, so the second group's row must get the
// NPI although the facility was already met earlier in the same build.
TEST_F(ServiceFacility, eachGroupAtTheFacilityRecordsItsNpi) {
  const std::string npi = practice.NextNpi();
  FacilityRule({{"NPI", npi}, {"Send Facility on Claim", true}});
  ClaimAtFacility("21");
  ClaimAtFacility("21");
  practice.AddProvider();
  practice.AddEdiRule();
  ClaimAtFacility("21");  // of the other provider: a group of its own
  // The builder is dropped at once; the work rows are read through the fixture afterwards.
  RunP();
  const auto rows = WorkRows("Providers");
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) EXPECT_EQ(Text(row, "FacilityNPI"), npi);
}

TEST_F(ServiceFacility, facilityMissingFromTheAddressesSendsNothing) {
  FacilityRule({{"NPI", practice.NextNpi()}, {"Send Facility on Claim", true}});
  // Added directly because ClaimAtFacility always names the existing facility. An unknown code is
  // no fault here: the loop is called, writes nothing and, in the 837P, records no message.
  AddClaim({{"Facility", "GONE"}});
  Sql("Update MWTRN Set [Place of Service] = '21'");
  auto p = RunP();
  EXPECT_EQ(Only(*p, "2310C"), Segs{});
  EXPECT_EQ(p->Calls("2310C").at(0).errors, "");
  auto i = RunI();
  EXPECT_EQ(Only(*i, "2310E"), Segs{});
}

// Five claims share the faulty facility, and the messages are counted over the whole build's error
// text, not per call. Each builder reports afresh, so the 837I build gives each message once more.
TEST_F(ServiceFacility, facilityFaultsAreReportedOncePerBuild) {
  FacilityRule({{"NPI", practice.NextNpi()}, {"Send Facility on Claim", true}});
  UpdateFacility("[Street 1] = '', [Street 2] = '--', State = 'ZZ'");
  for (int n = 0; n < 5; ++n) ClaimAtFacility("21");
  auto p = RunP();
  ASSERT_EQ(p->Calls("2310C").size(), 5u);
  // The empty first street line is sent as NA and the second goes out as it stands. "--" does not
  // count as a street, so the blank address is still reported.
  EXPECT_EQ(p->Calls("2310C")[0].segments.at(1), "N3*NA*--");
  EXPECT_EQ(Count(p->errString, facility + " (Facility) has a blank street address."), 1);
  EXPECT_EQ(Count(p->errString, facility + " (Facility) has a bad city state and zip code."), 1);
  auto i = RunI();
  ASSERT_EQ(i->Calls("2310E").size(), 5u);
  EXPECT_EQ(Count(i->errString, facility + " (Facility) has a blank street address."), 1);
  EXPECT_EQ(Count(i->errString, facility + " (Facility) has a bad city state and zip code."), 1);
}

// The exact comparison also shows that an empty ZIP code does not draw the nine-digit message on
// top of this one.
TEST_F(ServiceFacility, emptyCityStateAndZipIsABadAddress) {
  FacilityRule({{"NPI", practice.NextNpi()}, {"Send Facility on Claim", true}});
  UpdateFacility("City = '', State = '', [Zip Code] = ''");
  ClaimAtFacility("21");
  auto p = RunP();
  EXPECT_EQ(p->Calls("2310C").at(0).errors, facility + " (Facility) has a bad city state and zip code.\n");
}

TEST_F(ServiceFacility, professionalFacilityNeedsANineDigitZipOnEveryClaim) {
  FacilityRule({{"NPI", practice.NextNpi()}, {"Send Facility on Claim", true}});
  UpdateFacility("[Zip Code] = '78701'");
  ClaimAtFacility("21");
  ClaimAtFacility("21");
  auto p = RunP();
  // Unlike the address faults, this message comes once per claim, so two claims give two. The
  // short ZIP code is still written to the segment.
  EXPECT_EQ(Count(p->errString, "Facility: " + facility + " must have a 9 digit zip code."), 2);
  EXPECT_EQ(p->Calls("2310C").at(0).segments.at(2), "N4*AUSTIN*TX*78701");
  auto i = RunI();  // the institutional facility may have a five-digit ZIP code
  EXPECT_EQ(i->Calls("2310E").at(0).errors, "");
}

TEST_F(ServiceFacility, institutionalFacilityOnlyOutsideOfficeAndHome) {
  FacilityRule({{"NPI", practice.NextNpi()}, {"Send Facility on Claim", true}});
  for (const char* place : {"11", "12"}) {
    SCOPED_TRACE(place);
    Sql("Delete From MWCLA");
    ClaimAtFacility(place);
    // The loop is not even called for these places, which differs from a call that writes nothing.
    EXPECT_TRUE(RunI()->Calls("2310E").empty());
  }
}

TEST_F(ServiceFacility, diagnosticListingNamesTheFacilityBeforeItsSegment) {
  FacilityRule({{"NPI", practice.NextNpi()}, {"Send Facility on Claim", true}});
  ClaimAtFacility("21");
  // The text is copied because the builder, and the captured calls with it, is gone at the end of
  // this statement; a reference would dangle.
  const std::string p = RunP(true)->Calls("2310C").at(0).text;
  // Searching backwards from position 0 can match only at the start, so the result is 0 when the
  // text begins with these lines and npos otherwise.
  EXPECT_EQ(
      p.rfind("    Service Facility - Medisoft Claim Facility\r\n  LOOP 2310C  NM1*77*2*NORTH CLINIC*", 0),
      0u)
      << p;
  const std::string i = RunI(true)->Calls("2310E").at(0).text;
  EXPECT_EQ(
      i.rfind("    Service Facility - Medisoft Claim Facility\r\n  LOOP 2310E  NM1*77*2*NORTH CLINIC*", 0),
      0u)
      << i;

  // The 837I names only a facility it sends.
  Sql("Update MWEDI_ID Set [Send Facility on Claim] = 0 Where [ID Type] = 3");
  EXPECT_EQ(RunI(true)->Calls("2310E").at(0).text, "");
}

// Every test starts with the option ticked that sends the patient's home in loop 2310C; the claims
// name no facility, and their place of service is 12.
class PatientAsFacility : public ProviderLoopTest {
 protected:
  PatientAsFacility() { frm837->cbSendPatient2310C->setChecked(true); }

  int64_t HomeVisit(const Columns& patient) {
    const int64_t claim = AddClaim({}, patient);
    Sql("Update MWTRN Set [Place of Service] = '12' Where [Claim Number] = " + std::to_string(claim));
    return claim;
  }
};

TEST_F(PatientAsFacility, sendsThePatientsHomeWithItsCountry) {
  struct Case {
    const char* country;
    const char* n4;
  };
  // A foreign country is added in upper case as a further N4 element, "ca" giving *CA. US and a
  // blank country both leave that element out.
  const Case cases[] = {
      {"ca", "N4*AUSTIN*TX*787011234*CA"}, {"US", "N4*AUSTIN*TX*787011234"}, {"", "N4*AUSTIN*TX*787011234"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    Sql("Delete From MWCLA");
    HomeVisit({{"Last Name", "Doe"},
               {"Street 1", "5 Elm Rd"},
               {"City", "Austin"},
               {"State", "tx"},
               {"Zip Code", "787011234"},
               {"Country", c.country}});
    auto p = RunP();
    EXPECT_EQ(Only(*p, "2310C"), (Segs{"NM1*77*2*DOE", "N3*5 ELM RD", c.n4}));
    EXPECT_EQ(p->Calls("2310C").at(0).errors, "");
  }
}

// One call records both faults, the ZIP code before the state. The first message names the patient
// by chart number, which is read from the work row, and the second names the claim.
TEST_F(PatientAsFacility, patientAddressFaults) {
  const int64_t claim = HomeVisit({{"State", "XX"}, {"Zip Code", "78701"}});
  auto p = RunP();
  const auto& calls = p->Calls("2310C");
  ASSERT_EQ(calls.size(), 1u);
  const std::string chartNumber = Text(OnlyRow("Claims"), "ChartNumber");
  EXPECT_EQ(calls[0].errors, "Patient: " + chartNumber +
                                 " must have a 9 digit zip code. To send as a facility address.\n"
                                 "The Patient has an invalid state. For claim " +
                                 std::to_string(claim) + "\n");
}

TEST_F(PatientAsFacility, diagnosticListingHasNoFacilityCommentForTheHome) {
  HomeVisit({{"Last Name", "Doe"}});
  const std::string text = RunP(true)->Calls("2310C").at(0).text;
  EXPECT_EQ(text.rfind("  LOOP 2310C  NM1*77*2*DOE", 0), 0u) << text;
}

// Undoes the tick set by the constructor. The loop is still called for the home visit but writes
// nothing.
TEST_F(PatientAsFacility, onlyWithTheOptionAndWithoutAFacility) {
  frm837->cbSendPatient2310C->setChecked(false);
  HomeVisit({});
  auto p = RunP();
  EXPECT_EQ(Only(*p, "2310C"), Segs{});
}

// Every test starts with the ambulance option ticked. The pick-up address comes from the MWCCD row
// of the case, the drop-off from the facility the case names.
class Ambulance : public ProviderLoopTest {
 protected:
  Ambulance() { frm837->cbAmbulance->setChecked(true); }

  // An ambulance claim whose case names the drop-off facility.
  int64_t Trip(const std::string& dropOff, const Columns& origin) {
    // The claim comes first because its case number is the key of the MWCCD row. Values in origin
    // replace the default pick-up address column by column.
    const int64_t claim = AddClaim({}, {}, {{"Facility", dropOff}});
    Columns row{{"Case Number", CaseOf(claim)}, {"AmbulanceClaim", true}, {"OriginAddress", "1 Main St"},
                {"OriginCity", "Round Rock"},   {"OriginState", "tx"},    {"OriginZipCode", "786641234"}};
    for (const auto& [k, v] : origin) row[k] = v;
    practice.Insert("MWCCD", row);
    return claim;
  }
  int64_t CaseOf(int64_t claim) {
    db::Query q(&practice.Db());
    q.SQL.Add("Select [Case Number] From MWCLA Where [Claim Number] = " + std::to_string(claim));
    q.Open();
    return q.FieldByName("Case Number").AsInteger();
  }
};

// Only the addresses are expected: the hospital's name is missing from NM1*45*2, and its second
// street line "Wing B" from the N3 segment.
TEST_F(Ambulance, sendsPickUpAndDropOffLocations) {
  const std::string hospital = practice.AddFacility({{"Name", "General Hospital"},
                                                     {"Street 1", "9 Main St"},
                                                     {"Street 2", "Wing B"},
                                                     {"City", "Austin"},
                                                     {"State", "tx"},
                                                     {"Zip Code", "787050001"}});
  Trip(hospital, {});
  auto p = RunP();
  EXPECT_EQ(Only(*p, "2310E"), (Segs{"NM1*PW*2", "N3*1 MAIN ST", "N4*ROUND ROCK*TX*786641234"}));
  EXPECT_EQ(Only(*p, "2310F"), (Segs{"NM1*45*2", "N3*9 MAIN ST", "N4*AUSTIN*TX*787050001"}));
  EXPECT_EQ(p->Calls("2310E")[0].errors + p->Calls("2310F")[0].errors, "");
}

// One trip has a fault at each end, and each message must be recorded by the call of its own loop.
TEST_F(Ambulance, invalidStatesAreReported) {
  const int64_t claim = Trip("GONE", {{"OriginState", "ZZ"}});
  auto p = RunP();
  EXPECT_EQ(p->Calls("2310E").at(0).errors,
            "The Ambulance Origin Address has an invalid state. For claim " + std::to_string(claim) + "\n");
  // A drop-off facility missing from the addresses: the loop without address, and the message.
  EXPECT_EQ(Only(*p, "2310F"), Segs{"NM1*45*2"});
  EXPECT_EQ(p->Calls("2310F").at(0).errors,
            "The Facility has an invalid state. For claim " + std::to_string(claim) + "\n");
}

// Both listings begin directly with the loop label; no comment line precedes it, as it does for a
// service facility.
TEST_F(Ambulance, diagnosticListingLabelsBothLocations) {
  Trip(practice.AddFacility(), {});
  auto p = RunP(true);
  const std::string pickUp = p->Calls("2310E").at(0).text;
  const std::string dropOff = p->Calls("2310F").at(0).text;
  EXPECT_EQ(pickUp.rfind("  LOOP 2310E  NM1*PW*2", 0), 0u) << pickUp;
  EXPECT_EQ(dropOff.rfind("  LOOP 2310F  NM1*45*2", 0), 0u) << dropOff;
}

// With a blank case facility loop 2310F is not called at all, whereas an unknown code still writes
// its NM1 segment. The pick-up does not depend on it.
TEST_F(Ambulance, noDropOffWithoutACaseFacility) {
  Trip("", {});
  auto p = RunP();
  EXPECT_EQ(p->Calls("2310E").size(), 1u);
  EXPECT_TRUE(p->Calls("2310F").empty());
}

}  // namespace

// The 837I claim loop 2300 between CL1 and the diagnoses: paperwork (PWK), contract (CN1), the
// claim references (REF), the THCIC data (K3 and the ethnicity note), the claim note (NTE) and
// the EPSDT referral (CRC).
#include "test_loop_2300_inst.h"

namespace loop2300inst {

namespace {

using InstRefs = InstLoop2300Test;

TEST_F(InstRefs, paperwork) {
  struct Case {
    const char* name;
    const char* type;
    const char* transmission;
    const char* attachment;
    Strings pwk;
    bool error;
  };
  const Case cases[] = {
      {"with its control number", "OZ", "EL", "ATT-1", {"PWK*OZ*EL***AC*ATT-1"}, false},
      {"mailed without a number", "OZ", "BM", "", {"PWK*OZ*BM"}, true},
      {"available on request needs none", "OZ", "AA", "", {"PWK*OZ*AA"}, false},
      {"unknown report type", "ZZ", "EL", "ATT-1", {}, false},
      {"unknown transmission", "OZ", "XX", "", {}, false},
  };
  const int64_t claim = AddClaim();
  // Unlike the 837P, a workers' compensation payer gets no paperwork of its own.
  Sql("Update MWINS Set Type = 'Worker''s Comp'");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql(std::string("Update MWCAS Set [Report Type Code] = '") + c.type + "', [Report Transmission Code] = '" +
        c.transmission + "', [Attachment Control Number] = '" + c.attachment + "'");
    const Listing listing = RunI();
    EXPECT_EQ(listing.Segments("PWK"), c.pwk);
    EXPECT_EQ(listing.HasError("Claim: " + std::to_string(claim) +
                               " requires an Attachment Control Number in the Diagnosis Tab or the Case."),
              c.error);
    if (!c.pwk.empty()) {
      EXPECT_TRUE(listing.CommentBefore(
          "    Claim Supplemental Information - Medisoft Case Diagnosis tab EDI Report fields", "PWK"));
    }
  }
}

TEST_F(InstRefs, contract) {
  struct Case {
    const char* name;
    Columns claim;
    Strings cn1;
  };
  const Case cases[] = {
      {"zero amounts", {{"Contract Type Code", "02"}}, {"CN1*02*0*0**0"}},
      {"every element",
       {{"Contract Type Code", "09"},
        {"Contract Amount", db::Currency::Parse("1234.5").value()},
        {"Contract Percent", 12.5},
        {"Contract Code", "PLAN-A"},
        {"Terms Discount Percent", 2.25},
        {"Contract Version Identifier", "V1"}},
       {"CN1*09*1234.5*12.5*PLAN-A*2.25*V1"}},
      {"not a contract type", {{"Contract Type Code", "07"}, {"Contract Amount", db::Currency::FromUnits(5)}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Sql("Delete From MWTRN");
    AddClaim(c.claim);
    const Listing listing = RunI();
    EXPECT_EQ(listing.Segments("CN1"), c.cn1);
    if (!c.cn1.empty()) {
      EXPECT_TRUE(listing.CommentBefore("    Contract Information - Medisoft Contract Information ", "CN1"));
    }
  }
}

TEST_F(InstRefs, everyReferenceInTheGuidesOrder) {
  const int64_t claim = AddClaim({{"Frequency_Type", "7"}}, {},
                                 {{"Service Authorization Exception Code", "4"},
                                  {"Medicaid_Referral_Access_Number", "ref-9"},
                                  {"Treatment_Authorization_63a", "ta-1"},
                                  {"Prior Authorization No", "pa-1"},
                                  {"PC Claim Number 1", "orig-1"},
                                  {"IDE Number", "ide-1"},
                                  {"Related to Accident", "Auto"},
                                  {"Accident State", "tx"},
                                  {"Demonstration_Code", "39"}});
  const std::string n = std::to_string(claim);
  const Listing listing = RunI();
  EXPECT_EQ(listing.Segments("REF"), (Strings{"REF*4N*4", "REF*9F*REF-9", "REF*G1*TA-1", "REF*F8*ORIG-1",
                                              "REF*LX*IDE-1", "REF*D9*" + n, "REF*LU*TX", "REF*EA*" + n,
                                              "REF*P4*39"}));
  const std::pair<const char*, const char*> comments[] = {
      {"    Service Authorization Exception - Medisoft Service Authorization Exception Code ", "REF*4N"},
      {"    Referral Number - Medisoft Referral Access #", "REF*9F"},
      {"    Prior Authorization - Medisoft Treatment Auth Number Policy 1", "REF*G1"},
      {"    Payer Claim Control Number- Medisoft Case/Policy tab Claim Number ", "REF*F8"},
      {"    Investigational Device Exemption Number - Medisoft IDE Number ", "REF*LX"},
      {"    Claim Identifier - Medisoft Claim Number ", "REF*D9"},
      {"    Auto Accident State - Medisoft Case Condition tab Accident State, Related To = Auto ", "REF*LU"},
      {"    Medical Record Number - Medisoft Claim Number ", "REF*EA"},
      {"    Demonstration Project Identifier - Medisoft Demo Code ", "REF*P4"},
  };
  for (const auto& [comment, segment] : comments) EXPECT_TRUE(listing.CommentBefore(comment, segment)) << segment;
}

TEST_F(InstRefs, referencesUnderTheirConditions) {
  struct Case {
    const char* name;
    const char* claimUpdate;  // on MWCLA
    const char* caseUpdate;   // on MWCAS
    Strings refs;             // besides D9 and EA
  };
  const Case cases[] = {
      {"nothing but the claim number", "Frequency_Type = '1'", "[Related to Accident] = 'No'", {}},
      {"prior authorization of the misc tab", "Frequency_Type = '1'", "[Prior Authorization No] = 'pa-1'",
       {"REF*G1*PA-1"}},
      {"original claim only for replacements", "Frequency_Type = '1'", "[PC Claim Number 1] = 'orig-1'", {}},
      {"void claim", "Frequency_Type = '8'", "[PC Claim Number 1] = 'orig-1'", {"REF*F8*ORIG-1"}},
      {"frequency from the type of bill", "Frequency_Type = ''", "[PC Claim Number 1] = 'orig-1'", {"REF*F8*ORIG-1"}},
      {"accident state only for auto accidents", "Frequency_Type = '1'",
       "[Related to Accident] = 'Yes', [Accident State] = 'TX'", {}},
      {"a state of two letters", "Frequency_Type = '1'", "[Related to Accident] = 'Auto', [Accident State] = 'T'",
       {}},
      {"demonstration 45", "Frequency_Type = '1'", "[Demonstration_Code] = '45'", {"REF*P4*45"}},
      {"other demonstration codes", "Frequency_Type = '1'", "[Demonstration_Code] = '12'", {}},
  };
  const int64_t claim = AddClaim();
  const std::string n = std::to_string(claim);
  UB({{"Primary_Bill_Type", "137"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Update MWCAS Set [Prior Authorization No] = '', [PC Claim Number 1] = '', [Demonstration_Code] = '', "
        "[Related to Accident] = '', [Accident State] = ''");
    Sql(std::string("Update MWCLA Set ") + c.claimUpdate);
    Sql(std::string("Update MWCAS Set ") + c.caseUpdate);
    Strings refs;
    for (const auto& ref : RunI().Segments("REF"))
      if (ref != "REF*D9*" + n && ref != "REF*EA*" + n) refs.push_back(ref);
    EXPECT_EQ(refs, c.refs);
  }
}

TEST_F(InstRefs, secondaryClaimsTakeTheSecondPolicysAuthorizationAndClaimNumber) {
  const int64_t claim = AddSecondaryClaim(practice.AddCarrier(), {{"Frequency_Type", "7"}});
  Sql("Update MWCAS Set Treatment_Authorization_63a = 'first', Treatment_Authorization_63b = 'second', "
      "[PC Claim Number 1] = 'orig-1', [PC Claim Number 2] = 'orig-2'");
  const Listing listing = RunI("S");
  const std::string n = std::to_string(claim);
  EXPECT_EQ(listing.Segments("REF"),
            (Strings{"REF*G1*SECOND", "REF*F8*ORIG-2", "REF*D9*" + n, "REF*EA*" + n}));
}

// A replacement (7) or void (8) names the payer's original claim, the billed policy's claim
// number in the case; without it the payer cannot match the claim and the build fails with the
// 837P's error, naming where the institutional claim's reference is entered.
TEST_F(InstRefs, aReplacementOrVoidWithoutTheOriginalClaimIsAnError) {
  struct Case {
    const char* name;
    bool secondary;
    const char* frequency;
    const char* reference;  // the billed policy's "PC Claim Number"
    const char* where;      // the error's advice; nullptr: no error
    Strings f8;
  };
  const Case cases[] = {
      {"replacement without", false, "7", "", "the case's Policy 1 Claim Number", {}},
      {"void without", false, "8", "", "the case's Policy 1 Claim Number", {}},
      {"secondary void without", true, "8", "", "the case's Policy 2 Claim Number", {}},
      {"replacement with", false, "7", "orig-1", nullptr, {"REF*F8*ORIG-1"}},
      {"void with", false, "8", "orig-1", nullptr, {"REF*F8*ORIG-1"}},
      {"secondary replacement with", true, "7", "orig-2", nullptr, {"REF*F8*ORIG-2"}},
      {"a corrected claim (6) needs none", false, "6", "", nullptr, {}},
  };
  const std::string second = practice.AddCarrier();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Sql("Delete From MWTRN");
    const int64_t claim = c.secondary ? AddSecondaryClaim(second, {{"Frequency_Type", c.frequency}})
                                      : AddClaim({{"Frequency_Type", c.frequency}});
    Sql(std::string("Update MWCAS Set [") + (c.secondary ? "PC Claim Number 2" : "PC Claim Number 1") + "] = '" +
        c.reference + "'");
    const Listing listing = RunI(c.secondary ? "S" : "P");
    Strings f8;
    for (const auto& ref : listing.Segments("REF"))
      if (ref.compare(0, 7, "REF*F8*") == 0) f8.push_back(ref);
    EXPECT_EQ(f8, c.f8);
    if (c.where) {
      EXPECT_TRUE(listing.path.empty());
      EXPECT_TRUE(listing.HasError("Claim " + std::to_string(claim) + " has the frequency code " + c.frequency +
                                   " (replacement or void) but no original claim reference. Use " + c.where + "."))
          << listing.errors;
    } else {
      EXPECT_EQ(listing.errors.find("original claim reference"), std::string::npos) << listing.errors;
    }
  }
}

TEST_F(InstRefs, theClaimIdentifierOfASharedSubmitterAccount) {
  const int64_t claim = AddClaim();
  gPartner = "CAREVU";
  gSubmitterID = "TORNWICK5";
  gUniquePracID = "PRAC7";
  Listing listing = RunI();
  EXPECT_EQ(listing.Segments("REF")[0], "REF*D9*PRAC7-" + std::to_string(claim));
  gSubmitterID = "OTHER";
  listing = RunI();
  EXPECT_EQ(listing.Segments("REF")[0], "REF*D9*" + std::to_string(claim));
}

TEST_F(InstRefs, thcicData) {
  struct Case {
    const char* name;
    const char* ethnicity;
    const char* race;  // the insured's
    bool self;
    const char* ssn;  // the patient's
    Strings k3;
    Strings nte;
  };
  const Case cases[] = {
      {"hispanic, white, self", "H", "W", true, "123-45-6789", {"K3*14"}, {"NTE*UPI*1"}},
      {"a child's SSN follows", "H", "W", false, "123-45-6789", {"K3*14123456789"}, {"NTE*UPI*1"}},
      {"no race", "N", "", true, "123456789", {"K3*25"}, {"NTE*UPI*2"}},
      {"american indian", "N", "I", true, "123456789", {"K3*21"}, {"NTE*UPI*2"}},
      {"asian", "N", "A", true, "123456789", {"K3*22"}, {"NTE*UPI*2"}},
      {"pacific islander", "N", "P", true, "123456789", {"K3*22"}, {"NTE*UPI*2"}},
      {"black", "N", "B", true, "123456789", {"K3*23"}, {"NTE*UPI*2"}},
      {"other race", "N", "O", true, "123456789", {"K3*25"}, {"NTE*UPI*2"}},
      {"no ethnicity", "", "W", true, "123456789", {"K3*24"}, {}},
  };
  frm837->cbTHCIC->setChecked(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Sql("Delete From MWTRN");
    const std::string insured = practice.AddPatient({{"Race", c.race}, {"Ethnicity", "N"}});
    const std::string patient =
        c.self ? practice.AddPatient({{"Race", c.race}, {"Ethnicity", c.ethnicity}, {"Social Security Number", c.ssn}})
               : practice.AddPatient({{"Race", "B"}, {"Ethnicity", c.ethnicity}, {"Social Security Number", c.ssn}});
    const std::string subscriber = c.self ? patient : insured;
    practice.AddCase({{"Chart Number", patient},
                      {"Insured #1", subscriber},
                      {"Insured Relationship #1", c.self ? "Self" : "Child"},
                      {"Insured Relationship Code #1", c.self ? "18" : "19"}});
    practice.AddClaim();
    practice.AddCharge();
    const Listing listing = RunI();
    EXPECT_EQ(listing.Segments("K3"), c.k3);
    EXPECT_EQ(listing.Segments("NTE"), c.nte);
  }
  // Without the option there is no THCIC data.
  frm837->cbTHCIC->setChecked(false);
  const Listing listing = RunI();
  EXPECT_EQ(listing.Segments("K3"), Strings{});
  EXPECT_EQ(listing.Segments("NTE"), Strings{});
}

TEST_F(InstRefs, claimNoteOfTheInstitutionalCodes) {
  struct Case {
    const char* code;
    const char* note;
    Strings nte;
  };
  const Case cases[] = {{"ADD", "Seen after hours", {"NTE*ADD*SEEN AFTER HOURS"}},
                        {"UPI", "Updated", {"NTE*UPI*UPDATED"}},
                        {"CER", "Professional only", {}},
                        {"DGN", "", {}}};
  AddClaim();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Sql("Update MWCLA Set [Note Reference Code] = :v", c.code);
    Sql("Update MWCLA Set [Claim Note] = :v", c.note);
    const Listing listing = RunI();
    EXPECT_EQ(listing.Segments("NTE"), c.nte);
    if (!c.nte.empty()) {
      EXPECT_TRUE(listing.CommentBefore("    Claim Note - Medisoft Claim EDI note ", "NTE"));
    }
  }
}

TEST_F(InstRefs, epsdtReferral) {
  struct Case {
    const char* name;
    bool epsdt;
    const char* codes[3];
    Strings crc;
  };
  const Case cases[] = {
      {"first code given", true, {"NU", "", ""}, {"CRC*ZZ*Y*NU"}},
      {"three codes", true, {"AV", "S2", "ST"}, {"CRC*ZZ*Y*AV*S2*ST"}},
      {"no code", true, {"", "", ""}, {"CRC*ZZ*N*NU"}},
      {"not an EPSDT case", false, {"AV", "", ""}, {}},
  };
  AddClaim();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql(std::string("Update MWCAS Set EPSDT = ") + (c.epsdt ? "True" : "False") + ", EPSDT_Code_1 = '" + c.codes[0] +
        "', EPSDT_Code_2 = '" + c.codes[1] + "', EPSDT_Code_3 = '" + c.codes[2] + "'");
    const Listing listing = RunI();
    EXPECT_EQ(listing.Segments("CRC"), c.crc);
    EXPECT_EQ(listing.HasLine("    EPSDT Referral - Medisoft Case EPSDT Referral"), c.epsdt);
  }
}

}  // namespace

}  // namespace loop2300inst

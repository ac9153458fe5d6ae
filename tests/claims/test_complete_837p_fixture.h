#pragma once
// Complete 837P and 837I files of practices of several shapes. The workstation starts as
// start-up starts it (the Medisoft registry values, the practice database module, the folders,
// the Claim Options loaded from the receiver's options file, the windows the builder uses) on
// a practice whose every row is written here with every value the file shows, so that the
// expected files (tests/fixtures/x12/expected) depend on nothing else. The clock stands on
// 1 April 2024 09:30:00.000: day 92, 34200 seconds, control number 609234200, BHT03
// 92034200000, file 609234200.CLP.
//
// The common practice: "Cedar Hill Family Clinic" (Round Rock, TX 78664-1234, phone
// (512)555-0190, federal tax ID 74-2345678); the EDI receiver CH1 (partner ZIRMED, submitter
// CH10042, test mode, interchange IDs CH10042 / CHCLEAR); the provider DR1 Nora Elise Whitfield
// MD (NPI 1548702319, taxonomy 207Q00000X, tax ID 742345678) billing as herself (provider rule,
// "Provider Claim Type" 1); the carrier BCB "Lone Star Health Plan" (group health plan, payer ID
// 84980, ICD-10 from 1 October 2015); five diagnoses and seven procedure codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/VerificationReport.h"
#include "fixtures/ClaimWindows.h"
#include "fixtures/Conformance837.h"
#include "fixtures/Practice.h"
#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/MoveToServer.h"
#include "fixtures/PgTestServer.h"
#include "platform/db/Date.h"
#include "platform/os/Clock.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Registry.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"
#include "x12/SegmentCore.h"

namespace complete837p {

using fixtures::Columns;

inline constexpr os::LocalTime kNow{2024, 4, 1, 9, 30, 0, 0};
inline constexpr const char* kFileName = "609234200.CLP";

// NPIs with their check digits.
inline constexpr const char* kProviderNpi = "1548702319";     // DR1
inline constexpr const char* kGroupNpi = "1663204588";        // the practice
inline constexpr const char* kSupervisorNpi = "1789023458";   // DR2
inline constexpr const char* kReferringNpi = "1902345671";    // RF1
inline constexpr const char* kPrimaryCareNpi = "1432187650";  // RF2
inline constexpr const char* kFacilityNpi = "1622098717";     // FAC1

inline Columns With(Columns base, const Columns& more) {
  for (const auto& [k, v] : more) base[k] = v;
  return base;
}

class Complete837PTest : public ::testing::Test {
 protected:
  Complete837PTest() {
    ResetPracticeContext();
    X12Writer() = X12WriterState();
    practice.SetPractice({{"Practice Name", "Cedar Hill Family Clinic"},
                          {"Street 1", "200 Cedar Hill Rd"},
                          {"Street 2", "Suite 4"},
                          {"City", "Round Rock"},
                          {"State", "TX"},
                          {"Zip Code", "78664-1234"},
                          {"Phone", "(512)555-0190"},
                          {"Federal Tax ID", "74-2345678"}});
    practice.Insert("MWECR", {{"Code", "CH1"},
                              {"Name", "Example Clearinghouse"},
                              {"Contact", "Claims Desk"},
                              {"Program File", "PAVRIN.EXE"},
                              {"Extra 1", "ZIRMED"},
                              {"Submitter ID 1", "CH10042"},
                              {"Submitter Password 1", "secret"},
                              {"FTPAddress", "127.0.0.1"},
                              {"FTPPort", "21"},
                              {"Transmission Mode", "Test"},
                              {"Interchange_SenderID", "CH10042"},
                              {"Interchange_ReceiverID", "CHCLEAR"},
                              {"Application_Sender_Code", "CH10042"},
                              {"Application_Receiver_Code", "CHCLEAR"}});
    Provider("DR1", {});
    Rule({{"ID Type", 2},
          {"Code", "DR1"},
          {"NPI", kProviderNpi},
          {"Taxonomy Code", "207Q00000X"},
          {"Tax ID", "742345678"},
          {"Provider Claim Type", 1}});
    Carrier({});
    const struct {
      const char *key, *description, *icd9, *icd9Description, *icd10Description;
    } diagnoses[] = {
        {"I10", "Hypertension", "401.9", "Unspecified essential hypertension", "Essential (primary) hypertension"},
        {"E11.9", "Type 2 diabetes", "250.00", "Diabetes mellitus without mention of complication",
         "Type 2 diabetes mellitus without complications"},
        {"E78.5", "Hyperlipidemia", "272.4", "Other and unspecified hyperlipidemia", "Hyperlipidemia, unspecified"},
        {"R07.9", "Chest pain", "786.50", "Chest pain, unspecified", "Chest pain, unspecified"},
        {"Z79.4", "Insulin use", "V58.67", "Long-term (current) use of insulin", "Long term (current) use of insulin"},
    };
    for (const auto& d : diagnoses) {
      practice.Insert("MWDIA", {{"Code 1", d.key},
                                {"Description", d.description},
                                {"Code 2", d.icd9},
                                {"Code 2 Description", d.icd9Description},
                                {"Code 3", d.key},
                                {"Code 3 Description", d.icd10Description}});
    }
    const std::pair<const char*, const char*> procedures[] = {
        {"99213", "Office visit, established, low"},
        {"99214", "Office visit, established, moderate"},
        {"93000", "Electrocardiogram, complete"},
        {"36415", "Routine venipuncture"},
        {"85025", "Complete blood count with differential"},
        {"96372", "Therapeutic injection"},
        {"J3301", "Triamcinolone acetonide 10 mg"},
    };
    for (const auto& [code, description] : procedures) {
      practice.Insert("MWPRO", {{"Code 1", code},
                                {"Code 2", code},
                                {"Code 3", code},
                                {"Description", description},
                                {"Type", "A"}});
    }
  }

  ~Complete837PTest() override {
    fixtures::DeleteClaimWindows();
    fixtures::DeleteWindow(frmPracticeManagement);
  }

  // The workstation as start-up leaves it: Medisoft's registry values name the root folder, the
  // practice and its EDI receiver; the practice database module reads them and the receiver;
  // the folders are completed; the Claim Options load the receiver's options file (none: the
  // defaults); the Progress, Information and verification windows and both builders exist.
  void StartWorkstation() { StartWorkstation(practice.DataDir(), practice.DictionaryPath(), "CH1"); }
  // The same for another practice folder and receiver.
  void StartWorkstation(const std::string& dataDir, const std::string& dictionary, const std::string& receiver) {
    os::Registry reg(registry.file());
    reg.WriteString("Software\\Medisoft", "Root Data Path", root.dir());
    reg.WriteString("Software\\Medisoft", "Current Practice", dataDir);
    reg.WriteString("Software\\Medisoft\\EMC Receiver", dictionary, receiver);
    reg.WriteString("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData",
                    appData.dir());
    frmPracticeManagement = new TfrmPracticeManagement;
    frmPracticeManagement->FormCreate();
    CompleteFolders();
    frm837 = new Tfrm837;
    frm837->FormCreate();
    frmProgress = new TfrmProgress;
    frmOutput = new TfrmOutput;
    frmReports = new TfrmReports;
    frm837p = new Tfrm837p;
    frm837i = new Tfrm837i;
  }

  // The practice's tables moved to a database of their own on the tests' database server, where
  // the builds read them from then on (the folders of the root stay in their files).
  void MovePracticeToTheServer() {
    // The workstation starts first: its start-up sets the server of its own settings (none).
    if (!frm837p) StartWorkstation();
    const std::string database = fixtures::PgTestServer::Instance().NewDatabase();
    db::remote::MoveToServer(practice.DataDir(), database);
    db::remote::SetServer(database, practice.DataDir());
  }

  // A build of every claim of the sequence ("P" primary, "S" secondary) waiting for the
  // receiver, by the 837P builder unless another is given; the file's text. A build that keeps
  // no file fails the test with its errors.
  std::string BuildFile(bool diagnostic = false, const std::string& seq = "P", ClaimBuilder* builder = nullptr) {
    if (!frm837p) StartWorkstation();
    ClaimBuilder& b = builder ? *builder : *frm837p;
    path = b.BuildAnsiFile({}, gPartner, seq, false, diagnostic);
    if (path.empty()) {
      ADD_FAILURE() << "the build kept no file:\n" << b.errString;
      return "";
    }
    return fixtures::ReadAll(path);
  }

  // Row adders: every column the files show has its value here; the test gives the others.
  void Provider(const std::string& code, const Columns& values) {
    practice.Insert("MWPHY", With({{"Code", code},
                                   {"Last Name", "Whitfield"},
                                   {"First Name", "Nora"},
                                   {"Middle Name", "Elise"},
                                   {"Middle Initial", "E"},
                                   {"Credentials", "MD"},
                                   {"Street 1", "200 Cedar Hill Rd"},
                                   {"Street 2", "Suite 4"},
                                   {"City", "Round Rock"},
                                   {"State", "TX"},
                                   {"Zip Code", "786641234"},
                                   {"Phone", "(512)555-0190"},
                                   {"Class", "FM"},
                                   {"Signature on File", true},
                                   {"NPI", kProviderNpi},
                                   {"Tax ID", "742345678"},
                                   {"Taxonomy Code", "207Q00000X"}},
                                  values));
  }
  int64_t Rule(const Columns& values) { return practice.Insert("MWEDI_ID", values); }
  void Carrier(const Columns& values) {
    practice.Insert("MWINS", With({{"Code", "BCB"},
                                   {"Name", "Lone Star Health Plan"},
                                   {"Street 1", "PO Box 660044"},
                                   {"City", "Dallas"},
                                   {"State", "TX"},
                                   {"Zip Code", "75266-0044"},
                                   {"Phone", "(800)555-0110"},
                                   {"Type", "Group Health Plan"},
                                   {"Plan Name", "Lone Star PPO"},
                                   {"Insurance Class", "COM"},
                                   {"PrimaryClaimsPayerID", "84980"},
                                   {"SendPracticeTaxonomy", true},
                                   {"Complimentary_Crossover", false},
                                   {"SendOrderingProvider", false},
                                   {"ICD 10 Effective Date", db::Date(2015, 10, 1)},
                                   {"Diagnosis Code Set", "3"},
                                   {"Procedure Code Set", "1"}},
                                  values));
  }
  void Patient(const Columns& values) {
    practice.Insert("MWPAT", With({{"EntityType", "1"},
                                   {"Street 1", "1405 Oak Creek Dr"},
                                   {"City", "Austin"},
                                   {"State", "TX"},
                                   {"Zip Code", "78745-1022"},
                                   {"Sex", "Female"},
                                   {"Signature On File", true},
                                   {"Social Security Number", "123-45-6789"}},
                                  values));
  }
  // A case of its chart insured by itself on policy 1 of BCB.
  int64_t Case(const std::string& chart, const Columns& values) {
    return practice.Insert("MWCAS", With({{"Chart Number", chart},
                                          {"Insurance Carrier #1", "BCB"},
                                          {"Insured #1", chart},
                                          {"Insured Relationship #1", "Self"},
                                          {"Insured Relationship Code #1", "18"},
                                          {"Policy Number #1", "XLS900112233"},
                                          {"Group Number #1", "GRP5500"},
                                          {"Accept Assignment #1", true},
                                          {"Related to Accident", "No"},
                                          {"Related To Employment", false},
                                          {"Emergency", false},
                                          {"EPSDT", false},
                                          {"Date First Consulted", db::Date(2024, 3, 11)}},
                                         values));
  }
  // A claim of the case, waiting to be sent to CH1 by DR1.
  int64_t Claim(const std::string& chart, int64_t caseNumber, const Columns& values) {
    return practice.Insert("MWCLA", With({{"Chart Number", chart},
                                          {"Case Number", caseNumber},
                                          {"Provider", "DR1"},
                                          {"Facility", ""},
                                          {"Date Created", db::Date(2024, 3, 19)},
                                          {"Insurance Carrier 1", "BCB"},
                                          {"Claim Status 1", "1"},
                                          {"Primary Billing Method", "E"},
                                          {"EMC Receiver 1", "CH1"},
                                          {"Primary Submission Count", 0},
                                          {"Secondary Submission Cnt", 0},
                                          {"Frequency_Type", "1"},
                                          {"Diagnosis Code 1", "I10"}},
                                         values));
  }
  // A charge of the claim on 18 March 2024 in the office, pointing at diagnosis 1.
  int64_t Charge(const std::string& chart, int64_t caseNumber, int64_t claim, const Columns& values) {
    return practice.Insert("MWTRN", With({{"Chart Number", chart},
                                          {"Case Number", caseNumber},
                                          {"Claim Number", claim},
                                          {"Date From", db::Date(2024, 3, 18)},
                                          {"Date To", db::Date(2024, 3, 18)},
                                          {"Procedure Code", "99213"},
                                          {"Description", "Office visit"},
                                          {"Transaction Type", "A"},
                                          {"Attending Provider", "DR1"},
                                          {"Place of Service", "11"},
                                          {"Units", 1.0},
                                          {"Minutes", 0},
                                          {"Amount", db::Currency::FromUnits(125)},
                                          {"Allowed Amount", db::Currency()},
                                          {"Accept Assignment 1", true},
                                          {"Insurance 1 Responsible", true},
                                          {"Insurance 2 Responsible", false},
                                          {"Insurance 3 Responsible", false},
                                          {"Guarantor Responsible", false},
                                          {"Insurance 1 Paid", false},
                                          {"Insurance 2 Paid", false},
                                          {"Billed to Insured 1", false},
                                          {"Diagnosis 1", true},
                                          {"Date Created", db::Date(2024, 3, 18)}},
                                         values));
  }

  // Maren Ruth Halvorsen (HALMA000, born 14 June 1978).
  void Halvorsen() {
    Patient({{"Chart Number", "HALMA000"},
             {"Last Name", "Halvorsen"},
             {"First Name", "Maren"},
             {"Middle Name", "Ruth"},
             {"Middle Initial", "R"},
             {"Date of Birth", db::Date(1978, 6, 14)}});
  }

  // Maren Halvorsen insured by herself, with one claim of one office visit ($125, diagnosis
  // I10). Returns the claim number.
  int64_t SelfInsuredClaim() {
    Halvorsen();
    const int64_t caseNumber = Case("HALMA000", {});
    const int64_t claim = Claim("HALMA000", caseNumber, {});
    Charge("HALMA000", caseNumber, claim, {});
    return claim;
  }

  // Secondary claims. The second carrier BBM "Bluebonnet Mutual", a PPO whose secondary claims
  // go to payer ID 31114 and crossovers to 31115.
  void SecondCarrier() {
    Carrier({{"Code", "BBM"},
             {"Name", "Bluebonnet Mutual"},
             {"Street 1", "PO Box 14790"},
             {"City", "Austin"},
             {"Zip Code", "78761-4790"},
             {"Type", "PPO"},
             {"Plan Name", "Bluebonnet Select"},
             {"PrimaryClaimsPayerID", "31114"},
             {"SecondaryClaimsPayerID", "31115"}});
  }
  // Maren Halvorsen's case whose second policy, BBM4417002 of BBM without group, she holds herself.
  int64_t SecondaryCase() {
    return Case("HALMA000", {{"Insurance Carrier #2", "BBM"},
                             {"Insured #2", "HALMA000"},
                             {"Insured Relationship #2", "Self"},
                             {"Insured Relationship Code #2", "18"},
                             {"Policy Number #2", "BBM4417002"},
                             {"Group Number #2", "NONE"},
                             {"Accept Assignment #2", true}});
  }
  // A claim's columns once BCB has adjudicated it: now waiting to be sent to BBM through CH1.
  static Columns SecondaryClaimColumns() {
    return {{"Insurance Carrier 2", "BBM"},
            {"Claim Status 1", "6"},
            {"Claim Status 2", "1"},
            {"Secondary Billing Method", "E"},
            {"EMC Receiver 2", "CH1"},
            {"Primary Submission Count", 1}};
  }
  // One adjustment group of BCB's remittance of a charge: its group code and its reasons, each
  // with its amount in cents and its units (0: none).
  struct Reason {
    const char* code;
    int64_t cents;
    int units = 0;
  };
  void Adjustment(int64_t charge, const std::string& group, const std::vector<Reason>& reasons) {
    Columns row{{"Entry Number", charge}, {"Group Code", group}};
    for (size_t i = 0; i < reasons.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      row["Reason Code " + n] = std::string(reasons[i].code);
      row["Amount " + n] = db::Currency::FromCents(reasons[i].cents);
      row["Units " + n] = reasons[i].units;
    }
    practice.AddLineAdjustment(row);
  }

  fixtures::TempDir root;     // Medisoft's root data folder
  fixtures::TempDir appData;  // the user's application-data folder
  ScopedRegistry registry;
  os::ScopedExecutablePath program{"/opt/quorvane/bin/pavrin.exe"};
  os::FixedClock clock{kNow};
  ui::ScriptedAnswerer answers;
  fixtures::Practice practice;
  std::string path;  // the last build's file
};

}  // namespace complete837p

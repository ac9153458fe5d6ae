// The demo practice: its set-up (practice, users, codes, providers, facilities, carriers, EDI
// identifier rules and the EDI receiver). Patients, cases and claims are in DemoPatients.cpp.
#include "platform/medisoft/DemoPractice.h"

#include <filesystem>

#include "platform/db/Currency.h"
#include "platform/db/Errors.h"
#include "platform/medisoft/DemoGenerator.h"
#include "platform/medisoft/Npi.h"
#include "platform/medisoft/Schema.h"

namespace medisoft {

namespace demo {

namespace {

std::string S(std::string_view v) { return std::string(v); }

}  // namespace

void Generator::Run(DemoPractice& result) {
  Practice();
  Codes();
  Providers();
  ReferringProviders();
  Facilities();
  Carriers();
  Receiver();
  Patients(result);
  Claims(result);
}

Address Generator::NewAddress(const Place& place) {
  return {std::to_string(random_.Between(100, 9899)) + " " + S(random_.Pick(StreetNames())), S(place.city),
          S(place.state), Zip9(place.zip5)};
}

// A ten-digit NPI beginning with 1 (individuals and organisations alike), with its check digit.
std::string Generator::NewNpi() { return MakeNpi("1" + random_.Digits(8)); }

void Generator::Practice() {
  practiceAddress_ = {"4100 Riverbend Blvd", "Austin", "TX", Zip9("78746")};
  taxId_ = "74" + random_.Digits(7);
  UpdateAllRows(db_, "MWPRA",
                {{"Practice Name", "Riverbend Family Medicine"},
                 {"Street 1", practiceAddress_.street},
                 {"Street 2", "Suite 200"},
                 {"City", practiceAddress_.city},
                 {"State", practiceAddress_.state},
                 {"Zip Code", practiceAddress_.zip},
                 {"Phone", "(512)555-0142"},
                 {"Federal Tax ID", taxId_.substr(0, 2) + "-" + taxId_.substr(2)}});
  UpdateAllRows(db_, "MWOPT", {{"Create Billing Notes", true}, {"Billing Note Code", S(kBillingNoteCode)}});
  // The pay-to address of the billing service is the practice's own.
  Insert("MWBSP", {{"Street 1", practiceAddress_.street},
                   {"Street 2", "Suite 200"},
                   {"City", practiceAddress_.city},
                   {"State", practiceAddress_.state},
                   {"Zip Code", practiceAddress_.zip}});
  Insert("MWPCL", {{"ID", "FM"}, {"Class_Name", "Riverbend Family Medicine Group"}});
  // Medisoft users; the login takes codes and passwords in upper case.
  Insert("MWSEC", {{"Code", "ADMIN"}, {"Password", "ADMIN"}});
  Insert("MWSEC", {{"Code", "BILLING"}, {"Password", "CLAIMS1"}});
  // The practice's own EDI identifiers, for every carrier, facility and provider.
  Rule(1, "", NewNpi(), {{"Taxonomy Code", "261QP2300X"}, {"Tax ID", taxId_}, {"Provider Claim Type", 2}});
}

void Generator::Codes() {
  for (const auto& p : demo::Procedures()) {
    Insert("MWPRO", {{"Code 1", S(p.code)},
                     {"Code 2", S(p.code)},
                     {"Code 3", S(p.code)},
                     {"Description", S(p.description)},
                     {"Type", std::string(1, p.type)},
                     {"Inactive", false}});
  }
  for (const auto& d : demo::Diagnoses()) {
    Insert("MWDIA", {{"Code 1", S(d.key)},
                     {"Description", S(d.description)},
                     {"Code 2", S(d.icd9)},
                     {"Code 2 Description", S(d.icd9Description)},
                     {"Code 3", S(d.icd10)},
                     {"Code 3 Description", S(d.icd10Description)}});
  }
}

void Generator::Providers() {
  const auto taxonomies = ProviderTaxonomies();
  for (int i = 0; i < 3; ++i) {
    const auto& taxonomy = taxonomies[i];
    bool female = random_.Chance(50);
    std::string code = "DR" + std::to_string(i + 1);
    std::string npi = NewNpi();
    std::string first = S(random_.Pick(female ? FemaleFirstNames() : MaleFirstNames()));
    std::string middle = S(random_.Pick(female ? FemaleFirstNames() : MaleFirstNames()));
    Insert("MWPHY", {{"Code", code},
                     {"Last Name", S(random_.Pick(LastNames()))},
                     {"First Name", first},
                     {"Middle Name", middle},
                     {"Middle Initial", middle.substr(0, 1)},
                     {"Credentials", S(taxonomy.credentials)},
                     {"Street 1", practiceAddress_.street},
                     {"Street 2", "Suite 200"},
                     {"City", practiceAddress_.city},
                     {"State", practiceAddress_.state},
                     {"Zip Code", practiceAddress_.zip},
                     {"Phone", "(512)555-0142"},
                     {"Class", "FM"},
                     {"Signature on File", true},
                     {"NPI", npi},
                     {"Tax ID", taxId_},
                     {"Taxonomy Code", S(taxonomy.code)}});
    // Claims go out under the practice (group billing) with this provider as rendering provider.
    Rule(2, code, npi, {{"Taxonomy Code", S(taxonomy.code)}, {"Tax ID", taxId_}, {"Provider Claim Type", 2}});
    providers_.push_back(code);
  }
}

void Generator::ReferringProviders() {
  for (int i = 0; i < 3; ++i) {
    std::string code = "RF" + std::to_string(i + 1);
    std::string npi = NewNpi();
    Address a = NewAddress(random_.Pick(PatientPlaces()));
    Insert("MWRPH",
           {{"Code", code},
            {"Last Name", S(random_.Pick(LastNames()))},
            {"First Name", S(random_.Pick(random_.Chance(50) ? FemaleFirstNames() : MaleFirstNames()))},
            {"Middle Initial", std::string(1, static_cast<char>('A' + random_.Between(0, 25)))},
            {"Credentials", "MD"},
            {"Street 1", a.street},
            {"City", a.city},
            {"State", a.state},
            {"Zip Code", a.zip},
            {"Phone", Phone()},
            {"NPI", npi}});
    Rule(4, code, npi, {{"Ref Entity Type", 1}});
    referring_.push_back(code);
  }
}

void Generator::Facilities() {
  struct Facility {
    const char *code, *name, *pos, *street;
    Place place;
  };
  const Facility list[] = {
      {"FAC1", "Balcones Outpatient Center", "22", "8200 Balcones Dr", {"Austin", "TX", "78759"}},
      {"FAC2", "Riverbend Surgery Center", "24", "1500 Medical Pkwy", {"Austin", "TX", "78756"}},
  };
  for (const auto& f : list) {
    std::string zip = Zip9(f.place.zip5);
    Insert("MWADD", {{"Code", f.code},
                     {"Name", f.name},
                     {"Street 1", f.street},
                     {"City", S(f.place.city)},
                     {"State", S(f.place.state)},
                     {"Zip Code", zip},
                     {"Phone", Phone()},
                     {"Purchased_Services", false}});
    Rule(3, f.code, NewNpi(), {{"Send Facility on Claim", true}});
    facilities_.push_back(f.code);
    facilityPos_.push_back(f.pos);
  }
}

void Generator::Carriers() {
  for (const auto& c : demo::Carriers()) {
    Insert("MWINS", {{"Code", S(c.code)},
                     {"Name", S(c.name)},
                     {"Street 1", S(c.street)},
                     {"City", S(c.place.city)},
                     {"State", S(c.place.state)},
                     {"Zip Code", Zip9(c.place.zip5)},
                     {"Phone", "(800)555-0" + random_.Digits(3)},
                     {"Type", S(c.type)},
                     {"Plan Name", S(c.planName)},
                     {"Insurance Class", S(c.insuranceClass)},
                     {"PrimaryClaimsPayerID", S(c.payerId)},
                     {"SecondaryClaimsPayerID", S(c.payerId)},
                     {"SendPracticeTaxonomy", true},
                     {"Complimentary_Crossover", false},
                     {"SendOrderingProvider", false},
                     {"ICD 10 Effective Date", db::Date(2015, 10, 1)},
                     {"Diagnosis Code Set", "3"},
                     {"Default Payment Code", S(demo::kPaymentCode)},
                     {"Default Write Off Code", S(demo::kWriteOffCode)},
                     {"Default Deductible Code", S(demo::kDeductibleCode)},
                     {"Default Withhold Code", S(demo::kWithholdCode)},
                     {"Default Take Back Code", S(demo::kTakebackCode)},
                     {"Procedure Code Set", "1"}});
  }
}

void Generator::Receiver() {
  Insert("MWECR", {{"Code", options_.receiverCode},
                   {"Name", options_.receiverName},
                   {"Contact", "Billing Office"},
                   {"Program File", options_.programFile},
                   {"Extra 1", options_.partner},
                   {"Submitter ID 1", options_.submitterId},
                   {"Submitter Password 1", options_.submitterPassword},
                   {"FTPAddress", options_.ftpAddress},
                   {"FTPPort", options_.ftpPort},
                   {"Transmission Mode", options_.transmissionMode},
                   {"FilePath", options_.receiverFilePath},
                   {"Interchange_SenderID", options_.submitterId},
                   {"Interchange_ReceiverID", options_.partner},
                   {"Application_Sender_Code", options_.submitterId},
                   {"Application_Receiver_Code", options_.partner}});
}

void Generator::Rule(int idType, const std::string& code, const std::string& npi, ColumnValues more) {
  ColumnValues values = {{"ID Type", idType}, {"Code", code}, {"NPI", npi}};
  values.insert(values.end(), more.begin(), more.end());
  Insert("MWEDI_ID", values);
}

}  // namespace demo

DemoPractice CreateDemoPractice(const std::string& dataDir, const DemoOptions& options) {
  namespace fs = std::filesystem;
  DemoPractice result;
  std::string dir = dataDir;
  if (dir.empty()) throw db::DbError("No folder given for the demo practice");
  // Chart numbers carry a three-digit serial.
  if (options.patients < 1 || options.patients > 999 || options.claims < 0) {
    throw db::DbError("A demo practice has 1 to 999 patients and no negative number of claims");
  }
  if (options.linesPerClaim < 0 || options.linesPerClaim > demo::kMostLinesPerClaim) {
    throw db::DbError("A demo claim has 1 to " + std::to_string(demo::kMostLinesPerClaim) + " lines");
  }
  if (dir.back() != '/' && dir.back() != fs::path::preferred_separator) dir += '/';
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw db::DbError("Cannot create the folder " + dir + ": " + ec.message());
  result.dataDir = dir;
  result.dictionaryPath = dir + "MWDDF.ADD";
  result.receiverCode = options.receiverCode;

  CreatePracticeDatabase(result.dictionaryPath);
  try {
    db::Connection connection(result.dictionaryPath);
    connection.Connect();
    db::Connection::Transaction transaction(connection);
    demo::Generator(connection, options, options.today.IsNull() ? db::Date::Today() : options.today)
        .Run(result);
    transaction.Commit();
  } catch (...) {
    // The practice was created above; an unfinished one is not left behind.
    fs::remove(result.dictionaryPath, ec);
    throw;
  }
  return result;
}

}  // namespace medisoft

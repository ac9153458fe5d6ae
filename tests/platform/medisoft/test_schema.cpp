// The practice database schema: the tables and columns the system reads and writes, their key
// indexes and assigned numbers, and the creation of a new practice data dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "fixtures/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/medisoft/Schema.h"

namespace {

struct TableColumns {
  const char* table;
  std::vector<std::string> columns;
};

std::vector<std::string> Numbered(const std::string& prefix, int from, int to,
                                  const std::string& suffix = "") {
  std::vector<std::string> v;
  for (int n = from; n <= to; ++n) v.push_back(prefix + std::to_string(n) + suffix);
  return v;
}

std::vector<std::string> Split(const std::string& names) {
  std::vector<std::string> v;
  size_t from = 0;
  for (;;) {
    size_t bar = names.find(" | ", from);
    v.push_back(names.substr(from, bar - from));
    if (bar == std::string::npos) return v;
    from = bar + 3;
  }
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// The columns the claim builders, the send flow, the practice database module, the login and the
// remittance records read or write, as they name them; "|" separates the names.
// clang-format off
const std::vector<TableColumns>& UsedColumns() {
  static const std::vector<TableColumns> used = {
    {"MWOPT", Split(
      "Data Version Number | Create Billing Notes | Billing Note Code")},
    {"MWPRA", Split(
      "Practice Name | Street 1 | Street 2 | City | State | Zip Code | Phone | Federal Tax ID")},
    {"MWSEC", Split(
      "Code | Password")},
    {"MWECR", Join({Split(
      "Code | Name | Comment | Contact | Program File | Submitter ID 1 | Submitter ID 2 | "
      "Submitter Password 1 | FTPAddress | FTPPort | Transmission Mode | FilePath | FileName | "
      "Interchange_ReceiverID | Interchange_SenderID | Application_Receiver_Code | "
      "Application_Sender_Code"),
      Numbered("Extra ", 1, 5)})},
    {"MWEDI_ID", Join({Split(
      "ID | ID Type | Code | Provider Code | Provider Class | Insurance Code | Ins Category | "
      "Facility Code | Provider Claim Type | NPI | Taxonomy Code | Tax ID | SSN | "
      "Send Facility on Claim | Ref Entity Type | CLIA | Mammography Cert"),
      Numbered("Legacy ", 1, 3), Numbered("Legacy Qualifier ", 1, 3)})},
    {"MWPHY", Split(
      "Code | Last Name | First Name | Middle Name | Middle Initial | Credentials | Street 1 | "
      "Street 2 | City | State | Zip Code | Signature on File | Class | CLIA Number")},
    {"MWRPH", Split(
      "Code | Last Name | First Name | Middle Initial | Street 1 | Street 2 | City | State | "
      "Zip Code | Phone")},
    {"MWADD", Split(
      "Code | Name | Street 1 | Street 2 | City | State | Zip Code | Purchased_Services")},
    {"MWINS", Split(
      "Code | Name | Type | Plan Name | PrimaryClaimsPayerID | SecondaryClaimsPayerID | "
      "EMC Extra 1 | EMC Extra 2 | Street 1 | Street 2 | City | State | Zip Code | "
      "Insurance Class | SendPracticeTaxonomy | Complimentary_Crossover | ICD 10 Effective Date | "
      "Diagnosis Code Set | Procedure Code Set | SendOrderingProvider")},
    {"MWPCL", Split(
      "ID | Class_Name")},
    {"MWBSP", Split(
      "Street 1 | Street 2 | City | State | Zip Code")},
    {"MWPRO", Split(
      "Code 1 | Code 2 | Code 3 | Description | Type | Purch Svc Amt")},
    {"MWDIA", Split(
      "Code 1 | Description | Code 2 | Code 2 Description | Code 3 | Code 3 Description")},
    {"MWDEF", Split(
      "Table | Field | Default")},
    {"MWPAT", Split(
      "Chart Number | EntityType | Last Name | First Name | Middle Name | Middle Initial | "
      "Street 1 | Street 2 | City | State | Zip Code | Country | Date of Birth | Date of Death | "
      "Weight | Sex | Flag | Signature On File | Social Security Number | Suffix | Race | "
      "Ethnicity")},
    {"MWCAS", Split(
      "Case Number | Chart Number | Insured #1 | Insured #2 | Insured Relationship #1 | "
      "Insured Relationship #2 | Insured Relationship Code #1 | Insured Relationship Code #2 | "
      "Policy Number #1 | Policy Number #2 | Group Number #1 | Group Number #2 | "
      "Accept Assignment #1 | Accept Assignment #2 | Policy #2 Crossover Claim | "
      "Illness Indicator | Related to Accident | Accident State | EPSDT | Date First Consulted | "
      "Date Similar Symptoms | Last Xray Date | Date Tot Disability From | "
      "Date Tot Disability To | Last worked Date | Date Unable to Work To | Referring Provider | "
      "Same or Similar Symptoms | Date of Injury/Illness | Hospital Date From | "
      "Hospital Date To | Date assumed care | Date relinquished care | Last Visit Date | "
      "Prescription Date | Service Authorization Exception Code | Prior Authorization No | "
      "Homebound indicator | Facility | Emergency | Family Planning | Related To Employment | "
      "Date of Manifestation | Nature of Condition | Condition Description 1 | "
      "Condition Description 2 | Level Of Subluxation | Visit Series Counter | "
      "Authorized No of Visits | Treatment Months/Years | No Treatments-Month | "
      "Complication Ind | Supervising Provider | Primary Care Provider | Date Last Seen PCP | "
      "Extra 2 | Extra 3 | EMC Notes | Report Type Code | Report Transmission Code | "
      "Attachment Control Number | PC Claim Number 1 | PC Claim Number 2 | EPSDT_Code_1 | "
      "EPSDT_Code_2 | EPSDT_Code_3 | Medicaid_Referral_Access_Number | CLIA_Number | "
      "Mammography_Certification | Demonstration_Code | IDE Number | Insurance_Type_Code | "
      "Timely_Filing_Indicator | Treatment_Authorization_63a | Treatment_Authorization_63b | "
      "Treatment_Authorization_63c | Supervising_Provider_Type | Operating_Provider_Type | "
      "Operating_Provider | Other_Provider_Type | Other_Provider | Assignment_Indicator | "
      "Special Program Code | Code_Category | Certification_Code_Applies | Condition_Indicator | "
      "Care_Plan_Oversight_Number | Employer | Insurance Carrier #2")},
    {"MWCCD", Join({Split(
      "Case Number | AmbulanceClaim | PatientWeightLbs | AmbulanceTransportCode | "
      "AmbulanceTransportReasonCode | TransportDistance | RoundTripPurposeDescription | "
      "StretcherPurposeDescription | OriginInformation | DestinationInformation | OriginAddress | "
      "OriginCity | OriginState | OriginZipCode | AnesthesiaRelatedProcedure_A | "
      "AnesthesiaRelatedProcedure_B | DRGCode | UBPrincipalProcedure | UBPrincipalProcedureDate | "
      "0603B DME Cert | CMN Initial Cert Date | CMN Revised Cert Date | CMN Length of Need | "
      "CMN Date 1"),
      Numbered("AmbulanceConditionCode", 1, 5), Numbered("CMN Q", 1, 5)})},
    {"MWUBF", Join({Split(
      "Chart Number | Case Number | Primary_Bill_Type | Secondary_Bill_Type | Discharge_Hour | "
      "Admission_Date | Admission_Hour | Admission_Type | Admission_Source | Discharge_Status | "
      "Admitting_dx | Patient_Reason_dx70a | Patient_Reason_dx70b | Patient_Reason_dx70c | "
      "ECI_dx72a | ECI_dx72b | ECI_dx72c | PPS_Code | Other_Procedure_Box74A | "
      "Other_Procedure_Box74E | Other_Procedure_Box74a_DATE | Other_Procedure_Box74e_DATE | "
      "Occurrence_Code35a | Occurrence_Code35a_FromDate | Occurrence_Code35a_ToDate | "
      "Occurrence_Code36a | Occurrence_Code36a_FromDate | Occurrence_Code36a_ToDate | "
      "Occurrence_Code31A | Occurrence_Code32a | Occurrence_Code33a | Occurrence_Code34a | "
      "Occurrence_Code31b | Occurrence_Code32b | Occurrence_Code33b | Occurrence_Code34b | "
      "Occurrence_Code31a_Date | Occurrence_Code34b_Date | Value_Code39a | Value_Code39a_Amount | "
      "Value_Code41d | Value_Code41d_Amount"),
      Numbered("Condition_Code", 18, 28)})},
    {"MWCLA", Join({Split(
      "Claim Number | Chart Number | Case Number | Insurance Carrier 1 | Insurance Carrier 2 | "
      "Frequency_Type | Claim Note | Note Reference Code | Contract Type Code | Contract Amount | "
      "Contract Percent | Contract Code | Terms Discount Percent | Contract Version Identifier | "
      "Medicaid Original Ref No 1 | Medicaid Original Ref No 2 | Medicaid Original Ref No 3 | "
      "Claim Status 1 | Claim Status 2 | Claim Status 3 | User Code | Comment | "
      "Primary Billing Date | Secondary Billing Date | Initial Billing Date 1 | "
      "Initial Billing Date 2 | Primary Billing Method | Secondary Billing Method | "
      "Primary Submission Count | Secondary Submission Cnt | EMC Receiver 1 | EMC Receiver 2 | "
      "Batch Number 1 | Batch Number 2 | Provider | Facility | Billing Code | Date Created"),
      Numbered("Diagnosis Code ", 1, 4), Numbered("Diagnosis_Code", 5, 12),
      Numbered("Diagnosis_Code", 1, 12, "_POA")})},
    {"MWTRN", Join({Split(
      "Entry Number | Chart Number | Case Number | Claim Number | Date From | Date To | "
      "Procedure Code | Description | Transaction Type | Attending Provider | Units | Minutes | "
      "Amount | Allowed Amount | Date Created | Date Modified | Attorney Paid | Guarantor Paid | "
      "Guarantor Responsible | Attorney Responsible | Claim Item Rejected | Visit Number | "
      "Visit Total in Series | Documentation Type | Documentation | Deposit ID | "
      "CC Entry Number | Guarantor Amount Paid | Attorney Amount Paid | Adjustment Amount | "
      "Price Indicator | Document Number | Unapplied Amount | Who Paid | Check Number | "
      "Type Of Service | Place of Service | Purchased Service | Purch Svc Amt | NDCCode | "
      "National_Drug_Code | NDCUnitMeasurement | NDCUnitCount | NDCPrescriptionNumber | "
      "Revenue_Code | Revenue Code | Code_ID_Qualifier | Quantity_Qualifier | "
      "Billed To Insured 1 | Billed To Insured 2 | Facility | Procedure Description | "
      "Statement Number | Quantity | User Code | StatementNote"),
      Numbered("Modifier ", 1, 4), Numbered("Diagnosis ", 1, 4), Numbered("Diagnosis_", 5, 12),
      Numbered("Accept Assignment ", 1, 3), Numbered("Billed to Insured ", 1, 3),
      Numbered("Insurance ", 1, 3, " Responsible"), Numbered("Insurance ", 1, 3, " Paid"),
      Numbered("Insurance ", 1, 3, " Amount Paid")})},
    {"MWPAX", Split(
      "Payment Reference | Charge Reference | Payment Amount | Who Paid | Deposit ID | Date Modified")},
    {"MWPAT", Split(
      "Chart Number | Patient Reference Balance | Last Payment Amount | Date of Last Payment | User Code | "
      "Patient_Remainder_Balance")},
    {"MWDEP", Split(
      "Entry Number | Deposit Date | Description | Payor Type | Payment Method | Copay | Deposit Code | "
      "CC Entry Number | Check Number | Payment Amount | Unapplied Amount | Payment Code | "
      "Adjustment Code | Withhold Code | Deductible Code | Take Back Code | Date Created | "
      "Date Modified | Insurance Code | Payor Name | User Code")},
    {"MWERC", Join({Split(
      "Chart Number | Claim Number | Adjudication Date | Reimbursement Rate | HCPCS Payable | "
      "ESRD Paid | Professional Component Billed | Payer Amount Paid | Patient Responsible | "
      "Discount Amount | Per Day Limit | Patient Amount Paid | Tax | Pre-Tax Claim Total | Coverage Amount"),
      Numbered("Remark Code ", 1, 5),
      Split("1 Group Code | 2 Group Code | 3 Group Code | 4 Group Code | 5 Group Code | 6 Group Code"),
      Numbered("1 Reason Code ", 1, 6), Numbered("1 Amount ", 1, 6), Numbered("1 Units ", 1, 6),
      Numbered("6 Reason Code ", 1, 6), Numbered("6 Amount ", 1, 6), Numbered("6 Units ", 1, 6)})},
    {"MWERT", Join({Split(
      "Entry Number | Chart Number | Claim Number | Group Code"),
      Numbered("Reason Code ", 1, 6), Numbered("Amount ", 1, 6), Numbered("Units ", 1, 6)})},
    {"MWTNT", Split(
      "Entry Number | Note Type | Attachment Report Type | Attachment Transmission Code | "
      "Attachment Control Number | Test Results | Measurement Reference ID Code | "
      "Measurement Qualifier | Contract Type Code | Contract Amount | Contract Percent | "
      "Contract Code | Terms Discount Percent | Contract Version Identifier | "
      "Note Reference Code | Text")},
    {"MWTSK", Split(
      "Task_Code | Task_Description | Done | Date_Created | Note | Date_Due | User_Code | "
      "Date_Modified | User | Group | Key_Field_1 | Key_Field_2 | Associated_Area")},
  };
  return used;
}
// clang-format on

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool HasColumn(const std::vector<std::string>& columns, const std::string& name) {
  return std::any_of(columns.begin(), columns.end(),
                     [&](const std::string& c) { return Lower(c) == Lower(name); });
}

class NewPractice : public ::testing::Test {
 protected:
  void SetUp() override {
    path = dir.file("MWDDF.ADD");
    medisoft::CreatePracticeDatabase(path);
    db.SetConnectPath(path);
    db.Connect();
  }
  fixtures::TempDir dir;
  std::string path;
  db::Connection db;
};

TEST_F(NewPractice, hasEveryTableWithTheColumnsTheSystemUses) {
  for (const auto& used : UsedColumns()) {
    ASSERT_TRUE(db.TableExists(used.table)) << used.table;
    auto columns = db.TableColumns(used.table);
    for (const auto& column : used.columns) {
      EXPECT_TRUE(HasColumn(columns, column)) << used.table << "." << column;
    }
  }
}

TEST_F(NewPractice, hasEveryDefinedTableWithAllItsColumns) {
  for (const auto& table : medisoft::PracticeTables()) {
    EXPECT_TRUE(medisoft::MissingColumns(db, table).empty()) << table.name;
    EXPECT_EQ(db.TableColumns(table.name).size(), table.columns.size()) << table.name;
  }
}

TEST_F(NewPractice, holdsOneOptionsRowAndOnePracticeRow) {
  db::Query q(&db);
  q.SQL.Add("Select * From MWOPT");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Data Version Number").AsInteger(), medisoft::kDataVersionNumber);
  EXPECT_FALSE(q.FieldByName("Create Billing Notes").AsBoolean());
  EXPECT_EQ(q.FieldByName("Billing Note Code").AsString(), "");
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("Select * From MWPRA");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
  for (const char* empty : {"MWCLA", "MWTRN", "MWPAT", "MWECR", "MWINS"}) {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(std::string("Select * From ") + empty);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0) << empty;
  }
}

TEST_F(NewPractice, hasTheKeyIndexesOfEveryTable) {
  for (const auto& table : medisoft::PracticeTables()) {
    db::Query q(&db);
    q.SQL.Add("Select name From sqlite_master Where type = 'index' and sql is not null and tbl_name = :t");
    q.ParamByName("t").SetString(table.name);
    q.Open();
    EXPECT_EQ(q.RecordCount(), static_cast<int>(table.indexes.size())) << table.name;
    for (const auto& index : table.indexes) {
      db::Table t(&db, table.name);
      t.IndexName = index.tag;
      EXPECT_NO_THROW(t.Open()) << table.name << " " << index.tag;
    }
  }
}

TEST_F(NewPractice, assignsIncreasingNumbersToClaimsEntriesCasesAndRules) {
  for (const auto& [table, key, other] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"MWCLA", "Claim Number", "Chart Number"},
           {"MWTRN", "Entry Number", "Chart Number"},
           {"MWCAS", "Case Number", "Chart Number"},
           {"MWEDI_ID", "ID", "Code"},
           {"MWERT", "Unique ID", "Chart Number"},
           {"MWDEP", "Entry Number", "Description"}}) {
    db::Table t(&db, table);
    t.Open();
    int64_t previous = 0;
    for (int i = 0; i < 3; ++i) {
      t.Append();
      t.FieldByName(other).SetString("A");
      t.Post();
      int64_t assigned = t.FieldByName(key).AsInteger();
      EXPECT_GT(assigned, previous) << table;
      previous = assigned;
    }
  }
}

TEST_F(NewPractice, cutsTextToTheWidthsMedisoftKeeps) {
  struct Case {
    const char *table, *column, *written, *kept;
  };
  for (const Case& c :
       {Case{"MWPAT", "Chart Number", "ABCDEFGHIJ", "ABCDEFGH"}, Case{"MWPHY", "Code", "DRLONGCODE", "DRLON"},
        Case{"MWPAT", "State", "Texas", "Te"}, Case{"MWCLA", "Claim Status 1", "12", "1"}}) {
    db::Table t(&db, c.table);
    t.Open();
    t.Append();
    t.FieldByName(c.column).SetString(c.written);
    t.Post();
    EXPECT_EQ(t.FieldByName(c.column).AsString(), c.kept) << c.table << "." << c.column;
  }
}

TEST_F(NewPractice, keepsMoneyDatesAndFlagsAsTheirKinds) {
  db.Execute(
      "INSERT INTO MWTRN (\"Chart Number\", \"Amount\", \"Date From\", \"Insurance 1 Responsible\") "
      "VALUES ('A', 12.34, '3/4/2024', True)");
  db::Query q(&db);
  q.SQL.Add("Select * From MWTRN");
  q.Open();
  EXPECT_EQ(q.FieldByName("Amount").AsCurrency(), db::Currency::FromCents(1234));
  EXPECT_EQ(q.FieldByName("Date From").AsDate(), db::Date(2024, 3, 4));
  EXPECT_TRUE(q.FieldByName("Insurance 1 Responsible").AsBoolean());
  EXPECT_EQ(q.FieldByName("Amount").Kind(), db::ColumnKind::Money);
  EXPECT_EQ(q.FieldByName("Date From").Kind(), db::ColumnKind::Date);
  EXPECT_EQ(q.FieldByName("Insurance 1 Responsible").Kind(), db::ColumnKind::Logical);
}

TEST(CreatePracticeDatabase, neverOverwritesAnExistingPractice) {
  fixtures::TempDir dir;
  const std::string path = dir.file("MWDDF.ADD");
  medisoft::CreatePracticeDatabase(path);
  {
    db::Connection db(path);
    db.Connect();
    db.Execute("INSERT INTO MWPAT (\"Chart Number\") VALUES ('KEEPME01')");
  }
  EXPECT_THROW(medisoft::CreatePracticeDatabase(path), db::DbError);
  db::Connection db(path);
  db.Connect();
  db::Query q(&db);
  q.SQL.Add("Select \"Chart Number\" From MWPAT");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Chart Number").AsString(), "KEEPME01");
}

TEST(CreatePracticeDatabase, failsInAMissingFolderAndLeavesNothingBehind) {
  fixtures::TempDir dir;
  const std::string path = dir.file("NOSUCHFOLDER/MWDDF.ADD");
  EXPECT_THROW(medisoft::CreatePracticeDatabase(path), db::DbError);
  EXPECT_FALSE(std::filesystem::exists(dir.file("NOSUCHFOLDER")));
}

TEST(CreatePracticeDatabase, leavesOutTheCustomCaseFieldsWhenAsked) {
  fixtures::TempDir dir;
  const std::string path = dir.file("MWDDF.ADD");
  medisoft::CreatePracticeDatabase(path, {.customColumns = false});
  db::Connection db(path);
  db.Connect();
  auto columns = db.TableColumns("MWCCD");
  EXPECT_TRUE(HasColumn(columns, "Case Number"));
  for (const char* custom :
       {"AnesthesiaRelatedProcedure_A", "DRGCode", "UBPrincipalProcedure", "0603B DME Cert"}) {
    EXPECT_FALSE(HasColumn(columns, custom)) << custom;
  }
  // Medisoft's own columns are all there.
  EXPECT_TRUE(medisoft::MissingColumns(db, *medisoft::FindPracticeTable("MWCLA")).empty());
}

TEST(AddMissingColumns, bringsAnOlderTableUpToDateAndKeepsItsRows) {
  fixtures::TempDir dir;
  db::Connection db(dir.file("MWDDF.ADD"));
  db.AllowCreate = true;
  db.Connect();
  db.Execute("CREATE TABLE MWERC (\"Chart Number\" Char(8), \"Claim Number\" Integer)");
  db.Execute("INSERT INTO MWERC (\"Chart Number\", \"Claim Number\") VALUES ('OLD00001', 7)");
  const auto& table = *medisoft::FindPracticeTable("mwerc");

  EXPECT_EQ(medisoft::MissingColumns(db, table).size(), table.columns.size() - 2);
  EXPECT_EQ(medisoft::AddMissingColumns(db, table), static_cast<int>(table.columns.size()) - 2);
  EXPECT_TRUE(medisoft::MissingColumns(db, table).empty());
  EXPECT_EQ(medisoft::AddMissingColumns(db, table), 0);

  db::Query q(&db);
  q.SQL.Add("Select * From MWERC");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Claim Number").AsInteger(), 7);
  EXPECT_TRUE(q.FieldByName("Payer Amount Paid").IsNull());
}

}  // namespace

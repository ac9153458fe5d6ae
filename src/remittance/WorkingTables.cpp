/*
 * Keeps the layout of the working tables as data and turns it into SQL text. The creation script
 * and the list of table names are both derived from the same definitions, so a table added there
 * reaches both. Tables created earlier with fewer columns are brought up to that layout by
 * Upgrade, which pairs a column to look for with the script that adds it. The remaining statement
 * functions only return text, some with parameters for the caller to fill in; nothing but Upgrade
 * and HoldsReading uses a connection.
 */
#include "remittance/WorkingTables.h"

#include "platform/db/SharedWrites.h"
#include "shell/PathHelpers.h"

namespace working {

namespace {

// One table: its name, its columns ("Name Type") in order and its indexes (tag, expression).
struct TableDef {
  // Goes into the SQL unquoted, as do the columns below, so it must be a valid identifier. The
  // pointers refer to string literals and own nothing.
  const char* name;
  // Must hold at least one entry, because CreateScript closes the statement behind the last
  // column.
  std::vector<const char*> columns;
  // Several fields in one expression are separated by semicolons, as in "ID2100;ID2110". The list
  // may be empty, as for ERA1000 and PLB.
  std::vector<std::pair<const char*, const char*>> indexes;
};

// Built once, at the first call, and shared by reference from then on. A column added here reaches
// only tables created afterwards; tables that exist already need a matching step in Upgrade. Every
// table that carries ID2100 has an index beginning with it, and where ID2110 is present too it
// comes second.
const std::vector<TableDef>& Tables() {
  static const std::vector<TableDef> tables = {
      {"ERA1000",
       {"PaymentDate Date",         "PayerName Char( 60 )",      "PaymentAmount CurDouble",
        "InsuranceCode Char( 20 )", "PayerID Char( 80 )",        "CreditDebit Char( 1 )",
        "PaymentMethod Char( 3 )",  "CheckEFTNumber Char( 50 )", "ProductionDate Date",
        "PayerAddress1 Char( 55 )", "PayerAddress2 Char( 55 )",  "PayerCity Char( 30 )",
        "PayerState Char( 2 )",     "PayerZip Char( 15 )",       "PayeeName Char( 60 )",
        "PayeeID Char( 80 )",       "PayeeIDQual Char( 2 )",     "PayeeAddress1 Char( 55 )",
        "PayeeAddress2 Char( 55 )", "PayeeCity Char( 30 )",      "PayeeState Char( 2 )",
        "PayeeZip Char( 15 )",      "PayerSecondID Char( 80 )",  "DepositID Integer",
        "BPR10 Char( 10 )",         "BPR11 Char( 10 )",          "TRN03 Char( 10 )",
        "TRN04 Char( 100 )",        "RDM_Code Char( 2 )",        "RDM_Name Char( 60 )",
        "RDM_Number Char( 256 )"},
       {}},
      {"ERA2100",
       {"ID2100 Integer",
        "PatientControl Char( 38 )",
        "Status Char( 30 )",
        "PostingReason Char( 30 )",
        "ClaimStatusDescription Char( 50 )",
        "TotalChargeAmount CurDouble",
        "TotalPaymentAmount CurDouble",
        "PatientResponsibility CurDouble",
        "PatientLastName Char( 60 )",
        "PatientFirstName Char( 25 )",
        "PatientMiddleName Char( 25 )",
        "PatientIDQual Char( 2 )",
        "PatientID Char( 80 )",
        "PayerClaimControl Char( 50 )",
        "PayerOriginalReferenceNumber Char( 50 )",
        "ClaimStatus Char( 2 )",
        "ClaimIndicatorCode Char( 2 )",
        "InsuredLastName Char( 60 )",
        "InsuredFirstName Char( 25 )",
        "InsuredMiddleName Char( 25 )",
        "InsuredIDQual Char( 2 )",
        "InsuredID Char( 80 )",
        "InsuredLastNameC Char( 60 )",
        "InsuredFirstNameC Char( 25 )",
        "InsuredMiddleNameC Char( 25 )",
        "InsuredIDC Char( 80 )",
        "ProviderLastName Char( 60 )",
        "ProviderFirstName Char( 25 )",
        "ProviderIDQual Char( 2 )",
        "ProviderID Char( 80 )",
        "CasePrintStatement Logical",
        "CaseSecondaryInsurance Char( 5 )",
        "CrossOverCarrierName Char( 60 )",
        "CrossOverCarrierIDQual Char( 2 )",
        "CrossOverCarrierID Char( 80 )",
        "PriorityPayerName Char( 60 )",
        "PriorityPayerIDQual Char( 2 )",
        "PriorityPayerID Char( 80 )",
        "ClmSeq Integer",
        "Medisoft_ClaimNumber Integer",
        "Medisoft_ChartNumber Char( 8 )",
        "Medisoft_CaseNumber Integer",
        "Other_Subscriber_Name Char( 95 )",
        "Other_Subscriber_IDQ Char( 2 )",
        "Other_Subscriber_ID Char( 80 )",
        "StatementPeriodStart Date",
        "StatementPeriodEnd Date",
        "StatusChangedByUser Logical",
        "ChallengeClaim Logical",
        "Notes Memo"},
       {{"PRIMARY", "ID2100"}}},
      {"CAS2100",
       {"ID2100 Integer", "GroupCode Char( 2 )", "InsuranceCode Char( 10 )", "ReasonCode Char( 5 )",
        "AdjustmentAmount CurDouble", "Quantity Double", "AdjustmentType Char( 1 )"},
       {{"PRIMARY", "ID2100"}}},
      {"ERA2110",
       {"ID2100 Integer",
        "ID2110 Integer",
        "Status Char( 30 )",
        "PostingReason Char( 30 )",
        "DateFrom Date",
        "DateTo Date",
        "ProcedureCode Char( 48 )",
        "Mod1 Char( 2 )",
        "Mod2 Char( 2 )",
        "ChargeAmount CurDouble",
        "AllowedAmount CurDouble",
        "PaymentAmount CurDouble",
        "AmountToApply CurDouble",
        "Apply Logical",
        "Mod3 Char( 2 )",
        "Mod4 Char( 2 )",
        "Description Char( 80 )",
        "ProcedureQual Char( 2 )",
        "Quantity Integer",
        "ProcedureCode1 Char( 48 )",
        "ProcedureQual1 Char( 2 )",
        "RevenueCode Char( 48 )",
        "Mod11 Char( 2 )",
        "Mod21 Char( 2 )",
        "Mod31 Char( 2 )",
        "Mod41 Char( 2 )",
        "Description1 Char( 80 )",
        "Quantity1 Integer",
        "Charge_EntryNumber Integer",
        "Payment_EntryNumber Integer"},
       {{"PRIMARY", "ID2100;ID2110"}}},
      {"CAS2110",
       {"ID2100 Integer", "ID2110 Integer", "InsuranceCode Char( 10 )", "Status Char( 30 )",
        "PostingReason Char( 30 )", "GroupCode Char( 2 )", "ReasonCode Char( 5 )",
        "AdjustmentAmount CurDouble", "Apply Logical", "ApplySecondary Logical", "ApplyTertiary Logical",
        "AmountToApply CurDouble", "Description Memo", "Quantity Double", "Adjustment_EntryNumber Integer"},
       {{"PRIMARY", "ID2100;ID2110"}}},
      {"ADJCODES",
       {"InsuranceCode Char( 10 )", "GroupCode Char( 2 )", "ReasonCode Char( 30 )", "Apply Logical",
        "ApplySecondary Logical", "ApplyTertiary Logical", "ApplyReversal Logical", "ChallengeClaim Logical",
        "ForceApply Logical", "AdjustmentCode Char( 10 )", "Description Memo", "ApplyZeroPayment Logical",
        "StatementNote Char( 128 )"},
       {{"PRIMARY", "INSURANCECODE;GROUPCODE;REASONCODE"}}},
      {"REMCODES",
       {"InsuranceCode Char( 10 )", "Qualifier Char( 2 )", "RemarkCode Char( 30 )", "Description Memo",
        "ApplyZeroPayment Logical", "StatementNote Char( 128 )", "WriteOff Logical"},
       {{"PRIMARY", "INSURANCECODE;QUALIFIER;REMARKCODE"}}},
      {"AMT",
       {"ID2100 Integer", "ID2110 Integer", "Qualifier Char( 3 )", "IT CurDouble"},
       {{"PRIMARY", "ID2100;ID2110"}}},
      {"DTM",
       {"ID2100 Integer", "ID2110 Integer", "Qualifier Char( 3 )", "IT Date"},
       {{"PRIMARY", "ID2100;ID2110"}}},
      {"LQ",
       {"InsuranceCode Char( 10 )", "ID2100 Integer", "ID2110 Integer", "Qualifier Char( 3 )",
        "RemarkCode Char( 30 )", "Description Memo"},
       {{"PRIMARY", "ID2100;ID2110"}}},
      {"MIA",
       {"ID2100 Integer",
        "CoveredDaysVisitCount Double",
        "PPSOperatingOutlier CurDouble",
        "LifetimePsychiatricDays Double",
        "ClaimDRG CurDouble",
        "RemarkCode1 Char( 30 )",
        "DisproportionateShare CurDouble",
        "MSPPassThrough CurDouble",
        "PPSCapital CurDouble",
        "PPSCapitalFSPDRG CurDouble",
        "PPSCapitalHSPDRG CurDouble",
        "PPSCapitalDSHDRG CurDouble",
        "OldCapital CurDouble",
        "PPSCapitalIME CurDouble",
        "PPSOperatingHospitalSpecificDRG CurDouble",
        "CostReportDay Double",
        "PPSOperatingFederalSpecificDRG CurDouble",
        "PPSCapitalOutlier CurDouble",
        "IndirectTeachingAmount CurDouble",
        "NonPayableProfessionalComponent CurDouble",
        "RemarkCode2 Char( 30 )",
        "RemarkCode3 Char( 30 )",
        "RemarkCode4 Char( 30 )",
        "RemarkCode5 Char( 30 )",
        "PPSCapitalException CurDouble"},
       {{"PRIMARY", "ID2100"}}},
      {"MOA",
       {"ID2100 Integer", "ReimbursementRate Double", "HCPCSPayableAmount CurDouble",
        "RemarkCode1 Char( 30 )", "RemarkCode2 Char( 30 )", "RemarkCode3 Char( 30 )",
        "RemarkCode4 Char( 30 )", "RemarkCode5 Char( 30 )", "ESRDPaymentAmount CurDouble",
        "NonpayableProfessionalComponent CurDouble"},
       {{"PRIMARY", "ID2100"}}},
      {"PER",
       {"Loop Char( 10 )", "ID2100 Integer", "FunctionCode Char( 2 )", "Name Char( 60 )",
        "Qualifier1 Char( 2 )", "Number1 Char( 256 )", "Qualifier2 Char( 2 )", "Number2 Char( 256 )",
        "Qualifier3 Char( 2 )", "Number3 Char( 256 )"},
       {{"PRIMARY", "ID2100;LOOP"}}},
      {"PLB",
       {"ReferenceID Char( 50 )", "FiscalPeriod Date", "AdjustmentReasonCode Char( 2 )",
        "ProviderAdjustmentID Char( 50 )", "AdjustmentAmount CurDouble"},
       {}},
      {"QTY",
       {"ID2100 Integer", "ID2110 Integer", "Qualifier Char( 3 )", "IT Double"},
       {{"PRIMARY", "ID2100;ID2110"}}},
      {"REF",
       {"Loop Char( 10 )", "ID2100 Integer", "ID2110 Integer", "Qualifier Char( 3 )", "IT Char( 80 )"},
       {{"PRIMARY", "ID2100;ID2110;LOOP;QUALIFIER"}}},
  };
  return tables;
}

}  // namespace

// The entries are lines, not whole statements, and make sense only in this order. AMT, with four
// columns and one index, gives six: "Create Table AMT(", "ID2100 Integer,", "ID2110 Integer,",
// "Qualifier Char( 3 ),", "IT CurDouble );" and the index statement. The tables are created
// without a test for existing ones, so the script is meant for a database that does not hold them
// yet.
std::vector<std::string> CreateScript() {
  std::vector<std::string> script;
  for (const TableDef& t : Tables()) {
    script.push_back(std::string("Create Table ") + t.name + "(");
    for (size_t i = 0; i < t.columns.size(); ++i) {
      // Compares i + 1 with the size so that only the last column gets the closing bracket and
      // semicolon; a comma there would break the statement.
      script.push_back(std::string(t.columns[i]) + (i + 1 < t.columns.size() ? "," : " );"));
    }
    // The indexes follow their table's closing line, since an index can only be made on a table
    // that exists.
    for (const auto& [tag, expression] : t.indexes)
      script.push_back(db::IndexStatement(t.name, tag, expression));
  }
  return script;
}

// In the order of Tables(), which is also the order of creation. The list is built once and the
// reference stays valid until the program ends.
const std::vector<std::string>& TableNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const TableDef& t : Tables()) out.emplace_back(t.name);
    return out;
  }();
  return names;
}

// Rows already present get null in a new column, and null is neither True nor False in a
// condition; the update gives them a definite False. It has to run second, when the column exists.
// An added column also lands at the end of the table, whereas CreateScript puts it in the middle,
// so statements on ADJCODES should name their columns rather than count on positions.
std::vector<std::string> AdjCodesReversalScript() {
  return {"Alter Table ADJCODES Add Column ApplyReversal Logical;",
          "Update ADJCODES Set ApplyReversal = False;"};
}

// Same pattern as AdjCodesReversalScript: add the column first, then replace the nulls of the
// existing rows with False.
std::vector<std::string> AdjCodesChallengeScript() {
  return {"Alter Table ADJCODES Add Column ChallengeClaim Logical;",
          "Update ADJCODES Set ChallengeClaim = False;"};
}

// Adds three columns in one go, but only the logical one is given a value; the secondary insurance
// and the case number stay null in existing rows. MEDISOFT_CASENUMBER is the column Tables()
// spells Medisoft_CaseNumber, as unquoted SQL names do not depend on case.
std::vector<std::string> Era2100CaseScript() {
  return {"Alter Table ERA2100 Add Column CasePrintStatement Logical;",
          "Alter Table ERA2100 Add Column CaseSecondaryInsurance Char( 5 );",
          "Alter Table ERA2100 Add Column MEDISOFT_CASENUMBER Integer;",
          "Update ERA2100 Set CasePrintStatement = False;"};
}

// Each call names the column whose absence calls for the script. For ERA2100, CasePrintStatement
// stands for all three columns of its script, so a further column needs a call of its own: tables
// that already have CasePrintStatement would not get it otherwise.
void Upgrade(db::Connection& conn) {
  db::AddColumnWhenMissing(conn, "ADJCODES", "ApplyReversal", AdjCodesReversalScript());
  db::AddColumnWhenMissing(conn, "ADJCODES", "ChallengeClaim", AdjCodesChallengeScript());
  db::AddColumnWhenMissing(conn, "ERA2100", "CasePrintStatement", Era2100CaseScript());
}

// This table is not part of Tables(), so neither CreateScript nor TableNames knows it. Both
// statements carry "If Not Exists" and can be run again without harm to existing rows. The unique
// index allows one row for each combination of ID2100, ID2110 and CasRow. The schema is written in
// front of the table and the index name, while the table after "On" stands bare because an index
// belongs to the schema of its table.
std::vector<std::string> ClaimAdjustmentPartsScript(const std::string& schema) {
  return {"Create Table If Not Exists " + schema +
              ".CAS2100Part (ID2100 Integer, ID2110 Integer, CasRow Integer, GroupCode Char( 2 ), "
              "ReasonCode Char( 5 ), AdjustmentAmount CurDouble, Reduction_EntryNumber Integer, "
              "Adjustment_EntryNumber Integer);",
          "Create Unique Index If Not Exists " + schema +
              ".CAS2100Part_Key On CAS2100Part (ID2100, ID2110, CasRow);"};
}

// One statement per table, without a condition, so every row of the five tables takes the same
// code. All use the parameter name :cod. The column holds 20 characters in ERA1000 but 10 in the
// other four, so 10 is the longest code that fits everywhere.
std::vector<std::string> WorkingInsCodeStatement() {
  std::vector<std::string> lines;
  for (const char* table : {"ERA1000", "ADJCODES", "CAS2100", "CAS2110", "REMCODES"}) {
    lines.push_back(std::string("Update ") + table + " Set InsuranceCode = :cod;");
  }
  return lines;
}

// Has no condition either: the whole table is set to :ins, whatever code its rows held before.
std::vector<std::string> AdjCodesInsStatement() { return {"Update ADJCODES Set InsuranceCode = :ins"}; }

std::vector<std::string> RemCodesInsStatement() { return {"Update REMCODES Set InsuranceCode = :ins"}; }

// The two updates differ in reach: the first touches only service lines whose payment is 0, the
// second every adjustment. With one line paid 0.00 and another paid 50.00, the second line keeps
// its Apply mark, but the adjustments of both lose theirs. A null payment does not equal 0, so
// such a line is left as it is.
std::vector<std::string> ApplySpecialStatement() {
  return {"Update ERA2110 Set Apply = False, PostingReason = '' Where PaymentAmount = 0;",
          "Update CAS2110 Set Apply = False, PostingReason = '';"};
}

// The limit itself is kept: with :ent at 500, entry 500 stays and 501 becomes 0. Null entries do
// not match and stay null.
std::vector<std::string> ResetChargeEntryStatement() {
  return {"Update ERA2110 Set Charge_EntryNumber = 0 Where Charge_EntryNumber > :ent"};
}

// The number is appended directly, so eraFolder must already end with a separator. For id 12 and
// prefix AB the last folder is "12-AB", without the prefix just "12"; an empty prefix with
// usePrefix set still leaves the hyphen. The result ends with PathDelim, so a file name can be
// appended as it is.
std::string WorkingFolder(const std::string& eraFolder, int64_t id, bool usePrefix,
                          const std::string& prefix) {
  std::string folder = eraFolder + std::to_string(id);
  if (usePrefix) folder += "-" + prefix;
  return folder + PathDelim;
}

// Tests only that ERA1000 exists, the first table CreateScript makes; a table without rows counts
// as well.
bool HoldsReading(db::Connection& conn) { return conn.TableExists("ERA1000"); }

}  // namespace working

// The practice itself: options, practice information, users, EDI receivers, field defaults, and the
// procedure and diagnosis code lists.
#include "platform/medisoft/TableGroups.h"

namespace medisoft::detail {

namespace {

// Practice-wide options (one row).
TableDef Options() {
  return {"MWOPT",
          {
              {"Data Version Number", "Integer"},
              {"Create Billing Notes", "Logical"},
              {"Billing Note Code", "Char(10)"},
          },
          {}};
}

// Practice information (one row).
TableDef Practice() {
  TableDef t{"MWPRA", {{"Practice Name", "Char(50)"}}, {}};
  AddAddress(t.columns);
  t.columns.insert(t.columns.end(), {{"Phone", "Char(20)"}, {"Federal Tax ID", "Char(15)"}});
  return t;
}

TableDef Users() { return {"MWSEC", {{"Code", "Char(10)"}, {"Password", "Char(20)"}}, {{"CODE", "Code"}}}; }

// EDI receivers. "Program File" names the program that serves the receiver; "Extra 1" is the
// clearinghouse partner code.
TableDef EdiReceivers() {
  TableDef t{"MWECR",
             {
                 {"Code", "Char(10)"},
                 {"Name", "Char(40)"},
                 {"Comment", "Char(60)"},
                 {"Contact", "Char(30)"},
                 {"Program File", "Char(30)"},
                 {"Submitter ID 1", "Char(30)"},
                 {"Submitter ID 2", "Char(30)"},
                 {"Submitter Password 1", "Char(30)"},
                 {"FTPAddress", "Char(80)"},
                 {"FTPPort", "Char(10)"},
                 {"Transmission Mode", "Char(15)"},
                 {"FilePath", "Char(255)"},
                 {"FileName", "Char(50)"},
                 {"Interchange_SenderID", "Char(15)"},
                 {"Interchange_ReceiverID", "Char(15)"},
                 {"Application_Sender_Code", "Char(15)"},
                 {"Application_Receiver_Code", "Char(15)"},
             },
             {{"CODE", "Code"}}};
  AddNumbered(t.columns, "Extra ", 1, 5, "Char(30)");
  return t;
}

// Field defaults: "Table" and "Field" name a column, "Default" its default value.
TableDef FieldDefaults() {
  return {"MWDEF",
          {{"Table", "Char(10)"}, {"Field", "Char(40)"}, {"Default", "Char(40)"}},
          {{"FIELD", "Table;Field"}}};
}

// Procedure, payment and adjustment codes; "Type" is the transaction type a code makes.
TableDef ProcedureCodes() {
  return {"MWPRO",
          {
              {"Code 1", "Char(10)"},
              {"Code 2", "Char(10)"},
              {"Code 3", "Char(10)"},
              {"Description", "Char(40)"},
              {"Type", "Char(1)"},
              {"Purch Svc Amt", "Money"},
              // A code no longer offered for new entries.
              {"Inactive", "Logical"},
          },
          {{"CODE", "Code 1"}}};
}

// The practice's diagnosis keys with their ICD-9-CM ("Code 2") and ICD-10-CM ("Code 3") codes.
TableDef DiagnosisCodes() {
  return {"MWDIA",
          {
              {"Code 1", "Char(10)"},
              {"Description", "Char(40)"},
              {"Code 2", "Char(10)"},
              {"Code 2 Description", "Char(60)"},
              {"Code 3", "Char(10)"},
              {"Code 3 Description", "Char(60)"},
          },
          {{"CODE", "Code 1"}}};
}

}  // namespace

std::vector<TableDef> PracticeSetupTables() {
  return {Options(),       Practice(),       Users(),         EdiReceivers(),
          FieldDefaults(), ProcedureCodes(), DiagnosisCodes()};
}

}  // namespace medisoft::detail

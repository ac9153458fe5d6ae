// Billing notes: the MWTRN note row written for a sent or a denied claim when the practice
// keeps billing notes.
#include <string>
#include <vector>

#include "platform/db/Date.h"
#include "shell/PracticeManagement.h"

namespace {

// The note's columns and values, in the statement's order.
struct NoteColumn {
  const char* column;
  const char* value;
};
const std::vector<NoteColumn>& NoteColumns() {
  static const std::vector<NoteColumn> columns = {
      {"Chart Number", ":Chart"},
      {"Case Number", ":Cas"},
      {"Date From", ":fromdat"},
      {"Date To", ":todat"},
      {"Procedure Code", ":code"},
      {"Description", ":dsc"},
      {"Transaction Type", ":typ"},
      {"Attending Provider", ":prv"},
      {"Units", "1"},
      {"Date Created", ":createdat"},
      {"Date Modified", ":nowtime"},
      {"Claim Number", ":clm"},
      {"Accept Assignment 1", "False"},
      {"Accept Assignment 2", "False"},
      {"Accept Assignment 3", "False"},
      {"Billed to Insured 1", "True"},
      {"Billed to Insured 2", "True"},
      {"Billed to Insured 3", "True"},
      {"Attorney Paid", "True"},
      {"Guarantor Paid", "True"},
      {"Insurance 1 Paid", "True"},
      {"Insurance 2 Paid", "True"},
      {"Insurance 3 Paid", "True"},
      {"Insurance 1 Responsible", "False"},
      {"Insurance 2 Responsible", "False"},
      {"Insurance 3 Responsible", "False"},
      {"Guarantor Responsible", "False"},
      {"Attorney Responsible", "False"},
      {"Claim Item Rejected", "False"},
      {"Visit Number", "0"},
      {"Visit Total in Series", "0"},
      {"Diagnosis 1", "False"},
      {"Diagnosis 2", "False"},
      {"Diagnosis 3", "False"},
      {"Diagnosis 4", "False"},
      {"Documentation Type", "'T'"},
      {"Deposit ID", "0"},
      {"CC Entry Number", "0"},
      {"Guarantor Amount Paid", "0"},
      {"Insurance 1 Amount Paid", "0"},
      {"Insurance 2 Amount Paid", "0"},
      {"Insurance 3 Amount Paid", "0"},
      {"Attorney Amount Paid", "0"},
      {"Adjustment Amount", "0"},
      {"Minutes", "0"},
      {"Amount", "0"},
      {"Allowed Amount", "0"},
      {"Price Indicator", "'A'"},
      {"Document Number", ":docnum"},
      {"Unapplied Amount", "0"},
  };
  return columns;
}

// "Insert Into MWTRN", the column list, "Values", the value list; one column or value a line.
void SetInsertLines(db::SqlLines& sql, std::vector<NoteColumn> columns) {
  sql.Clear();
  sql.Add("Insert Into MWTRN (");
  for (size_t i = 0; i < columns.size(); ++i) {
    sql.Add(std::string("\"") + columns[i].column + "\"" + (i + 1 < columns.size() ? "," : ")"));
  }
  sql.Add("Values (");
  for (size_t i = 0; i < columns.size(); ++i) {
    sql.Add(std::string(columns[i].value) + (i + 1 < columns.size() ? "," : ")"));
  }
}

}  // namespace

void TfrmPracticeManagement::SetBillingNoteStatements() {
  SetInsertLines(updtBillNotes.SQL, NoteColumns());
  std::vector<NoteColumn> remittance = NoteColumns();
  remittance.push_back({"Who Paid", ":wpd"});
  remittance.push_back({"Check Number", ":chk"});
  SetInsertLines(updtBillNotes835.SQL, remittance);

  qryOptionsBillCode.SQL.Assign({"Select", "MWOPT.\"Create Billing Notes\",", "MWOPT.\"Billing Note Code\",",
                                 "MWPRO.\"Code 1\",", "MWPRO.\"Type\"", "From MWOPT",
                                 "Left Outer Join MWPRO on MWPRO.\"Code 1\" = MWOPT.\"Billing Note Code\""});

  // Each document number of the claim's charges once, the one of the earliest charge first.
  qryFirstDocument.SQL.Assign(
      {"Select", "MWTRN.\"Document Number\"", "From MWTRN, MWCLA", "Where",
       "MWCLA.\"Claim Number\" = :cla", "and", "MWCLA.\"Claim Number\" = MWTRN.\"Claim Number\"", "and",
       "MWCLA.\"Chart Number\" = MWTRN.\"Chart Number\"", "and",
       "MWCLA.\"Case Number\" = MWTRN.\"Case Number\"", "and", "MWTRN.\"Document Number\" <> ''", "and",
       "MWTRN.\"Document Number\" is not null", "Group By", "MWTRN.\"Document Number\"", "Order By",
       "Min(MWTRN.\"Date From\"), MWTRN.\"Document Number\""});
}

BillingNoteOptions TfrmPracticeManagement::ReadBillingNoteOptions() {
  qryOptionsBillCode.Close();
  qryOptionsBillCode.Open();
  BillingNoteOptions options;
  const bool createNotes = qryOptionsBillCode.FieldByName("Create Billing Notes").AsBoolean();
  options.code = qryOptionsBillCode.FieldByName("Billing Note Code").AsString();
  const std::string knownCode = qryOptionsBillCode.FieldByName("Code 1").AsString();
  options.type = qryOptionsBillCode.FieldByName("Type").AsString();
  qryOptionsBillCode.Close();
  options.enabled = createNotes && !options.code.empty() && !knownCode.empty();
  return options;
}

std::string TfrmPracticeManagement::ClaimDocumentNumber(int64_t claimNumber) {
  // The document number of the claim's line with the latest "Date From"; a claim without one
  // gets today's date.
  qryFirstDocument.Close();
  qryFirstDocument.ClearParams();
  qryFirstDocument.ParamByName("cla").SetInteger(claimNumber);
  qryFirstDocument.Open();
  std::string document;
  if (!qryFirstDocument.IsEmpty()) {
    qryFirstDocument.Last();
    document = qryFirstDocument.FieldByName("Document Number").AsString();
  }
  qryFirstDocument.Close();
  if (document.empty()) document = db::Date::Today().Format("yymmdd") + "0000";
  return document;
}

void TfrmPracticeManagement::InsertBillingNote(const BillingNote& note, const BillingNoteOptions& options,
                                               const std::string& documentNumber, db::Connection* through) {
  db::Query& insert = note.remittance ? updtBillNotes835 : updtBillNotes;
  // The statement goes back to the module's connection however the insert ends.
  struct Home {
    db::Query& q;
    db::Connection* home;
    ~Home() { q.SetConnection(home); }
  } home{insert, insert.GetConnection()};
  if (through) insert.SetConnection(through);
  insert.ClearParams();
  insert.ParamByName("Chart").SetString(note.chartNumber);
  insert.ParamByName("Cas").SetInteger(note.caseNumber);
  insert.ParamByName("fromdat").SetDate(note.dateFrom);
  insert.ParamByName("todat").SetDate(note.dateTo);
  insert.ParamByName("code").SetString(options.code);
  insert.ParamByName("dsc").SetString(note.description);
  insert.ParamByName("typ").SetString(options.type);
  insert.ParamByName("prv").SetString(note.provider);
  insert.ParamByName("createdat").SetDate(note.dateCreated);
  insert.ParamByName("nowtime").SetDateTime(db::DateTime::Now());
  insert.ParamByName("clm").SetInteger(note.claimNumber);
  insert.ParamByName("docnum").SetString(documentNumber);
  if (note.remittance) {
    insert.ParamByName("wpd").SetString(note.whoPaid);
    insert.ParamByName("chk").SetString(note.checkNumber);
  }
  insert.ExecSQL();
}

bool TfrmPracticeManagement::WriteBillingNote(const BillingNote& note) {
  const BillingNoteOptions options = ReadBillingNoteOptions();
  if (!options.enabled) return false;
  InsertBillingNote(note, options, ClaimDocumentNumber(note.claimNumber));
  return true;
}

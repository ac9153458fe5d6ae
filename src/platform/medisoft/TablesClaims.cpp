// Claims, transactions and the remittance records of the primary payer.
#include "platform/medisoft/TableGroups.h"

namespace medisoft::detail {

namespace {

TableDef Claims() {
  TableDef t{"MWCLA",
             {
                 {"Claim Number", "AutoInc"},
                 {"Chart Number", "Char(8)"},
                 {"Case Number", "Integer"},
                 {"Provider", "Char(5)"},
                 {"Facility", "Char(5)"},
                 {"Billing Code", "Char(5)"},
                 {"Date Created", "Date"},
                 {"Insurance Carrier 1", "Char(5)"},
                 {"Insurance Carrier 2", "Char(5)"},
                 {"Insurance Carrier 3", "Char(5)"},
                 {"Claim Status 1", "Char(1)"},
                 {"Claim Status 2", "Char(1)"},
                 {"Claim Status 3", "Char(1)"},
                 {"Primary Billing Method", "Char(1)"},
                 {"Secondary Billing Method", "Char(1)"},
                 {"EMC Receiver 1", "Char(10)"},
                 {"EMC Receiver 2", "Char(10)"},
                 {"Batch Number 1", "Integer"},
                 {"Batch Number 2", "Integer"},
                 {"Primary Billing Date", "Date"},
                 {"Secondary Billing Date", "Date"},
                 {"Initial Billing Date 1", "Date"},
                 {"Initial Billing Date 2", "Date"},
                 {"Primary Submission Count", "Integer"},
                 {"Secondary Submission Cnt", "Integer"},
                 {"Frequency_Type", "Char(1)"},
                 {"Claim Note", "Char(80)"},
                 {"Note Reference Code", "Char(3)"},
                 {"Contract Type Code", "Char(2)"},
                 {"Contract Amount", "Money"},
                 {"Contract Percent", "Double"},
                 {"Contract Code", "Char(30)"},
                 {"Terms Discount Percent", "Double"},
                 {"Contract Version Identifier", "Char(30)"},
                 {"Medicaid Original Ref No 1", "Char(30)"},
                 {"Medicaid Original Ref No 2", "Char(30)"},
                 {"Medicaid Original Ref No 3", "Char(30)"},
                 {"Comment", "Memo"},
                 {"User Code", "Char(10)"},
             },
             // A claim build selects the claims waiting for a receiver and gives the claims
             // without a facility an empty one, and the marking of sent claims looks for the last
             // batch number: all by index, whatever the claims of years past. The facility's tag
             // holds only the claims without one: a tag of every claim's facility would be taken
             // for the build's selection of a facility's claims, which are nearly all of them.
             {{"CLAIM", "Claim Number"},
              {"CHART", "Chart Number;Claim Number"},
              {"WAITING1", "Claim Status 1;EMC Receiver 1"},
              {"WAITING2", "Claim Status 2;EMC Receiver 2"},
              {"BATCH1", "Batch Number 1"},
              {"BATCH2", "Batch Number 2"},
              {"FACILITY", "Facility", "\"Facility\" Is Null"}}};
  AddNumbered(t.columns, "Diagnosis Code ", 1, 4, "Char(10)");
  AddNumbered(t.columns, "Diagnosis_Code", 5, 12, "Char(10)");
  AddNumbered(t.columns, "Diagnosis_Code", 1, 12, "Char(1)", "_POA");
  return t;
}

TableDef Transactions() {
  TableDef t{"MWTRN",
             {
                 {"Entry Number", "AutoInc"},
                 {"Chart Number", "Char(8)"},
                 {"Case Number", "Integer"},
                 {"Claim Number", "Integer"},
                 {"Date From", "Date"},
                 {"Date To", "Date"},
                 {"Document Number", "Char(10)"},
                 {"Description", "Char(30)"},
                 {"Attending Provider", "Char(5)"},
                 {"Procedure Code", "Char(10)"},
                 {"Transaction Type", "Char(1)"},
                 {"Type Of Service", "Char(2)"},
                 {"Place of Service", "Char(2)"},
                 {"Units", "Double"},
                 {"Minutes", "Integer"},
                 {"Amount", "Money"},
                 {"Allowed Amount", "Money"},
                 {"Unapplied Amount", "Money"},
                 {"Adjustment Amount", "Money"},
                 {"Guarantor Amount Paid", "Money"},
                 {"Attorney Amount Paid", "Money"},
                 {"Guarantor Responsible", "Logical"},
                 {"Attorney Responsible", "Logical"},
                 {"Guarantor Paid", "Logical"},
                 {"Attorney Paid", "Logical"},
                 {"Claim Item Rejected", "Logical"},
                 {"Visit Number", "Integer"},
                 {"Visit Total in Series", "Integer"},
                 {"Deposit ID", "Integer"},
                 {"CC Entry Number", "Integer"},
                 {"Check Number", "Char(15)"},
                 {"Who Paid", "Char(1)"},
                 {"Price Indicator", "Char(1)"},
                 {"Documentation Type", "Char(1)"},
                 {"Documentation", "Memo"},
                 // The statement note of a charge, kept apart from "Documentation" from data version 34.
                 {"StatementNote", "Memo"},
                 {"Purchased Service", "Logical"},
                 {"Purch Svc Amt", "Money"},
                 {"NDCCode", "Char(15)"},
                 {"National_Drug_Code", "Char(15)"},
                 {"NDCUnitMeasurement", "Char(2)"},
                 {"NDCUnitCount", "Double"},
                 {"NDCPrescriptionNumber", "Char(30)"},
                 {"Revenue_Code", "Char(4)"},
                 {"Revenue Code", "Char(4)"},
                 {"Code_ID_Qualifier", "Char(2)"},
                 {"Quantity_Qualifier", "Char(2)"},
                 {"Date Created", "Date"},
                 {"Date Modified", "TimeStamp"},
                 {"Facility", "Char(5)"},
                 {"Procedure Description", "Char(40)"},
                 {"Statement Number", "Integer"},
                 {"Quantity", "Integer"},
                 {"User Code", "Char(10)"},
             },
             {{"ENTRY", "Entry Number"}, {"CLAIM", "Claim Number"}, {"CHART", "Chart Number;Case Number"}}};
  AddNumbered(t.columns, "Modifier ", 1, 4, "Char(2)");
  AddNumbered(t.columns, "Diagnosis ", 1, 4, "Logical");
  AddNumbered(t.columns, "Diagnosis_", 5, 12, "Logical");
  AddNumbered(t.columns, "Accept Assignment ", 1, 3, "Logical");
  AddNumbered(t.columns, "Billed to Insured ", 1, 3, "Logical");
  AddNumbered(t.columns, "Insurance ", 1, 3, "Logical", " Responsible");
  AddNumbered(t.columns, "Insurance ", 1, 3, "Logical", " Paid");
  AddNumbered(t.columns, "Insurance ", 1, 3, "Money", " Amount Paid");
  return t;
}

// A payment applied to a charge: "Payment Reference" and "Charge Reference" are MWTRN entries.
TableDef PaymentApplications() {
  return {"MWPAX",
          {
              {"Payment Reference", "Integer"},
              {"Charge Reference", "Integer"},
              {"Payment Amount", "Money"},
              {"Who Paid", "Char(1)"},
              {"Deposit ID", "Integer"},
              {"Date Modified", "TimeStamp"},
          },
          {{"PAYMENT", "Payment Reference;Charge Reference"}, {"CHARGE", "Charge Reference"}}};
}

// A deposit: one check or EFT of a payer (or a patient's payment), whose "Unapplied Amount" is
// what its transactions have not yet taken. The transactions name it by "Deposit ID".
TableDef Deposits() {
  return {"MWDEP",
          {
              {"Entry Number", "AutoInc"},
              {"Deposit Date", "Date"},
              {"Description", "Char(30)"},
              {"Payor Type", "Char(10)"},
              {"Payment Method", "Char(10)"},
              {"Copay", "Logical"},
              {"Deposit Code", "Char(1)"},
              {"CC Entry Number", "Integer"},
              {"Check Number", "Char(15)"},
              {"Payment Amount", "Money"},
              {"Unapplied Amount", "Money"},
              {"Payment Code", "Char(10)"},
              {"Adjustment Code", "Char(10)"},
              {"Withhold Code", "Char(10)"},
              {"Deductible Code", "Char(10)"},
              {"Take Back Code", "Char(10)"},
              {"Insurance Code", "Char(5)"},
              {"Payor Name", "Char(50)"},
              {"Date Created", "Date"},
              {"Date Modified", "TimeStamp"},
              {"User Code", "Char(10)"},
          },
          {{"ENTRY", "Entry Number"}, {"DATE", "Deposit Date"}}};
}

// The primary payer's claim-level adjudication, one row per chart and claim.
TableDef ClaimRemittance() {
  TableDef t{"MWERC",
             {
                 {"Chart Number", "Char(8)"},
                 {"Claim Number", "Integer"},
                 {"Adjudication Date", "Date"},
                 {"Payer Amount Paid", "Money"},
                 {"Patient Responsible", "Money"},
                 {"Patient Amount Paid", "Money"},
                 {"Discount Amount", "Money"},
                 {"Per Day Limit", "Money"},
                 {"Tax", "Money"},
                 {"Pre-Tax Claim Total", "Money"},
                 {"Reimbursement Rate", "Double"},
                 {"HCPCS Payable", "Money"},
                 {"ESRD Paid", "Money"},
                 {"Professional Component Billed", "Money"},
                 {"Coverage Amount", "Money"},
             },
             // The secondary build's groups join a claim's adjudication by claim number alone:
             // without a tag of its own SQLite made one of every adjudication at every build.
             {{"CLAIM", "Chart Number;Claim Number"}, {"CLAIMNUMBER", "Claim Number"}}};
  AddNumbered(t.columns, "Remark Code ", 1, 5, "Char(10)");
  // The claim-level adjustment groups: six groups of a group code and six reasons, each with
  // its amount and units ("1 Group Code", "1 Reason Code 1", "1 Amount 1", "1 Units 1", ...).
  for (int n = 1; n <= 6; ++n) {
    const std::string group = std::to_string(n);
    t.columns.push_back({group + " Group Code", "Char(2)"});
    AddNumbered(t.columns, group + " Reason Code ", 1, 6, "Char(5)");
    AddNumbered(t.columns, group + " Amount ", 1, 6, "Money");
    AddNumbered(t.columns, group + " Units ", 1, 6, "Integer");
  }
  return t;
}

// The primary payer's line-level adjustment groups, one row per group of one charge.
TableDef LineRemittance() {
  TableDef t{"MWERT",
             {
                 {"Unique ID", "AutoInc"},
                 {"Entry Number", "Integer"},
                 {"Chart Number", "Char(8)"},
                 {"Claim Number", "Integer"},
                 {"Group Code", "Char(2)"},
             },
             {{"ENTRY", "Entry Number;Chart Number;Claim Number"}}};
  AddNumbered(t.columns, "Reason Code ", 1, 6, "Char(5)");
  AddNumbered(t.columns, "Amount ", 1, 6, "Money");
  AddNumbered(t.columns, "Units ", 1, 6, "Integer");
  return t;
}

// EDI notes of a transaction (paperwork, measurements, contract data, line notes) by "Note Type".
TableDef TransactionNotes() {
  return {"MWTNT",
          {
              {"Entry Number", "Integer"},
              {"Note Type", "Char(5)"},
              {"Attachment Report Type", "Char(2)"},
              {"Attachment Type Code", "Char(2)"},
              {"Attachment Transmission Code", "Char(2)"},
              {"Attachment Control Number", "Char(50)"},
              {"Measurement Reference ID Code", "Char(2)"},
              {"Measurement Qualifier", "Char(3)"},
              {"Test Results", "Char(20)"},
              {"Contract Type Code", "Char(2)"},
              {"Contract Amount", "Money"},
              {"Contract Percent", "Double"},
              {"Contract Code", "Char(30)"},
              {"Terms Discount Percent", "Double"},
              {"Contract Version Identifier", "Char(30)"},
              {"Note Reference Code", "Char(3)"},
              {"Text", "Char(80)"},
          },
          {{"ENTRY", "Entry Number;Note Type"}}};
}

// The practice's task list: a task to do about a record (Key_Field_1 and Key_Field_2 name it
// within Associated_Area), due on Date_Due.
TableDef Tasks() {
  return {"MWTSK",
          {
              {"ID", "AutoInc"},
              {"Task_Code", "Char(10)"},
              {"Task_Description", "Char(50)"},
              {"Done", "Logical"},
              {"Date_Created", "Date"},
              {"Note", "Memo"},
              {"Date_Due", "Date"},
              {"User_Code", "Char(10)"},
              {"Date_Modified", "TimeStamp"},
              {"User", "Char(10)"},
              {"Group", "Char(10)"},
              {"Key_Field_1", "Char(20)"},
              {"Key_Field_2", "Char(20)"},
              {"Associated_Area", "Char(30)"},
          },
          {{"ID", "ID"}}};
}

}  // namespace

std::vector<TableDef> ClaimTables() {
  return {Claims(),          Transactions(),   PaymentApplications(), Deposits(),
          ClaimRemittance(), LineRemittance(), TransactionNotes(),    Tasks()};
}

}  // namespace medisoft::detail

// Patients, their cases, the cases' custom data and UB-04 data.
#include "platform/medisoft/TableGroups.h"

namespace medisoft::detail {

namespace {

// "Chart Number" is a Char(8) key that the writer supplies, not a number the database hands out.
// MWCAS, MWUBF, MWCLA and MWTRN carry it with the same type, so a change of width here has to be
// made in those tables as well, or charts would no longer match across them.
TableDef Patients() {
  TableDef t{"MWPAT",
             {
                 {"Chart Number", "Char(8)"},
                 {"EntityType", "Char(1)"},
                 {"Last Name", "Char(30)"},
                 {"First Name", "Char(20)"},
                 {"Middle Name", "Char(20)"},
                 {"Middle Initial", "Char(1)"},
                 {"Suffix", "Char(5)"},
             },
             {{"CHART", "Chart Number"}}};
  AddAddress(t.columns);
  // "Country" comes here because AddAddress() stops at "Zip Code". The names mix spaces and
  // underscores, as in "Patient Reference Balance" and "Patient_Remainder_Balance": these are two
  // separate columns, and evening out the spelling would name a column that an existing practice
  // does not have.
  t.columns.insert(t.columns.end(), {
                                        {"Country", "Char(20)"},
                                        {"Date of Birth", "Date"},
                                        {"Date of Death", "Date"},
                                        {"Sex", "Char(10)"},
                                        {"Weight", "Integer"},
                                        {"Flag", "Integer"},
                                        {"Signature On File", "Logical"},
                                        {"Social Security Number", "Char(11)"},
                                        {"Race", "Char(20)"},
                                        {"Ethnicity", "Char(10)"},
                                        // The patient's part of the balance as posting keeps it,
                                        // and the last insurance payment posted to the account.
                                        {"Patient Reference Balance", "Money"},
                                        {"Last Payment Amount", "Money"},
                                        {"Date of Last Payment", "Date"},
                                        {"Patient_Remainder_Balance", "Money"},
                                        {"User Code", "Char(10)"},
                                    });
  return t;
}

// A case: the policies that pay for a patient's condition and the condition's facts. Some of its
// dates are kept as text in the workstation's short date format ("Date of Injury/Illness",
// "Date Tot Disability From" ...), the others as dates.
TableDef Cases() {
  // "Case Number" is AutoInc, so the database assigns it when the case is inserted. MWCCD, MWUBF,
  // MWCLA and MWTRN hold it as a plain Integer, so their rows can be written only once the case
  // has its number. The text dates are Char(10), just enough for "12/31/2024". They do not sort by
  // calendar: as text, "12/1/2023" comes before "2/1/2024" but also before "2/1/2023", so they
  // must be parsed before they are compared.
  TableDef t{"MWCAS",
             {
                 {"Case Number", "AutoInc"},
                 {"Chart Number", "Char(8)"},
                 {"Insurance Carrier #1", "Char(5)"},
                 {"Insurance Carrier #2", "Char(5)"},
                 {"Insured #1", "Char(8)"},
                 {"Insured #2", "Char(8)"},
                 {"Insured Relationship #1", "Char(20)"},
                 {"Insured Relationship #2", "Char(20)"},
                 {"Insured Relationship Code #1", "Char(2)"},
                 {"Insured Relationship Code #2", "Char(2)"},
                 {"Policy Number #1", "Char(25)"},
                 {"Policy Number #2", "Char(25)"},
                 {"Group Number #1", "Char(20)"},
                 {"Group Number #2", "Char(20)"},
                 {"Accept Assignment #1", "Logical"},
                 {"Accept Assignment #2", "Logical"},
                 {"Policy #2 Crossover Claim", "Logical"},
                 // Whether the patient gets statements for this case; remittance review keeps
                 // it with each remitted claim.
                 {"Print Patient Statements", "Logical"},
                 {"PC Claim Number 1", "Char(30)"},
                 {"PC Claim Number 2", "Char(30)"},
                 {"Insurance_Type_Code", "Char(2)"},
                 {"Referring Provider", "Char(5)"},
                 {"Primary Care Provider", "Char(5)"},
                 {"Supervising Provider", "Char(5)"},
                 {"Supervising_Provider_Type", "Char(1)"},
                 {"Operating_Provider", "Char(5)"},
                 {"Operating_Provider_Type", "Char(1)"},
                 {"Other_Provider", "Char(5)"},
                 {"Other_Provider_Type", "Char(1)"},
                 {"Facility", "Char(5)"},
                 {"Employer", "Char(5)"},
                 {"Illness Indicator", "Char(10)"},
                 {"Related to Accident", "Char(10)"},
                 {"Related To Employment", "Logical"},
                 {"Accident State", "Char(2)"},
                 {"Emergency", "Logical"},
                 {"Family Planning", "Logical"},
                 {"Homebound indicator", "Logical"},
                 {"Same or Similar Symptoms", "Logical"},
                 {"EPSDT", "Logical"},
                 {"EPSDT_Code_1", "Char(2)"},
                 {"EPSDT_Code_2", "Char(2)"},
                 {"EPSDT_Code_3", "Char(2)"},
                 {"Date of Injury/Illness", "Char(10)"},
                 {"Date First Consulted", "Date"},
                 {"Date Similar Symptoms", "Date"},
                 {"Date of Manifestation", "Date"},
                 {"Date Last Seen PCP", "Date"},
                 {"Last Visit Date", "Date"},
                 {"Last Xray Date", "Date"},
                 {"Prescription Date", "Date"},
                 {"Date Tot Disability From", "Char(10)"},
                 {"Date Tot Disability To", "Char(10)"},
                 {"Last worked Date", "Date"},
                 {"Date Unable to Work To", "Char(10)"},
                 {"Hospital Date From", "Char(10)"},
                 {"Hospital Date To", "Char(10)"},
                 {"Date assumed care", "Date"},
                 {"Date relinquished care", "Date"},
                 {"Nature of Condition", "Char(2)"},
                 {"Condition Description 1", "Char(80)"},
                 {"Condition Description 2", "Char(80)"},
                 {"Level Of Subluxation", "Char(10)"},
                 {"Complication Ind", "Char(5)"},
                 {"Visit Series Counter", "Integer"},
                 {"Authorized No of Visits", "Integer"},
                 {"Treatment Months/Years", "Integer"},
                 {"No Treatments-Month", "Integer"},
                 {"Prior Authorization No", "Char(30)"},
                 {"Service Authorization Exception Code", "Char(10)"},
                 {"Treatment_Authorization_63a", "Char(30)"},
                 {"Treatment_Authorization_63b", "Char(30)"},
                 {"Treatment_Authorization_63c", "Char(30)"},
                 {"Medicaid_Referral_Access_Number", "Char(30)"},
                 {"Report Type Code", "Char(2)"},
                 {"Report Transmission Code", "Char(2)"},
                 {"Attachment Control Number", "Char(30)"},
                 {"CLIA_Number", "Char(15)"},
                 {"Mammography_Certification", "Char(15)"},
                 {"Demonstration_Code", "Char(10)"},
                 {"IDE Number", "Char(30)"},
                 {"Timely_Filing_Indicator", "Char(2)"},
                 {"Assignment_Indicator", "Char(1)"},
                 {"Special Program Code", "Char(2)"},
                 {"Code_Category", "Char(2)"},
                 {"Certification_Code_Applies", "Logical"},
                 {"Condition_Indicator", "Char(2)"},
                 {"Care_Plan_Oversight_Number", "Char(30)"},
                 {"EMC Notes", "Char(80)"},
                 {"Extra 2", "Char(30)"},
                 {"Extra 3", "Char(30)"},
             },
             {{"CASE", "Case Number"}, {"CHART", "Chart Number;Case Number"}}};
  return t;
}

// The case's custom data. Every column but "Case Number" is a field the practice defines itself.
TableDef CaseCustomData() {
  // Starts with the key alone, because the calls below add only columns flagged as custom. When
  // CreateOptions turns custom columns off, "Case Number" is the one column left, and the index
  // still has its key.
  TableDef t{"MWCCD", {{"Case Number", "Integer"}}, {{"CASE", "Case Number"}}};
  // The third value in each entry sets "custom". An entry without it would count as a standard
  // column, and readers would have no sign that a practice may lack it.
  t.columns.insert(t.columns.end(), {
                                        {"AmbulanceClaim", "Logical", true},
                                        {"PatientWeightLbs", "Char(10)", true},
                                        {"AmbulanceTransportCode", "Char(1)", true},
                                        {"AmbulanceTransportReasonCode", "Char(1)", true},
                                        {"TransportDistance", "Char(10)", true},
                                        {"RoundTripPurposeDescription", "Char(80)", true},
                                        {"StretcherPurposeDescription", "Char(80)", true},
                                        {"OriginInformation", "Char(80)", true},
                                        {"DestinationInformation", "Char(80)", true},
                                        {"OriginAddress", "Char(55)", true},
                                        {"OriginCity", "Char(30)", true},
                                        {"OriginState", "Char(2)", true},
                                        {"OriginZipCode", "Char(10)", true},
                                    });
  // The empty suffix is passed only to reach the last parameter, "custom". The result is
  // "AmbulanceConditionCode1" to "AmbulanceConditionCode5", with no space before the number.
  AddNumbered(t.columns, "AmbulanceConditionCode", 1, 5, "Char(2)", "", true);
  // "0603B DME Cert" starts with a digit and contains spaces, so SQL that uses it has to quote the
  // name.
  t.columns.insert(t.columns.end(), {
                                        {"AnesthesiaRelatedProcedure_A", "Char(10)", true},
                                        {"AnesthesiaRelatedProcedure_B", "Char(10)", true},
                                        {"DRGCode", "Char(4)", true},
                                        {"UBPrincipalProcedure", "Char(10)", true},
                                        {"UBPrincipalProcedureDate", "Date", true},
                                        {"0603B DME Cert", "Logical", true},
                                        {"CMN Initial Cert Date", "Date", true},
                                        {"CMN Revised Cert Date", "Date", true},
                                        {"CMN Length of Need", "Integer", true},
                                    });
  // The prefix ends in "Q" without a space, so the names are "CMN Q1" to "CMN Q5".
  AddNumbered(t.columns, "CMN Q", 1, 5, "Char(30)", "", true);
  // The 1 is a fixed part of this name. There is only one such column, so it is added directly and
  // not through AddNumbered().
  t.columns.push_back({"CMN Date 1", "Date", true});
  return t;
}

// The UB-04 data of a chart and case.
TableDef UbData() {
  // Lists the 18 columns with irregular names; the loops below add the numbered form boxes, 67
  // more, for 85 in all. The only index leads with "Chart Number", so a search by case number
  // alone cannot use it well: give both.
  TableDef t{"MWUBF",
             {
                 {"Chart Number", "Char(8)"},
                 {"Case Number", "Integer"},
                 {"Primary_Bill_Type", "Char(4)"},
                 {"Secondary_Bill_Type", "Char(4)"},
                 {"Admission_Date", "Date"},
                 {"Admission_Hour", "Char(2)"},
                 {"Admission_Type", "Char(1)"},
                 {"Admission_Source", "Char(1)"},
                 {"Discharge_Hour", "Char(2)"},
                 {"Discharge_Status", "Char(2)"},
                 {"Admitting_dx", "Char(10)"},
                 {"Patient_Reason_dx70a", "Char(10)"},
                 {"Patient_Reason_dx70b", "Char(10)"},
                 {"Patient_Reason_dx70c", "Char(10)"},
                 {"ECI_dx72a", "Char(10)"},
                 {"ECI_dx72b", "Char(10)"},
                 {"ECI_dx72c", "Char(10)"},
                 {"PPS_Code", "Char(4)"},
             },
             {{"CHART", "Chart Number;Case Number"}}};
  // The string_view leaves out the literal's terminating zero. A loop over the bare literal
  // "ABCDE" would run a sixth time and add a column whose name ends in a zero character.
  for (char box : std::string_view("ABCDE")) {
    // The prefix must be a std::string before the letter is added: a bare literal plus a char
    // would move the pointer instead of joining text.
    t.columns.push_back({std::string("Other_Procedure_Box74") + box, "Char(10)"});
  }
  // The date columns use lower-case letters where the code columns use capitals:
  // "Other_Procedure_Box74A" goes with "Other_Procedure_Box74a_DATE". That is why there are two
  // loops. The suffix keeps the names distinct even when case is ignored.
  for (char box : std::string_view("abcde")) {
    t.columns.push_back({std::string("Other_Procedure_Box74") + box + "_DATE", "Date"});
  }
  // Each span gives three columns in a row, for "35a": "Occurrence_Code35a",
  // "Occurrence_Code35a_FromDate" and "Occurrence_Code35a_ToDate".
  for (const char* span : {"35a", "36a"}) {
    std::string code = std::string("Occurrence_Code") + span;
    // The braces copy the name, so "code" is still whole for the two date columns. Moving it here
    // would leave them without a reliable prefix.
    t.columns.push_back({code, "Char(2)"});
    t.columns.push_back({code + "_FromDate", "Date"});
    t.columns.push_back({code + "_ToDate", "Date"});
  }
  // Only "31A" has a capital letter; its date column in the next loop is spelled "31a".
  // FindColumn() ignores case, but code that builds a date column's name from the code column's
  // name and compares it exactly would miss this one.
  for (const char* box : {"31A", "32a", "33a", "34a", "31b", "32b", "33b", "34b"}) {
    t.columns.push_back({std::string("Occurrence_Code") + box, "Char(2)"});
  }
  // Adds the dates as a block after the eight codes, so a code and its date are not neighbours:
  // "Occurrence_Code32a" and "Occurrence_Code32a_Date" stand eight columns apart. Pair them by
  // name, not by position.
  for (const char* box : {"31a", "32a", "33a", "34a", "31b", "32b", "33b", "34b"}) {
    t.columns.push_back({std::string("Occurrence_Code") + box + "_Date", "Date"});
  }
  // Goes through the boxes row by row: 39a, 40a, 41a, then 39b and so on to 41d. Four rows of
  // three boxes with a code and an amount each make 24 columns.
  for (char row : std::string_view("abcd")) {
    for (int box = 39; box <= 41; ++box) {
      // The number is turned into text first, then the row letter is appended as a character: box
      // 39 and row 'a' give "Value_Code39a", and its amount is "Value_Code39a_Amount".
      std::string code = "Value_Code" + std::to_string(box) + row;
      t.columns.push_back({code, "Char(2)"});
      t.columns.push_back({code + "_Amount", "Money"});
    }
  }
  // Both ends are included, so this adds eleven columns, "Condition_Code18" to "Condition_Code28".
  AddNumbered(t.columns, "Condition_Code", 18, 28, "Char(2)");
  return t;
}

}  // namespace

// Calls each builder once and returns the definitions by value, so the caller owns them and can
// change its copy without affecting a later call. The order is that of the tables within this
// group, with MWPAT and MWCAS ahead of the two tables that refer to a case.
std::vector<TableDef> PatientTables() { return {Patients(), Cases(), CaseCustomData(), UbData()}; }

}  // namespace medisoft::detail

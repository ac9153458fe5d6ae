#include "claims/ClaimStatements.h"

#include "claims/Loop2400ProfRules.h"

namespace claimsql {

namespace {

bool Professional(ClaimForm form) { return form == ClaimForm::Professional837P; }

// Appends " <table>.[<column>][ as <alias>]," to the select list.
struct SelectList {
  Lines lines;
  void Add(const std::string& table, const std::string& column, const std::string& alias = "") {
    lines.push_back(" " + table + ".[" + column + "]" + (alias.empty() ? "" : " as " + alias) + ",");
  }
  void AddAll(const std::string& table, const Lines& columns) {
    for (const auto& c : columns) Add(table, c);
  }
  // The last column ends the list: no comma after it.
  Lines Finish() {
    if (!lines.empty() && lines.back().back() == ',') lines.back().pop_back();
    return lines;
  }
};

void Append(Lines& to, const Lines& more) { to.insert(to.end(), more.begin(), more.end()); }

void ClaimColumns(SelectList& s, ClaimForm form, bool secondary) {
  for (const char* c : {"Chart Number", "Claim Number", "Case Number"}) s.Add("cla", c);
  for (int n = 1; n <= 4; ++n)
    s.Add("cla", "Diagnosis Code " + std::to_string(n), "Diag" + std::to_string(n));
  for (int n = 5; n <= 12; ++n)
    s.Add("cla", "Diagnosis_Code" + std::to_string(n), "Diag" + std::to_string(n));
  if (!Professional(form))
    for (int n = 1; n <= 12; ++n) s.Add("cla", "Diagnosis_Code" + std::to_string(n) + "_POA");
  s.AddAll("cla", {"Insurance Carrier 2", "Insurance Carrier 1", "Frequency_Type", "Claim Note",
                   "Note Reference Code", "Contract Type Code", "Contract Amount", "Contract Percent",
                   "Contract Code", "Terms Discount Percent", "Contract Version Identifier"});
  // The payer's original claim references: the 837P keeps the first two for secondary claims,
  // the 837I none.
  const int references = Professional(form) ? (secondary ? 2 : 3) : (secondary ? 0 : 3);
  for (int n = 1; n <= references; ++n) s.Add("cla", "Medicaid Original Ref No " + std::to_string(n));
}

// The billed policy under neutral names, then the other policy.
void PolicyColumns(SelectList& s, ClaimForm form, bool secondary) {
  const std::string billed = secondary ? "2" : "1";
  const std::string other = secondary ? "1" : "2";
  s.Add("cas", "Insured #" + billed, "Insured");
  s.Add("cas", "Insured Relationship #" + billed, "InsuredRelationship");
  if (Professional(form)) s.Add("cas", "Insured Relationship Code #" + billed, "InsuredRelationshipCode");
  s.Add("cas", "Policy Number #" + billed, "PolicyNumber");
  s.Add("cas", "Group Number #" + billed, "GroupNumber");
  s.Add("cas", "Accept Assignment #" + billed, "AcceptAssignment");
  s.AddAll("cas", {"Illness Indicator",
                   "Related to Accident",
                   "Accident State",
                   "EPSDT",
                   "Date First Consulted",
                   "Date Similar Symptoms",
                   "Last Xray Date",
                   "Date Tot Disability From",
                   "Date Tot Disability To",
                   "Last worked Date",
                   "Date Unable to Work To",
                   "Referring Provider",
                   "Same or Similar Symptoms",
                   "Date of Injury/Illness",
                   "Hospital Date From",
                   "Hospital Date To",
                   "Date assumed care",
                   "Date relinquished care",
                   "Last Visit Date",
                   "Prescription Date",
                   "Service Authorization Exception Code",
                   "Prior Authorization No",
                   "Homebound indicator",
                   "Facility",
                   "Emergency",
                   "Family Planning",
                   "Related To Employment"});
  s.Add("cas", "Insured #" + other);
  s.Add("cas", "Policy #2 Crossover Claim");
  s.Add("cas", "Accept Assignment #" + other);
  if (Professional(form)) {
    s.Add("cas", "Policy Number #" + other, "OtherPolicyNumber");
    s.Add("cas", "Group Number #" + other, "OtherGroupNumber");
    s.Add("cas", "Insured Relationship #" + other, "OtherInsuredRelationship");
    s.Add("cas", "Insured Relationship Code #" + other, "OtherInsuredRelationshipCode");
  } else {
    s.AddAll("cas", {"Policy Number #" + other, "Group Number #" + other, "Insured Relationship #" + other});
  }
}

void CaseColumns(SelectList& s, ClaimForm form, bool secondary) {
  s.AddAll("cas",
           {"Date of Manifestation", "Nature of Condition", "Condition Description 1",
            "Condition Description 2", "Level Of Subluxation", "Visit Series Counter",
            "Authorized No of Visits", "Treatment Months/Years", "No Treatments-Month", "Complication Ind",
            "Supervising Provider", "Primary Care Provider", "Date Last Seen PCP", "Extra 2"});
  s.Add("cas", "Extra 3", "casExtra3");
  s.AddAll("cas", {"EMC Notes", "Report Type Code", "Report Transmission Code", "Attachment Control Number"});
  s.Add("cas", secondary ? "PC Claim Number 2" : "PC Claim Number 1", "PCCLAIMNUMBER");
  s.Add("cas", secondary ? "PC Claim Number 1" : "PC Claim Number 2");
  s.AddAll("cas", {"EPSDT_Code_1",
                   "EPSDT_Code_2",
                   "EPSDT_Code_3",
                   "Medicaid_Referral_Access_Number",
                   "CLIA_Number",
                   "Mammography_Certification",
                   "Demonstration_Code",
                   "IDE Number",
                   "Insurance_Type_Code",
                   "Timely_Filing_Indicator",
                   "Treatment_Authorization_63a",
                   "Treatment_Authorization_63b",
                   "Treatment_Authorization_63c",
                   "Supervising_Provider_Type",
                   "Operating_Provider_Type",
                   "Operating_Provider",
                   "Other_Provider_Type",
                   "Other_Provider",
                   "Assignment_Indicator",
                   "Special Program Code",
                   "Code_Category",
                   "Certification_Code_Applies",
                   "Condition_Indicator"});
  if (Professional(form)) s.Add("cas", "Care_Plan_Oversight_Number");
  // The employer is the subscriber of workers' compensation claims; the 837I primary claims
  // never need it.
  if (Professional(form) || secondary) s.Add("cas", "Employer");
  s.Add("cas", "Chart Number", "pChartNumber");
}

void RemittanceColumns(SelectList& s) {
  s.AddAll("erc", {"Adjudication Date", "Reimbursement Rate", "HCPCS Payable"});
  for (int n = 1; n <= 5; ++n) s.Add("erc", "Remark Code " + std::to_string(n));
  s.AddAll("erc", {"ESRD Paid", "Professional Component Billed", "Payer Amount Paid", "Patient Responsible",
                   "Discount Amount", "Per Day Limit", "Patient Amount Paid", "Tax", "Pre-Tax Claim Total"});
  for (int n = 1; n <= kClaimAdjustmentGroups; ++n) {
    const std::string group = std::to_string(n) + " ";
    s.Add("erc", group + "Group Code");
    for (int k = 1; k <= 6; ++k) {
      const std::string reason = std::to_string(k);
      s.AddAll("erc", {group + "Reason Code " + reason, group + "Amount " + reason, group + "Units " + reason});
    }
  }
}

// The columns of a patient row under a prefix: insd for the subscriber, p for the patient.
void PersonColumns(SelectList& s, const std::string& table, const std::string& prefix, ClaimForm form) {
  const std::pair<const char*, const char*> columns[] = {{"EntityType", "EntityType"},
                                                         {"Last Name", "LastName"},
                                                         {"First Name", "FirstName"},
                                                         {"Middle Name", "MiddleName"},
                                                         {"Street 1", "Street1"},
                                                         {"Street 2", "Street2"},
                                                         {"City", "City"},
                                                         {"State", "State"},
                                                         {"Zip Code", "ZipCode"},
                                                         {"Country", "Country"},
                                                         {"Date of Birth", "DateOfBirth"},
                                                         {"Date of Death", "DateOfDeath"},
                                                         {"Weight", "Weight"},
                                                         {"Sex", "Sex"},
                                                         {"Flag", "Flag"},
                                                         {"Signature On File", "SignatureOnFile"},
                                                         {"Social Security Number", "Social"}};
  for (const auto& [column, name] : columns) s.Add(table, column, prefix + name);
  if (Professional(form)) {
    s.Add(table, "Suffix", prefix + "Suffix");
  } else {
    s.Add(table, "Race", prefix + "Race");
    s.Add(table, "Ethnicity", prefix + "Ethnicity");
  }
}

}  // namespace

Lines Receivers() {
  return {"Select *", "From MWECR", "Where ", "([Program File] = :prog or [Program File] = :prog2)"};
}

Lines EDIReceiver() { return {"Select *", "From MWECR", "Where", " Code = :cod"}; }

Lines BillingProviders(ClaimForm form, bool secondary) {
  const std::string n = secondary ? "2" : "1";
  SelectList s;
  s.lines.push_back("Select  Distinct");
  s.lines.push_back(" cla.Provider,");
  s.Add("cla", "Insurance Carrier " + n, "InsuranceCarrier");
  s.lines.push_back(" cla.Facility,");
  s.lines.push_back(" MWADD.\"Name\" as FacilityName,");
  s.AddAll("ins", {"Insurance Class", "PrimaryClaimsPayerID"});
  if (secondary) s.Add("ins", "SecondaryClaimsPayerID");
  s.Add("ins", "Name", "InsName");
  s.AddAll("ins", {"Type", "SendPracticeTaxonomy"});
  if (!secondary) s.Add("ins", "Complimentary_Crossover");
  if (!Professional(form)) s.Add("ins", "ICD 10 Effective Date");
  s.Add("prv", "Class");
  Lines lines = s.Finish();
  Append(lines, {secondary ? "From MWINS ins, MWPHY prv, MWERC erc,  MWCLA cla"
                           : "From MWINS ins, MWPHY prv, MWCLA cla",
                 "Left Outer Join MWADD on MWADD.\"Code\" = cla.\"Facility\"", "Where"});
  if (!secondary) {
    Append(lines, {" cla.[EMC Receiver 1] = :rec", " and ins.[Code] = cla.[Insurance Carrier 1]",
                   " and prv.[Code] = cla.[Provider]", " and cla.[Primary Billing Method] = 'E'"});
    if (!Professional(form)) lines.push_back(" and ins.[PrimaryClaimsPayerID] <> ''");
    Append(lines, {" and (ins.[PrimaryClaimsPayerID] is not null", " and ins.[PrimaryClaimsPayerID] <> '')"});
  } else {
    Append(lines, {" cla.[EMC Receiver 2] = :rec", " and erc.[Claim Number] = cla.[Claim Number]",
                   " and ins.[Code] = cla.[Insurance Carrier 2]", " and prv.[Code] = cla.[Provider]",
                   " and cla.[Secondary Billing Method] = 'E'"});
    if (!Professional(form)) lines.push_back(" and cla.[Claim Status 2] = '1'");
    Append(lines, {" and cla.[Claim Status 1] = '6'",
                   " and ((ins.[PrimaryClaimsPayerID] is not null and ins.[PrimaryClaimsPayerID] <> '')",
                   " or (ins.[SecondaryClaimsPayerID] is not null and ins.[SecondaryClaimsPayerID] <> ''))"});
  }
  return lines;
}

namespace {

// The tables and conditions of the claim statement, after its select list.
Lines ClaimSource(ClaimForm form, bool secondary) {
  Lines lines;
  if (!secondary) {
    Append(
        lines,
        {"From MWCLA cla, MWPAT pat, MWPAT insd, MWCAS cas", "Where", " cla.[EMC Receiver 1] = :rec",
         " and cla.[Insurance Carrier 1] = :ins", " and cla.[Provider] = :prov", " and cla.[Facility] = :fac",
         " and cas.[Case Number] = cla.[Case Number]", " and pat.[Chart Number] = cas.[Chart Number]",
         " and insd.[Chart Number] = cas.[Insured #1]", " and cla.[Primary Billing Method] = 'E'"});
  } else {
    Append(lines,
           {"From MWCLA cla, MWPAT pat, MWPAT insd, MWCAS cas, MWERC erc", "Where",
            " erc.[Chart Number] = cla.[Chart Number]", " and erc.[Claim Number] = cla.[Claim Number]"});
    if (!Professional(form)) lines.push_back(" and cla.[Claim Status 2] = '1'");
    Append(lines,
           {" and cla.[Claim Status 1] = '6'", " and cla.[Secondary Billing Method] = 'E'",
            " and cla.[EMC Receiver 2] = :rec", " and cla.[Insurance Carrier 2] = :ins",
            " and cla.[Provider] = :prov", " and cla.[Facility] = :fac",
            " and cas.[Case Number] = cla.[Case Number]", " and pat.[Chart Number] = cas.[Chart Number]",
            " and insd.[Chart Number] = cas.[Insured #2]"});
  }
  return lines;
}

}  // namespace

Lines Claims(ClaimForm form, bool secondary) {
  SelectList s;
  s.lines.push_back("Select");
  ClaimColumns(s, form, secondary);
  PolicyColumns(s, form, secondary);
  CaseColumns(s, form, secondary);
  if (secondary) RemittanceColumns(s);
  PersonColumns(s, "insd", "insd", form);
  PersonColumns(s, "pat", "p", form);
  Lines lines = s.Finish();
  Append(lines, ClaimSource(form, secondary));
  return lines;
}

Lines ClaimCount(ClaimForm form, bool secondary) {
  Lines lines = {"Select Count(*) as Claims"};
  Append(lines, ClaimSource(form, secondary));
  return lines;
}

Lines BadInsured(int policy) {
  const std::string n = std::to_string(policy);
  const std::string insured = "\"Insured #" + n + "\"";
  Lines lines = {"Select Distinct",
                 " MWCLA.\"Chart Number\",",
                 " MWCLA.\"Case Number\",",
                 " MWCAS." + insured,
                 "From MWCLA, MWCAS",
                 "Where",
                 " MWCAS.\"Case Number\" = MWCLA.\"Case Number\"",
                 " and MWCLA.\"Claim Status " + n + "\" = '1'"};
  if (policy == 2) lines.push_back(" and MWCLA.\"Claim Status 1\" = '6'");
  Append(lines, {policy == 1 ? " and MWCLA.\"Primary Billing Method\" = 'E'"
                             : " and MWCLA.\"Secondary Billing Method\" = 'E'",
                 " and MWCLA.\"EMC Receiver " + n + "\" = :ecr",
                 " and ((" + insured + " is null or " + insured + " = '')",
                 " or (" + insured + " not in (Select \"Chart Number\" From MWPAT)))"});
  return lines;
}

namespace {

Lines DetailStatement(bool secondary) {
  SelectList s;
  s.lines.push_back("Select");
  s.AddAll("MWTRN", {"Entry Number", "Chart Number", "Claim Number", "Date From", "Date To", "Procedure Code",
                     "Type Of Service", "Place of Service", "Units", "Minutes", "Amount", "Documentation Type",
                     "Documentation", "Purchased Service", "Purch Svc Amt", "NDCCode", "National_Drug_Code",
                     "NDCUnitMeasurement", "NDCUnitCount", "NDCPrescriptionNumber", "Revenue_Code", "Revenue Code",
                     "Code_ID_Qualifier", "Quantity_Qualifier"});
  for (int n = 1; n <= 4; ++n) s.Add("MWTRN", "Modifier " + std::to_string(n));
  for (int n = 1; n <= 12; ++n) s.Add("MWTRN", linerules::DiagnosisFlagColumn(n));
  // The procedure's columns of the same name come second, as a whole row of the join names them.
  s.AddAll("MWPRO", {"Code 1", "Code 2", "Code 3"});
  s.Add("MWPRO", "Description", "Description_1");
  s.Add("MWPRO", "Purch Svc Amt", "\"Purch Svc Amt_1\"");
  // The select list on one line: the statement is copied for every claim.
  std::string select;
  for (const auto& line : s.Finish()) select += line;
  return {select,
          std::string("From MWTRN Left Outer Join MWPRO on \"Code 1\" = MWTRN.\"Procedure Code\" Where "
                      "\"Claim Number\" = :claim  and \"Transaction Type\" <= 'H' and \"Insurance ") +
              (secondary ? "2" : "1") + " Responsible\" = True"};
}

}  // namespace

const Lines& Detail(bool secondary) {
  static const Lines statements[] = {DetailStatement(false), DetailStatement(true)};
  return statements[secondary ? 1 : 0];
}

Lines PlaceOfService(bool secondary) {
  return {std::string("Select \"Claim Number\", \"Place Of Service\" From MWTRN Where \"Claim Number\" = :cla and "
                      "\"Transaction Type\" < 'I' and \"Insurance ") +
          (secondary ? "2" : "1") +
          " Responsible\" = True and \"Place of Service\" is Not Null Order By \"Place of Service\""};
}

Lines UBDefaults() {
  return {
      "Select * From MWDEF Where [Table] = 'MWUBF' and (([Field] = 'Admission_Source') or ([Field] = "
      "'Discharge_Status') or ([Field] = 'Admission_Type') or ([Field] = 'Primary_Bill_Type') or ([Field] = "
      "'Secondary_Bill_Type'))"};
}

namespace {

// The first payer's applications to the charges of a claim whose transactions meet `kinds`.
Lines PrimaryApplications(const std::string& columns, const std::string& kinds) {
  return {"Select " + columns,
          "From MWTRN chg, MWPAX pax, MWTRN pay",
          "Where chg.[Claim Number] = :cla",
          " and pax.[Charge Reference] = chg.[Entry Number]",
          " and pax.[Who Paid] = '1'",
          " and pay.[Entry Number] = pax.[Payment Reference]",
          " and " + kinds};
}

}  // namespace

Lines PrimaryPaymentsOfClaim(const std::string& columns, const std::string& orderBy) {
  Lines lines = PrimaryApplications(columns, "pay.[Transaction Type] = 'I'");
  if (!orderBy.empty()) lines.push_back("Order By " + orderBy);
  return lines;
}

Lines PrimaryPaidOfClaim(const std::string& columns) {
  return PrimaryApplications(columns,
                             "(pay.[Transaction Type] = 'I' or (pay.[Transaction Type] = 'V' and "
                             "(pay.[Description] is null or pay.[Description] <> '" +
                                 std::string(kAdjustmentTakebackDescription) + "')))");
}

}  // namespace claimsql

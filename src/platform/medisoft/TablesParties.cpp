// The parties of a claim: providers, referring providers, addresses (facilities, employers),
// insurance carriers, their EDI identifier rules, provider classes and the billing service.
#include "platform/medisoft/TableGroups.h"

namespace medisoft::detail {

namespace {

// Builds the definition in steps that also fix the column order: code and name first, then the
// five address columns, then contact data and billing identifiers. "Code" is Char(5), the same
// width as "Provider" in MWCLA and "Provider Code" in MWEDI_ID, so a change of width here has to
// be made there too.
TableDef Providers() {
  TableDef t{"MWPHY",
             {
                 {"Code", "Char(5)"},
                 {"Last Name", "Char(30)"},
                 {"First Name", "Char(20)"},
                 {"Middle Name", "Char(20)"},
                 {"Middle Initial", "Char(1)"},
                 {"Credentials", "Char(10)"},
             },
             {{"CODE", "Code"}}};
  AddAddress(t.columns);
  // Each pair sets only name and type, so "custom" stays false and these columns do not depend on
  // CreateOptions. "Class" has the width of the "ID" in MWPCL.
  t.columns.insert(t.columns.end(), {
                                        {"Phone", "Char(20)"},
                                        {"Class", "Char(5)"},
                                        {"Signature on File", "Logical"},
                                        {"NPI", "Char(15)"},
                                        {"Tax ID", "Char(15)"},
                                        {"Taxonomy Code", "Char(15)"},
                                        {"CLIA Number", "Char(15)"},
                                    });
  return t;
}

// Takes the same steps as Providers() but ends with fewer columns: no "Middle Name", "Tax ID" or
// "Taxonomy Code", for instance. Code that reads both tables cannot use one column list for them.
TableDef ReferringProviders() {
  TableDef t{"MWRPH",
             {
                 {"Code", "Char(5)"},
                 {"Last Name", "Char(30)"},
                 {"First Name", "Char(20)"},
                 {"Middle Initial", "Char(1)"},
                 {"Credentials", "Char(10)"},
             },
             {{"CODE", "Code"}}};
  AddAddress(t.columns);
  t.columns.insert(t.columns.end(), {{"Phone", "Char(20)"}, {"NPI", "Char(15)"}});
  return t;
}

// Addresses: facilities, employers and other places named by a code.
TableDef Addresses() {
  // The tag "CODE" is also used by MWPHY, MWRPH and MWINS, which is allowed because a tag has to
  // be unique only within its own table.
  TableDef t{"MWADD", {{"Code", "Char(5)"}, {"Name", "Char(45)"}}, {{"CODE", "Code"}}};
  AddAddress(t.columns);
  t.columns.insert(t.columns.end(), {{"Phone", "Char(20)"}, {"Purchased_Services", "Logical"}});
  return t;
}

TableDef Carriers() {
  TableDef t{"MWINS", {{"Code", "Char(5)"}, {"Name", "Char(50)"}}, {{"CODE", "Code"}}};
  AddAddress(t.columns);
  // The default posting codes are Char(10), as wide as "Procedure Code" in MWTRN and the code
  // columns of MWDEP, so a code fits wherever it is copied.
  t.columns.insert(t.columns.end(), {
                                        {"Phone", "Char(20)"},
                                        {"Type", "Char(20)"},
                                        {"Plan Name", "Char(30)"},
                                        {"Insurance Class", "Char(5)"},
                                        {"PrimaryClaimsPayerID", "Char(20)"},
                                        {"SecondaryClaimsPayerID", "Char(20)"},
                                        {"EMC Extra 1", "Char(30)"},
                                        {"EMC Extra 2", "Char(30)"},
                                        {"SendPracticeTaxonomy", "Logical"},
                                        {"Complimentary_Crossover", "Logical"},
                                        {"SendOrderingProvider", "Logical"},
                                        {"ICD 10 Effective Date", "Date"},
                                        {"Diagnosis Code Set", "Char(1)"},
                                        {"Procedure Code Set", "Char(1)"},
                                        // The procedure codes remittance posting uses for this
                                        // carrier's payments, write-offs, deductibles, withholds
                                        // and takebacks.
                                        {"Default Payment Code", "Char(10)"},
                                        {"Default Write Off Code", "Char(10)"},
                                        {"Default Deductible Code", "Char(10)"},
                                        {"Default Withhold Code", "Char(10)"},
                                        {"Default Take Back Code", "Char(10)"},
                                    });
  return t;
}

// The EDI identifier rules: "ID Type" 1 practice, 2 provider, 3 facility, 4 referring provider;
// a rule may be narrowed to a carrier, a carrier category, a facility, a provider or a class.
TableDef EdiIdentifierRules() {
  // The "TYPE" tag leads with "ID Type", so it serves a search for all rules of one type as well
  // as one for a type and a code. The narrowing columns, such as "Insurance Code", are in neither
  // tag.
  TableDef t{"MWEDI_ID",
             {
                 {"ID", "AutoInc"},
                 {"ID Type", "Integer"},
                 {"Code", "Char(5)"},
                 {"Provider Code", "Char(5)"},
                 {"Provider Class", "Char(5)"},
                 {"Insurance Code", "Char(5)"},
                 {"Ins Category", "Char(5)"},
                 {"Facility Code", "Char(5)"},
                 {"Provider Claim Type", "Integer"},
                 {"Ref Entity Type", "Integer"},
                 {"NPI", "Char(15)"},
                 {"Taxonomy Code", "Char(15)"},
                 {"Tax ID", "Char(15)"},
                 {"SSN", "Char(11)"},
                 {"Send Facility on Claim", "Logical"},
                 {"CLIA", "Char(15)"},
                 {"Mammography Cert", "Char(15)"},
             },
             {{"ID", "ID"}, {"TYPE", "ID Type;Code"}}};
  // The space that ends the prefix is part of the name: this gives "Legacy 1" to "Legacy 3". The
  // three qualifiers follow as a block, not each beside its value.
  AddNumbered(t.columns, "Legacy ", 1, 3, "Char(20)");
  AddNumbered(t.columns, "Legacy Qualifier ", 1, 3, "Char(3)");
  return t;
}

// "ID" is text here, not AutoInc as in MWEDI_ID, so whoever adds a class supplies its code.
TableDef ProviderClasses() {
  return {"MWPCL", {{"ID", "Char(5)"}, {"Class_Name", "Char(60)"}}, {{"ID", "ID"}}};
}

// The billing service's pay-to address (one row).
TableDef BillingService() {
  // Starts with no columns and no index, so the address columns are the whole table. There is no
  // code to look a row up by.
  TableDef t{"MWBSP", {}, {}};
  AddAddress(t.columns);
  return t;
}

}  // namespace

// The builders sit in an unnamed namespace and are reached only through this list, so a new table
// of this group joins the schema once its call is added here.
std::vector<TableDef> PartyTables() {
  return {Providers(),          ReferringProviders(), Addresses(),     Carriers(),
          EdiIdentifierRules(), ProviderClasses(),    BillingService()};
}

}  // namespace medisoft::detail

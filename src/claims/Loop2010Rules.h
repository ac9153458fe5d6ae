#pragma once
// The checks and value rules that the party loops (2010AA to 2010CA) of both claim builders
// share: states, ZIP codes, tax identifiers, legacy identifiers, the relationship codes of the
// PAT segment and the THCIC race code.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "claims/ClaimFile.h"
#include "platform/db/DataSet.h"

namespace loop2010 {

// The states a party's address may carry (55 codes between semicolons).
inline constexpr const char* kStateList =
    ";AP;PR;VI;AE;AL;AK;AZ;AR;CA;CO;CT;DE;DC;FL;GA;HI;ID;IL;IN;IA;KS;KY;LA;ME;MD;MA;MI;MN;MS;MO;MT;NE;NV;NH;"
    "NJ;NM;NY;NC;ND;OH;OK;OR;PA;RI;SC;SD;TN;TX;UT;VT;VA;WA;WV;WI;WY;";

inline constexpr const char* kWorkersComp = "Worker's Comp";

// Qualifiers of the legacy identifiers each loop may send.
inline constexpr const char* kBillingProviderLegacy = ";0B;1G;";
inline constexpr const char* kPayerLegacy = ";G2;LU;2U;EI;FY;NF;";

// The text of a field without trailing blanks; "" for a closed dataset or no row.
std::string FieldText(const db::DataSet& data, std::string_view field);

// A party's address as the loops send it in N3 and N4.
struct Address {
  std::string street1, street2, city, state, zip, country;
};
// The address of a table row with the columns "Street 1", "Street 2", "City", "State" and
// "Zip Code" (no country).
Address TableAddress(const db::DataSet& row);
// The address of a person of the claim statement, whose columns carry a prefix ("insd", "p").
Address PersonAddress(const db::DataSet& claim, const std::string& prefix);
// N3 (the two streets) and N4 (city, the state in upper case, ZIP code, country).
void WriteN3(ClaimFile& out, const Address& a);
void WriteN4(ClaimFile& out, const Address& a);

// A state is valid when it is not empty and its upper-case form is in the state list.
bool ValidState(const std::string& state);

// The ZIP code's letters and digits (blanks, underscores and punctuation removed).
std::string ZipCharacters(const std::string& zip);
// Exactly nine ZIP characters (the billing provider's ZIP+4).
bool NineCharacterZip(const std::string& zip);
// Five or nine ZIP characters (every other party).
bool FiveOrNineCharacterZip(const std::string& zip);

// "Chart Number: " chart " Case Number: " case, the end of many messages.
std::string ChartAndCase(const std::string& chart, const std::string& caseNumber);
// "For claim " claim ", " and the chart and case: the end of the messages of a value a claim's
// party lacks.
std::string ForClaim(const std::string& claimNumber, const std::string& chart, const std::string& caseNumber);

// True when NM1 would go out without its name (NM103): the segment writer names a person (NM102
// "1", or no NM102 and a first name) by the last name, anyone else by the first, middle and last
// name together.
bool NameMissing(const std::string& nm102, const std::string& last, const std::string& first,
                 const std::string& middle);
// True when the address has no street (both empty) or no city, which N3 and N4 must carry.
bool AddressIncomplete(const Address& a);

// A tax identifier or SSN as sent: letters and digits only, blanks removed.
std::string TaxIdentifier(const std::string& value);

// The legacy identifiers of an EDI rule row that the allowed qualifier list lets through, as
// (upper-case qualifier, identifier) pairs in the rule's order: the first `pairs` (at most 3) of
// "Legacy n"/"Legacy Qualifier n"; an identifier is taken when it is not empty and its
// upper-case qualifier is not empty and occurs in the list text. A rule without a row gives none.
std::vector<std::pair<std::string, std::string>> LegacyIdentifiers(const db::DataSet& rule,
                                                                   const std::string& allowed, int pairs = 2);

// PAT01 of the 837P: the case's relationship code when it is one PAT01 allows, else "21".
std::string PatientRelationship837P(const std::string& code);
// PAT01 of the 837I, from the case's relationship text ("Spouse" 01, "Child" 19 ...), else "21".
std::string PatientRelationship837I(const std::string& relationship);

// The THCIC race code (DMG05) of a race text: its first character ("E" for an empty text)
// gives I "1", A or P "2", B "3", W "4", anything else "5".
std::string THCICRaceCode(const std::string& race);

// The first character of a text ("" for an empty one): the sex code DMG03 is taken from it.
std::string FirstCharacter(const std::string& text);

}  // namespace loop2010

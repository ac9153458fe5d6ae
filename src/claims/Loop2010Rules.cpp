#include "claims/Loop2010Rules.h"

#include <cctype>

#include "platform/os/Strings.h"
#include "shell/Helpers.h"
#include "x12/ANSI5010Segments.h"

namespace loop2010 {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string FieldText(const db::DataSet& data, std::string_view field) {
  if (!data.Active()) return "";
  std::string text = data.FieldByName(field).AsString();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

Address TableAddress(const db::DataSet& row) {
  return {FieldText(row, "Street 1"), FieldText(row, "Street 2"), FieldText(row, "City"),
          FieldText(row, "State"),    FieldText(row, "Zip Code"), ""};
}

Address PersonAddress(const db::DataSet& claim, const std::string& prefix) {
  return {FieldText(claim, prefix + "Street1"), FieldText(claim, prefix + "Street2"),
          FieldText(claim, prefix + "City"),    FieldText(claim, prefix + "State"),
          FieldText(claim, prefix + "ZipCode"), FieldText(claim, prefix + "Country")};
}

void WriteN3(ClaimFile& out, const Address& a) { out.Write(SegN3(a.street1, a.street2)); }

// The state goes out in upper case: the segment writer keeps the letter case it is given, and
// the state test accepts a lower-case state.
void WriteN4(ClaimFile& out, const Address& a) {
  out.Write(SegN4(a.city, os::UpperAscii(a.state), a.zip, a.country));
}

bool ValidState(const std::string& state) {
  return !state.empty() && std::string_view(kStateList).find(";" + Upper(state) + ";") != std::string_view::npos;
}

std::string ZipCharacters(const std::string& zip) { return AlphaNumUnderscoreOnly(zip, false, false); }

bool NineCharacterZip(const std::string& zip) { return ZipCharacters(zip).size() == 9; }

bool FiveOrNineCharacterZip(const std::string& zip) {
  const size_t n = ZipCharacters(zip).size();
  return n == 5 || n == 9;
}

std::string ChartAndCase(const std::string& chart, const std::string& caseNumber) {
  return "Chart Number: " + chart + " Case Number: " + caseNumber;
}

std::string ForClaim(const std::string& claimNumber, const std::string& chart,
                     const std::string& caseNumber) {
  return "For claim " + claimNumber + ", " + ChartAndCase(chart, caseNumber);
}

bool NameMissing(const std::string& nm102, const std::string& last, const std::string& first,
                 const std::string& middle) {
  const bool person = nm102 == "1" || (nm102 != "2" && !first.empty());
  return person ? last.empty() : (first + middle + last).empty();
}

bool AddressIncomplete(const Address& a) { return (a.street1 + a.street2).empty() || a.city.empty(); }

std::string TaxIdentifier(const std::string& value) { return AlphaNumOnly(value, false); }

std::vector<std::pair<std::string, std::string>> LegacyIdentifiers(const db::DataSet& rule,
                                                                   const std::string& allowed, int pairs) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int n = 1; n <= pairs && n <= 3; ++n) {
    const std::string id = FieldText(rule, "Legacy " + std::to_string(n));
    const std::string qualifier = Upper(FieldText(rule, "Legacy Qualifier " + std::to_string(n)));
    if (!id.empty() && !qualifier.empty() && allowed.find(qualifier) != std::string::npos)
      out.emplace_back(qualifier, id);
  }
  return out;
}

std::string PatientRelationship837P(const std::string& code) {
  for (const char* allowed : {"01", "19", "20", "39", "40", "53", "G8"})
    if (code == allowed) return code;
  return "21";
}

std::string PatientRelationship837I(const std::string& relationship) {
  static const std::pair<const char*, const char*> codes[] = {
      {"Spouse", "01"},        {"Child", "19"},        {"Employee", "20"},          {"Organ Donor", "39"},
      {"Cadaver Donor", "40"}, {"Life Partner", "53"}, {"Other Relationship", "G8"}};
  for (const auto& [text, code] : codes)
    if (relationship == text) return code;
  return "21";
}

std::string THCICRaceCode(const std::string& race) {
  switch (race.empty() ? 'E' : race.front()) {
    case 'I':
      return "1";
    case 'A':
    case 'P':
      return "2";
    case 'B':
      return "3";
    case 'W':
      return "4";
    default:
      return "5";
  }
}

std::string FirstCharacter(const std::string& text) { return text.empty() ? "" : text.substr(0, 1); }

}  // namespace loop2010

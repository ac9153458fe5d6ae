#include "claims/Loop2400ProfRules.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/os/Strings.h"
#include "shell/TextHelpers.h"

namespace linerules {

namespace {

const char* const kMinuteModifiers = ";AA;AD;QK;QS;QX;QY;QZ;";

bool InList(const std::string& list, const std::string& value) {
  return !value.empty() && list.find(";" + value + ";") != std::string::npos;
}

}  // namespace

const std::string& DiagnosisFlagColumn(int slot) {
  static const std::array<std::string, 13> names = [] {
    std::array<std::string, 13> named;
    for (int n = 1; n <= 12; ++n) named[n] = (n <= 4 ? "Diagnosis " : "Diagnosis_") + std::to_string(n);
    return named;
  }();
  return names.at(slot);
}

std::string DiagnosisPointers(const std::function<bool(int)>& flagged,
                              const std::function<std::string(int)>& claimCode) {
  std::string text;
  for (int slot = 1; slot <= 12; ++slot) {
    if (slot > 4 && text.size() >= 7) break;
    if (!flagged(slot) || claimCode(slot).empty()) continue;
    if (!text.empty()) text += ':';
    text += std::to_string(slot);
  }
  return text;
}

std::string CodeBySet(const std::string& codeSet, const std::string& code1, const std::string& code2,
                      const std::string& code3) {
  if (codeSet == "2") return code2;
  if (codeSet == "3") return code3;
  return code1;
}

std::string LineProcedureCode(const std::string& code) { return os::UpperAscii(code.substr(0, 5)); }

bool ReportsMinutes(const std::string& typeOfService, const Modifiers& modifiers) {
  if (typeOfService != "7") return false;
  for (const auto& m : modifiers)
    if (InList(kMinuteModifiers, m)) return true;
  return false;
}

int ShortModifier(const Modifiers& modifiers) {
  for (int i = 0; i < 4; ++i)
    if (AlphaNumOnly(modifiers[i], false).size() == 1) return i + 1;
  return 0;
}

std::string LineDescription(const std::string& documentationType, const std::string& documentation,
                            const std::string& procedureCode, bool sendListed, const std::string& listedCodes,
                            const std::string& procedureDescription) {
  std::string description = documentationType == "4" ? documentation : std::string();
  if (description.empty() && sendListed && InList(listedCodes, procedureCode))
    description = procedureDescription;
  return description;
}

std::string DrugCode(const std::string& ndcCode, const std::string& nationalDrugCode) {
  if (ndcCode.size() == 11) return ndcCode;
  if (nationalDrugCode.size() == 11) return nationalDrugCode;
  return std::string();
}

std::vector<std::string> DrugLoopGaps(const std::string& ndcCode, const std::string& nationalDrugCode,
                                      const std::string& unitOfMeasure, bool unitCountGiven,
                                      double unitCount) {
  std::vector<std::string> gaps;
  if (ndcCode.empty() && nationalDrugCode.empty()) return gaps;
  const bool countMissing = !unitCountGiven || !(unitCount > 0);
  if (DrugCode(ndcCode, nationalDrugCode).empty()) gaps.emplace_back("NDC Code was the wrong length");
  if (unitOfMeasure.empty()) gaps.emplace_back("NDC Unit of Measure was not entered");
  if (countMissing) gaps.emplace_back("NDC Unit count was not entered or was zero");
  return gaps;
}

db::Currency WrittenCharge(db::Currency amount) { return amount.Abs().RoundTo(2); }

std::string ShortestDecimal(double value) {
  if (!std::isfinite(value)) return "0";
  // Written with a period whatever the workstation's regional settings.
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
  std::string text(buffer, end);
  return text == "-0" ? "0" : text;
}

}  // namespace linerules

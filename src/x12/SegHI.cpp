#include "x12/SegHI.h"

#include <exception>

#include "x12/SegmentCore.h"
#include "x12/WriterText.h"
#include "x12/X12Formats.h"

using namespace x12text;

namespace {

bool PresentOnAdmissionLetter(const std::string& letter) {
  return letter == "N" || letter == "U" || letter == "W" || letter == "Y";
}

Element Diagnosis(const HIDiagCode& slot) {
  Element e = Element::Composite({slot.qualifier, AlnumNoBlanks(slot.code)});
  if (PresentOnAdmissionLetter(slot.presentOnAdmission)) {
    e.components.resize(8);
    e.components.push_back(slot.presentOnAdmission);
  }
  return e;
}

// The qualifier as given in either form, "BBR" or "*BBR:".
std::string BareQualifier(std::string qualifier) {
  if (!qualifier.empty() && qualifier.front() == '*') qualifier.erase(0, 1);
  if (!qualifier.empty() && qualifier.back() == ':') qualifier.pop_back();
  return qualifier;
}

}  // namespace

std::string SegHIDiag(const std::vector<HIDiagCode>& slots) {
  std::vector<Element> elements;
  for (size_t k = 0; k < 12; ++k) {
    const HIDiagCode slot = k < slots.size() ? slots[k] : HIDiagCode();
    if (k == 0 || !AlnumNoBlanks(slot.code).empty())
      elements.push_back(Diagnosis(slot));
    else
      elements.emplace_back();
  }
  return WriteSegment("HI", elements);
}

std::string SegHICondition(const std::vector<std::string>& codes) {
  std::vector<Element> elements;
  for (size_t k = 0; k < 11; ++k) {
    const std::string code = AlnumNoBlanks(k < codes.size() ? codes[k] : std::string());
    if (k == 0 || !code.empty())
      elements.push_back(Element::Composite({"BG", code}));
    else
      elements.emplace_back();
  }
  return WriteSegment("HI", elements);
}

std::string SegHIDRG(const std::string& code) {
  if (code.empty()) return std::string();
  return WriteSegment("HI", {Element::Composite({"DR", code})});
}

std::string SegHIOccurSpan(const std::string& code1, const std::string& code2, const db::Date& from1,
                           const db::Date& to1, const db::Date& from2, const db::Date& to2) {
  std::vector<Element> elements = {
      Element::Composite({"BI", code1, "RD8", FormatX12Date(from1) + "-" + FormatX12Date(to1)})};
  if (!code2.empty())
    elements.push_back(Element::Composite({"BI", code2, "RD8", FormatX12Date(from2) + "-" + FormatX12Date(to2)}));
  return WriteSegment("HI", elements);
}

std::string SegHIProcedure(const std::string& qualifier, const std::vector<HICodeDate>& procedures) {
  try {
    if (procedures.empty() || procedures[0].code.empty()) return std::string();
    const std::string bare = BareQualifier(qualifier);
    std::vector<Element> elements;
    for (size_t k = 0; k < 5; ++k) {
      const HICodeDate procedure = k < procedures.size() ? procedures[k] : HICodeDate();
      if (procedure.code.empty()) {
        elements.emplace_back();
        continue;
      }
      Element e = Element::Composite({bare, procedure.code});
      const std::string date = FormatX12Date(procedure.date);
      if (!date.empty()) e.components.append({"D8", date});
      elements.push_back(e);
    }
    return WriteSegment("HI", elements);
  } catch (const std::exception&) {
    return std::string();
  }
}

std::string SegHIOccurrence(const std::vector<HICodeDate>& occurrences) {
  std::vector<Element> elements;
  for (size_t k = 0; k < occurrences.size() && k < 8; ++k) {
    const std::string date = FormatX12Date(occurrences[k].date);
    if (occurrences[k].code.empty() || date.empty()) continue;
    elements.push_back(Element::Composite({"BH", occurrences[k].code, "D8", date}));
  }
  if (elements.empty()) return std::string();
  return WriteSegment("HI", elements);
}

std::string SegHIValue(const std::vector<HICodeAmount>& values) {
  std::vector<Element> elements;
  for (size_t k = 0; k < 12; ++k) {
    const HICodeAmount value = k < values.size() ? values[k] : HICodeAmount();
    if (k == 0 || !value.code.empty())
      elements.push_back(Element::Composite({"BE", value.code, "", "", value.amount}));
    else
      elements.emplace_back();
  }
  return WriteSegment("HI", elements);
}

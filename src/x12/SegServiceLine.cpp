#include "x12/SegServiceLine.h"

#include <vector>

#include "shell/TextHelpers.h"
#include "x12/SegmentCore.h"
#include "x12/WriterText.h"
#include "x12/X12Formats.h"
#include "x12/X12Text.h"

using namespace x12text;

namespace {

const char* const kSV202QualifierList = ";HC;IV;ER;HP;IV;WK;";
const char* const kSV204UnitList = ";DA;UN;";

// The procedure composite of SV1 and SV2: qualifier and code, the given modifiers in order
// without gaps, and the description always as the seventh component.
Element Procedure(const std::string& qualifier, const std::string& code, const std::vector<std::string>& modifiers,
                  const std::string& description) {
  Element e = qualifier.empty() ? Element(code) : Element::Composite({qualifier, code});
  int missing = 0;
  for (const std::string& modifier : modifiers) {
    if (modifier.empty())
      ++missing;
    else
      e.components.push_back(modifier);
  }
  if (!description.empty()) {
    e.components.append(static_cast<size_t>(missing), std::string());
    e.components.push_back(description);
  }
  return e;
}

std::vector<std::string> Modifiers(const std::string& m1, const std::string& m2, const std::string& m3,
                                   const std::string& m4) {
  return {AlnumNoBlanks(m1), AlnumNoBlanks(m2), AlnumNoBlanks(m3), AlnumNoBlanks(m4)};
}

// A line charge: unsigned, "0" for zero.
std::string Charge(db::Currency amount) { return amount.IsZero() ? std::string("0") : FormatAmount(amount, false); }

}  // namespace

std::string SegLX(int LX01) { return WriteSegment("LX", {std::to_string(LX01)}); }

std::string SegSV1(const std::string& qualifier, const std::string& procedureCode, const std::string& modifier1,
                   const std::string& modifier2, const std::string& modifier3, const std::string& modifier4,
                   const std::string& description, db::Currency SV102, const std::string& SV103, double SV104,
                   const std::string& SV105, const std::string& SV106, const std::string& SV107,
                   const std::string& SV109, const std::string& SV111, const std::string& SV112,
                   const std::string& SV115) {
  const std::string text = Left(Trimmed(AlnumBlanks(description)), 80);
  const Element procedure = Procedure(qualifier, Stripped(procedureCode),
                                      Modifiers(modifier1, modifier2, modifier3, modifier4), text);
  // The pointers come joined with the component separator; each one is a component.
  std::vector<std::string> pointers;
  SplitByChar(SV107.empty() ? std::string(":::") : SV107, kComponentSeparator, pointers);
  return WriteSegment("SV1", {procedure, Charge(SV102), Stripped(SV103), FormatQuantity(SV104), Stripped(SV105),
                              Stripped(SV106), Element::Composite(pointers), "", SV109 == "Y" ? SV109 : "", "",
                              SV111, SV112, "", "", SV115});
}

std::string SegSV2(const std::string& SV201, const std::string& qualifier, const std::string& procedureCode,
                   const std::string& modifier1, const std::string& modifier2, const std::string& modifier3,
                   const std::string& modifier4, const std::string& description, db::Currency SV203,
                   const std::string& SV204, double SV205) {
  Element procedure;
  if (!procedureCode.empty()) {
    const std::string q = InList(kSV202QualifierList, qualifier) ? qualifier : std::string("HC");
    procedure = Procedure(q, procedureCode, Modifiers(modifier1, modifier2, modifier3, modifier4),
                          Trimmed(AlnumBlanks(description)));
  }
  const std::string unit = Stripped(InList(kSV204UnitList, SV204) ? SV204 : std::string("UN"));
  return WriteSegment("SV2", {SV201, procedure, Charge(SV203), unit, FormatQuantity(SV205)});
}

std::string SegLIN(const std::string& ndcCode) {
  if (ndcCode.empty()) return std::string();
  return WriteSegment("LIN", {"", "N4", Stripped(ndcCode)});
}

std::string SegCTP(const std::string& CTP04, const std::string& CTP05) {
  std::string quantity = CTP04;
  while (quantity.size() >= 2 && quantity.front() == '0') quantity.erase(0, 1);
  if (quantity.empty() && CTP05.empty()) return std::string();
  return WriteSegment("CTP", {"", "", "", quantity, CTP05});
}

std::string SegMEA(const std::string& MEA01, const std::string& MEA02, const std::string& MEA03) {
  if (MEA01.empty() || MEA02.empty() || MEA03.empty()) return std::string();
  return WriteSegment("MEA", {MEA01, MEA02, MEA03});
}

std::string SegPS1(const std::string& PS101, db::Currency amount) {
  const std::string text = FormatAmount(amount, false);
  if (PS101.empty() || text.empty()) return std::string();
  return WriteSegment("PS1", {PS101, text});
}

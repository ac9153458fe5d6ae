#pragma once
// The value rules of a professional service line (loop 2400), as plain functions of the line's
// values: diagnosis pointers, procedure code, units or minutes, the short-modifier check, the
// SV101-7 description, the drug code of loop 2410 and the charge as SV102 writes it. The
// institutional line loop applies the same pointer, code, modifier and description rules.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/db/Currency.h"

namespace linerules {

using Modifiers = std::array<std::string, 4>;

// The line's flag column of diagnosis slot 1 to 12: "Diagnosis 1" to "Diagnosis 4", then
// "Diagnosis_5" to "Diagnosis_12". Named once: every line asks for them.
const std::string& DiagnosisFlagColumn(int slot);

// The diagnosis pointer text, such as "1:3:4". Slots 1 to 4 are always examined, slots 5 to 12
// in order only while the text is shorter than 7 characters; slot k is taken when the line
// flags it and the claim's code k (in the claim's code set) is not empty. "" when none.
std::string DiagnosisPointers(const std::function<bool(int)>& flagged,
                              const std::function<std::string(int)>& claimCode);

// The procedure code column the payer's "Procedure Code Set" picks: "2" code2, "3" code3, any
// other value code1. The code as read, not cut.
std::string CodeBySet(const std::string& codeSet, const std::string& code1, const std::string& code2,
                      const std::string& code3);
// The line's procedure code: the first 5 characters, upper case.
std::string LineProcedureCode(const std::string& code);

// Anesthesia time: the line reports minutes (unit "MJ") when its "Type Of Service" is "7" and one
// of its modifiers is AA, AD, QK, QS, QX, QY or QZ; otherwise units ("UN").
bool ReportsMinutes(const std::string& typeOfService, const Modifiers& modifiers);

// The number (1 to 4) of the first modifier whose letters and digits make exactly one
// character, 0 when none: at most one short modifier is reported per line.
int ShortModifier(const Modifiers& modifiers);

// SV101-7: the line's "Documentation" when its "Documentation Type" is "4"; an empty one
// becomes the procedure's description when sendListed (cbUCPDesc) is set and the procedure code
// is in the listed codes (";J3301;99429;").
std::string LineDescription(const std::string& documentationType, const std::string& documentation,
                            const std::string& procedureCode, bool sendListed, const std::string& listedCodes,
                            const std::string& procedureDescription);

// The NDC of loop 2410: ndcCode when it has exactly 11 characters, else nationalDrugCode when it
// has, else "".
std::string DrugCode(const std::string& ndcCode, const std::string& nationalDrugCode);
// Why a line that carries drug data gets no loop 2410, one text per missing piece (the
// diagnostic listing's explanation); empty when the line has no drug code at all or the loop is
// written. unitCountGiven: "NDCUnitCount" is not null.
std::vector<std::string> DrugLoopGaps(const std::string& ndcCode, const std::string& nationalDrugCode,
                                      const std::string& unitOfMeasure, bool unitCountGiven,
                                      double unitCount);

// The charge SV102 writes for a line amount: unsigned, to the cent (halves away from zero). The
// claim charge (CLM02) is the sum of these over the lines written.
db::Currency WrittenCharge(db::Currency amount);

// The shortest decimal text of a number: 2.5 "2.5", 10 "10", 0 "0".
std::string ShortestDecimal(double value);

}  // namespace linerules

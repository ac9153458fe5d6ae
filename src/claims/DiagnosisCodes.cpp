#include "claims/DiagnosisCodes.h"

#include <array>

#include "claims/ClaimBuilder.h"
#include "claims/Loop2010Rules.h"

namespace diagcodes {

namespace {

using loop2010::FieldText;

std::string N(int slot) { return std::to_string(slot); }

// MWCLA's column of the slot's key.
std::string ClaimKeyColumn(int slot) {
  return slot <= 4 ? "Diagnosis Code " + N(slot) : "Diagnosis_Code" + N(slot);
}

}  // namespace

std::vector<std::string> DiagnosisStatement(claimrules::ClaimForm form) {
  std::vector<std::string> lines{"Select"};
  auto group = [&lines](const char* column, const char* codeAlias, const std::string& descColumn,
                        const char* descAlias) {
    for (int n = 1; n <= 12; ++n) {
      const std::string dia = "dia" + N(n);
      lines.push_back(" " + dia + ".[" + column + "] " + codeAlias + N(n) + ",");
      lines.push_back(" " + dia + ".[" + descColumn + "] " + descAlias + N(n) + ",");
    }
  };
  if (form == claimrules::ClaimForm::Professional837P) group("Code 1", "DCode", "Description", "Desc");
  group("Code 2", "D9Code", "Code 2 Description", "D9esc");
  group("Code 3", "D0Code", "Code 3 Description", "D0esc");
  lines.back().pop_back();  // no comma after the last column
  lines.push_back("From MWCLA");
  for (int n = 1; n <= 12; ++n) {
    lines.push_back("Left Outer Join MWDIA dia" + N(n) + " on dia" + N(n) + ".[Code 1] = MWCLA.[" +
                    ClaimKeyColumn(n) + "]");
  }
  lines.push_back("Where");
  lines.push_back("MWCLA.[Claim Number] = :cla");
  return lines;
}

std::vector<std::string> FirstLastDOSStatement() {
  return {
      "Select Min([Date From]) FDOS, Max([Date To]) LDOS From MWTRN Where [Claim Number] = :clm and "
      "[Transaction Type] < 'I'"};
}

CodeSet ChooseCodeSet(const db::Date& icd10EffectiveDate, const std::string& diagnosisCodeSet,
                      const db::Date& firstDateOfService, const db::Date& lastDateOfService) {
  if (icd10EffectiveDate.IsNull()) {
    if (diagnosisCodeSet == "3") return CodeSet::ICD10;
    if (diagnosisCodeSet == "2") return CodeSet::ICD9;
    return CodeSet::Undetermined;
  }
  // A null date of service (a claim without charges) is the null Date, which orders before every
  // real date: the earliest possible date.
  if (icd10EffectiveDate <= firstDateOfService) return CodeSet::ICD10;
  if (icd10EffectiveDate > lastDateOfService) return CodeSet::ICD9;
  return CodeSet::MixedDates;
}

std::string UndeterminedMessage(const std::string& claimNumber) {
  return "Claim Number: " + claimNumber +
         ". The Insurance setup Diagnosis Code Set is Code. Unable to determine ICD version.";
}

std::string MixedDatesMessage(const std::string& claimNumber) {
  return "Claim Number: " + claimNumber +
         " contains dates of service before and after the ICD10 Effective Date of the Insurance carrier. "
         "Claims can not contain both ICD9 and ICD10 codes.";
}

void OpenDiagnosis(ClaimBuilder& builder) {
  builder.qryDiagnosis.Close();
  builder.qryDiagnosis.ParamByName("cla").SetInteger(
      builder.qryClaim.FieldByName("Claim Number").AsInteger());
  builder.qryDiagnosis.Open();
}

db::Date ICD10EffectiveDate(const ClaimBuilder& builder) {
  return builder.qryMWINS.Active() ? builder.qryMWINS.FieldByName("ICD 10 Effective Date").AsDate() : db::Date();
}

CodeSet DecideCodeSet(ClaimBuilder& builder, bool mixedDatesSetDErrFound) {
  const std::string claimNumber = FieldText(builder.qryClaim, "Claim Number");
  const db::Date effective = ICD10EffectiveDate(builder);
  db::Date first, last;
  if (!effective.IsNull()) {
    db::Query& dos = builder.qryFirstLastDOS;
    dos.Close();
    dos.ParamByName("clm").SetInteger(builder.qryClaim.FieldByName("Claim Number").AsInteger());
    dos.Open();
    first = dos.FieldByName("FDOS").AsDate();
    last = dos.FieldByName("LDOS").AsDate();
  }
  const CodeSet set =
      ChooseCodeSet(effective, FieldText(builder.qryMWINS, "Diagnosis Code Set"), first, last);
  builder.ICD10 = set == CodeSet::ICD10;
  if (set == CodeSet::Undetermined) {
    builder.AddError(UndeterminedMessage(claimNumber));
    builder.dErrFound = true;
  } else if (set == CodeSet::MixedDates) {
    builder.AddError(MixedDatesMessage(claimNumber));
    if (mixedDatesSetDErrFound) builder.dErrFound = true;
  }
  return set;
}

namespace {

// A column's name for each slot, 1 to 12: the prefix and the slot's number.
using SlotNames = std::array<std::string, 13>;

SlotNames NamesOfSlots(const char* prefix) {
  SlotNames names;
  for (int slot = 1; slot <= 12; ++slot) names[slot] = prefix + N(slot);
  return names;
}

}  // namespace

const std::string& CodeColumn(bool icd10, int slot) {
  static const SlotNames icd10Names = NamesOfSlots("D0Code"), icd9Names = NamesOfSlots("D9Code");
  return (icd10 ? icd10Names : icd9Names).at(slot);
}

const std::string& DescriptionColumn(bool icd10, int slot) {
  static const SlotNames icd10Names = NamesOfSlots("D0esc"), icd9Names = NamesOfSlots("D9esc");
  return (icd10 ? icd10Names : icd9Names).at(slot);
}

const std::string& KeyColumn(int slot) {
  static const SlotNames names = NamesOfSlots("DCode");
  return names.at(slot);
}

std::string DiagnosisQualifier(bool icd10, int slot) {
  if (slot == 1) return icd10 ? "ABK" : "BK";
  return icd10 ? "ABF" : "BF";
}

int KnownDiagnoses(const db::DataSet& diagnosis) {
  int known = 0;
  for (int n = 1; n <= 12; ++n)
    if (!FieldText(diagnosis, KeyColumn(n)).empty()) ++known;
  return known;
}

int WrittenDiagnoses(const db::DataSet& diagnosis, bool icd10) {
  int written = 0;
  for (int n = 1; n <= 12; ++n)
    if (!FieldText(diagnosis, CodeColumn(icd10, n)).empty()) ++written;
  return written;
}

std::string DescriptionEntries(const db::DataSet& diagnosis, bool icd10, bool firstSlotAlways) {
  std::string list;
  for (int n = 1; n <= 12; ++n) {
    const std::string code = FieldText(diagnosis, CodeColumn(icd10, n));
    if (code.empty() && !(firstSlotAlways && n == 1)) continue;
    list += "D" + N(n) + ": " + code + " " + FieldText(diagnosis, DescriptionColumn(icd10, n)) + "\r";
  }
  return list;
}

void StoreDescriptionList(ClaimBuilder& builder, const std::string& list) {
  builder.SetClaimsColumns({{"DiagnosisCodes", list}});
}

}  // namespace diagcodes

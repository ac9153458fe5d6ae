#pragma once
// A claim's diagnosis codes, for the claim loops of both builders: the diagnosis statement that
// translates the claim's twelve diagnosis keys (MWCLA) into their ICD-9-CM and ICD-10-CM codes
// (MWDIA), the per-claim choice of the code set from the payer's MWINS settings, and the
// diagnosis description list kept in the claim's Claims work-table row.
//
// The claim loop runs, just before it writes its HI segments:
//   diagcodes::OpenDiagnosis(builder);                      // qryDiagnosis on the claim's row
//   diagcodes::DecideCodeSet(builder, mixedSetsDErrFound);  // builder.ICD10, errors
// and afterwards builds the description list and stores it with StoreDescriptionList. The
// service line loops read builder.ICD10 and qryDiagnosis (left on the claim's row) afterwards.
#include <string>
#include <vector>

#include "claims/ClaimValueRules.h"
#include "platform/db/DataSet.h"
#include "platform/db/Date.h"

class ClaimBuilder;

namespace diagcodes {

// The diagnosis statement of a claim form, the text of mmoDiagnosisCodes (parameter :cla, the
// claim number). For each slot N (1 to 12) the 837P selects DCodeN and DescN (the key and its
// description), both forms D9CodeN and D9escN (ICD-9 code and description) and D0CodeN and
// D0escN (ICD-10). A key that is empty or missing from MWDIA gives empty columns.
std::vector<std::string> DiagnosisStatement(claimrules::ClaimForm form);

// The statement of qryFirstLastDOS: FDOS and LDOS over every charge line of the claim (:clm).
std::vector<std::string> FirstLastDOSStatement();
// The group's payer's "ICD 10 Effective Date" (qryMWINS; null when it has none or is not open):
// only with one are a claim's dates of service read (qryFirstLastDOS).
db::Date ICD10EffectiveDate(const ClaimBuilder& builder);

// The outcome of the code-set choice of one claim.
enum class CodeSet {
  ICD10,         // written with ICD-10 codes
  ICD9,          // written with ICD-9 codes
  Undetermined,  // no effective date and no usable "Diagnosis Code Set": ICD-9, an error
  MixedDates,    // dates of service on both sides of the effective date: ICD-9, an error
};

// The choice from the payer's "ICD 10 Effective Date" (null: none), its "Diagnosis Code Set"
// ("3" ICD-10, "2" ICD-9) and the claim's first and last dates of service (null counts as the
// earliest date). With an effective date: not later than the first date, ICD-10; later than both
// dates, ICD-9; later than the first but not the last, MixedDates.
CodeSet ChooseCodeSet(const db::Date& icd10EffectiveDate, const std::string& diagnosisCodeSet,
                      const db::Date& firstDateOfService, const db::Date& lastDateOfService);

// The build errors of the two failing outcomes, for the claim number as text.
std::string UndeterminedMessage(const std::string& claimNumber);
std::string MixedDatesMessage(const std::string& claimNumber);

// Closes qryDiagnosis, sets :cla to the current claim's (qryClaim) number and opens it.
void OpenDiagnosis(ClaimBuilder& builder);

// Decides the current claim's code set from the payer row qryMWINS (and qryFirstLastDOS, opened
// here when the payer has an effective date): sets builder.ICD10; an undetermined set records
// UndeterminedMessage and sets dErrFound; mixed dates record MixedDatesMessage and set dErrFound
// only with mixedDatesSetDErrFound (the 837I). Returns the outcome.
CodeSet DecideCodeSet(ClaimBuilder& builder, bool mixedDatesSetDErrFound);

// The diagnosis columns of slot N (1 to 12) in a code set: "D0CodeN" / "D9CodeN" and
// "D0escN" / "D9escN"; the key column "DCodeN". Named once: every claim and line asks for them.
const std::string& CodeColumn(bool icd10, int slot);
const std::string& DescriptionColumn(bool icd10, int slot);
const std::string& KeyColumn(int slot);
// The HI qualifier of a diagnosis slot: slot 1 "ABK" / "BK", the others "ABF" / "BF".
std::string DiagnosisQualifier(bool icd10, int slot);

// The number of slots whose key was found in MWDIA (DCode1 to DCode12 not empty).
int KnownDiagnoses(const db::DataSet& diagnosis);
// The number of slots with a code in the code set.
int WrittenDiagnoses(const db::DataSet& diagnosis, bool icd10);

// The description list entries of the code set: for each slot with a code, "D" + N + ": " + code
// + " " + description + CR; with firstSlotAlways (837I) slot 1's entry even without a code.
std::string DescriptionEntries(const db::DataSet& diagnosis, bool icd10, bool firstSlotAlways);

// Puts the current Claims work-table row (tblEMCClaims) in edit mode, sets DiagnosisCodes to the
// list and posts it.
void StoreDescriptionList(ClaimBuilder& builder, const std::string& list);

}  // namespace diagcodes

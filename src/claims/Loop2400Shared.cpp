// What the service lines (loop 2400) of both builders share: the claim charge of the lines, the
// diagnosis pointers, the Transactions work-table row, the line's EDI notes and its paperwork
// (PWK), and the segments of the drug loop 2410.
#include "claims/ClaimBuilder.h"
#include "claims/DiagnosisCodes.h"
#include "claims/Loop2400ProfRules.h"
#include "x12/ANSI5010Segments.h"

namespace {

// Each code stands between semicolons, the list form InCodeList is given. WriteLinePaperwork sends
// a PWK only for a transmission code found here.
const char* const kTransmissionCodes = ";AA;BM;EL;EM;FT;FX;";

// A closed query or an absent column counts as "not flagged" or "no code", so the slot is passed
// over and no error is raised. With slots 1, 3 and 4 taken the text is "1:3:4", 5 characters, so
// slot 5 is still examined; "1:2:3:4" has 7 and ends the search.
std::string Pointers(const ClaimBuilder& b, bool icd10) {
  return linerules::DiagnosisPointers(
      [&b](int slot) {
        if (!b.qryDetail.Active()) return false;
        const std::optional<db::Field> flag = b.qryDetail.FindField(linerules::DiagnosisFlagColumn(slot));
        return flag && flag->AsBoolean();
      },
      [&b, icd10](int slot) {
        if (!b.qryDiagnosis.Active()) return std::string();
        const std::optional<db::Field> column = b.qryDiagnosis.FindField(diagcodes::CodeColumn(icd10, slot));
        if (!column) return std::string();
        // Trailing blanks go, so that a code column holding only blanks counts as empty and its
        // slot gets no pointer.
        std::string code = column->AsString();
        while (!code.empty() && code.back() == ' ') code.pop_back();
        return code;
      });
}

}  // namespace

std::string ClaimBuilder::GetPointers10() { return Pointers(*this, true); }
std::string ClaimBuilder::GetPointers9() { return Pointers(*this, false); }

// The entry, dates and place come from the current row of qryDetail and the claim number from
// qryClaim, so both must stand on the line being written. The other values are stored as the
// caller passes them.
void ClaimBuilder::AppendTransactionsRow(const std::string& procedureCode, const std::string& modifiers,
                                         double units, const std::string& pointers, db::Currency amount) {
  const db::DataSet& line = qryDetail;
  db::Table& t = tblEMCTransactions;
  t.Append();
  t.FieldByName("EntryNumber").SetInteger(line.FieldByName("Entry Number").AsInteger());
  // The verification report finds a claim's service lines by this number.
  t.FieldByName("ClaimNumber").SetInteger(qryClaim.FieldByName("Claim Number").AsInteger());
  t.FieldByName("ProcedureCode").SetString(procedureCode);
  t.FieldByName("Date").SetDate(line.FieldByName("Date From").AsDate());
  t.FieldByName("DateTo").SetDate(line.FieldByName("Date To").AsDate());
  t.FieldByName("Modifiers").SetString(modifiers);
  t.FieldByName("POS").SetString(Text(line, "Place of Service"));
  t.FieldByName("Units").SetFloat(units);
  t.FieldByName("DPointers").SetString(pointers);
  t.FieldByName("Amount").SetCurrency(amount);
  t.Post();
}

db::Currency ClaimBuilder::ServiceLinesCharge() {
  if (!qryDetail.Active()) OpenServiceLines(qryDetail, writingClmSeq_);
  db::Currency total;
  // Each amount is rounded before it is added: two lines of 10.005 give 10.01 + 10.01 = 20.02, not
  // 20.01. The walk leaves qryDetail past its last row, so a caller must position it again before
  // reading a line.
  for (qryDetail.First(); !qryDetail.Eof(); qryDetail.Next())
    total += linerules::WrittenCharge(qryDetail.FieldByName("Amount").AsCurrency());
  return total;
}

void ClaimBuilder::ForEachLineNote(const std::string& noteType,
                                   const std::function<bool(const db::DataSet& note)>& each) {
  db::Query& notes = qryTrnEDINotes;
  const int64_t claim = qryClaim.FieldByName("Claim Number").AsInteger();
  // The query holds the notes of a whole claim and is read again only for another claim or after
  // it was closed; the lines of one claim share the rows.
  if (!notes.Active() || notesClaim_ != claim) {
    notes.Close();
    notes.ParamByName("claim").SetInteger(claim);
    notes.Open();
    notesClaim_ = claim;
  }
  const int64_t entry = qryDetail.FieldByName("Entry Number").AsInteger();
  // The walk starts over on each call, because the call before left the cursor wherever it
  // stopped.
  for (notes.First(); !notes.Eof(); notes.Next()) {
    // Note types compare as the database compares them: without trailing blanks, with case.
    if (notes.FieldByName("Entry Number").AsInteger() != entry || Text(notes, "Note Type") != noteType) continue;
    // The callback ends the walk by returning false.
    if (!each(notes)) return;
  }
}

void ClaimBuilder::WriteLinePaperwork() {
  ForEachLineNote("PWK", [this](const db::DataSet& note) {
    const std::string type = Text(note, "Attachment Report Type");
    const std::string transmission = Text(note, "Attachment Transmission Code");
    const std::string control = Text(note, "Attachment Control Number");
    if (!type.empty() && InCodeList(kTransmissionCodes, transmission) && !control.empty())
      txtOutput.Write(SegPWK(type, transmission, control));
    // Going on after each note lets one line send several PWK segments.
    return true;
  });
}

// The segments go out in the order LIN, CTP, REF. The values passed in are not checked here, so
// the caller decides beforehand whether the line gets the loop.
void ClaimBuilder::WriteDrugSegments(const std::string& ndc, const std::string& unitCount,
                                     const std::string& unit) {
  txtOutput.Write(SegLIN(ndc));
  txtOutput.Write(SegCTP(unitCount, unit));
  const std::string prescription = Text(qryDetail, "NDCPrescriptionNumber");
  if (!prescription.empty()) txtOutput.Write(SegREF("XZ", prescription));
}

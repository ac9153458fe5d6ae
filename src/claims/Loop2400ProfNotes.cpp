// The 837P service line's EDI notes (MWTNT: measurements, contract, line notes) and
// the case's DME certificate (MWCCD: CR3 and the form loop 2440).
#include "claims/Loop2400ProfLine.h"
#include "x12/ANSI5010Segments.h"

namespace {

const char* const kNoteReferenceCodes = ";ADD ;DCP ;PMT ;TPO ;";
const char* const kDmeCertificate = "0603B DME Cert";
const char* const kDmeProcedure = "E0730";

// A custom-data column the practice may not have defined: "" when it is missing.
std::string CustomText(const db::DataSet& data, const std::string& column) {
  if (!data.Active() || !data.HasField(column)) return std::string();
  std::string text = data.FieldByName(column).AsString();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool CustomDateGiven(const db::DataSet& data, const std::string& column) {
  return data.Active() && data.HasField(column) && !data.FieldByName(column).IsNull();
}

// The shortest decimal text of a percentage column; 0 when it is empty.
std::string Percent(const db::DataSet& data, const std::string& column) {
  const db::Field f = data.FieldByName(column);
  return linerules::ShortestDecimal(f.IsNull() ? 0.0 : f.AsFloat());
}

}  // namespace

bool ProfessionalServiceLine::DmeCertificate() {
  b.OpenCaseCustomData();
  const db::Query& custom = b.qryCustomData;
  return custom.HasField(kDmeCertificate) && custom.FieldByName(kDmeCertificate).AsBoolean();
}

void ProfessionalServiceLine::WriteCertification() {
  if (procedureCode != kDmeProcedure || !DmeCertificate()) return;
  const db::DataSet& custom = b.qryCustomData;
  const std::string lengthOfNeed = CustomText(custom, "CMN Length of Need");
  if (CustomDateGiven(custom, "CMN Initial Cert Date"))
    b.txtOutput.Write(SegCR3("I", lengthOfNeed));
  else if (CustomDateGiven(custom, "CMN Revised Cert Date"))
    b.txtOutput.Write(SegCR3("S", lengthOfNeed));
}

void ProfessionalServiceLine::WriteMeasurements() {
  b.ForEachLineNote("MEA", [this](const db::DataSet& note) {
    const std::string results = Tfrm837p::Text(note, "Test Results");
    if (!results.empty())
      b.txtOutput.Write(SegMEA(Tfrm837p::Text(note, "Measurement Reference ID Code"),
                               Tfrm837p::Text(note, "Measurement Qualifier"), results));
    return true;
  });
}

void ProfessionalServiceLine::WriteContract() {
  // The line's first contract note only.
  b.ForEachLineNote("CN1", [this](const db::DataSet& note) {
    b.txtOutput.Write(SegCN1(Tfrm837p::Text(note, "Contract Type Code"),
                             FormatAmount(note.FieldByName("Contract Amount").AsCurrency(), true),
                             Percent(note, "Contract Percent"), Tfrm837p::Text(note, "Contract Code"),
                             Percent(note, "Terms Discount Percent"),
                             Tfrm837p::Text(note, "Contract Version Identifier")));
    return false;
  });
}

void ProfessionalServiceLine::WriteNotes() {
  const std::string list = kNoteReferenceCodes;
  b.ForEachLineNote("NTE", [&](const db::DataSet& note) {
    const std::string code = Tfrm837p::Text(note, "Note Reference Code");
    if (list.find(";" + code + " ") != std::string::npos)
      b.txtOutput.Write(SegNTE(code, Tfrm837p::Text(note, "Text")));
    return true;
  });
}

void ProfessionalServiceLine::WriteFormLoop(const std::string& formProcedureCode) {
  if (formProcedureCode != kDmeProcedure || !DmeCertificate()) return;
  const db::DataSet& custom = b.qryCustomData;
  Comment("    Form Detail ");
  b.txtOutput.Write(SegLQ("UT", "0603"));
  // An FRM carries its question's answer; a text question left unanswered would give a bare
  // "FRM*2", which no receiver accepts, so it is left out like an unanswered yes/no question.
  auto textAnswer = [&](const std::string& question, const std::string& column) {
    const std::string answer = CustomText(custom, column);
    if (!answer.empty()) b.txtOutput.Write(SegFRM(question, answer, 3, db::Date()));
  };
  b.txtOutput.Write(SegFRM("1", CustomText(custom, "CMN Q1"), 2, db::Date()));
  textAnswer("2", "CMN Q2");
  textAnswer("3", "CMN Q3");
  b.txtOutput.Write(SegFRM("4", CustomText(custom, "CMN Q4"), 2, db::Date()));
  b.txtOutput.Write(SegFRM("5", CustomText(custom, "CMN Q5"), 2, db::Date()));
  if (CustomDateGiven(custom, "CMN Date 1"))
    b.txtOutput.Write(SegFRM("6", "", 4, custom.FieldByName("CMN Date 1").AsDate()));
}

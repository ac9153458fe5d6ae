// The 837P service line (loop 2400): the line's checks and values, LX, SV1, the Transactions
// work-table row, the service dates and the line's own reference; the order of the line's
// segments and sub-loops; the claim charge of the lines written.
#include "claims/ClaimOptionsWindow.h"
#include "claims/Loop2400ProfLine.h"
#include "platform/db/Date.h"
#include "x12/ANSI5010Segments.h"

void Tfrm837p::BuildLoop2400(const std::string& clmSeq, int lnCount, bool Diagnostic) {
  ProfessionalServiceLine(*this, clmSeq, lnCount, Diagnostic).Write();
}

db::Currency Tfrm837p::WrittenLinesTotal() { return ServiceLinesCharge(); }

ProfessionalServiceLine::ProfessionalServiceLine(Tfrm837p& builder, const std::string& seq, int number,
                                                 bool diagnostic)
    : b(builder), clmSeq(seq), lnCount(number), Diagnostic(diagnostic) {}

void ProfessionalServiceLine::Write() {
  X12Writer().LoopLabel = kLabel2400;
  Comment("    Charge Detail " + std::to_string(lnCount));
  b.txtOutput.Write(SegLX(lnCount));
  ComputeValues();
  CheckValues();
  WriteServiceSegment();
  b.AppendTransactionsRow(procedureCode, modifiers[0] + modifiers[1] + modifiers[2] + modifiers[3], quantity,
                          pointers, b.qryDetail.FieldByName("Amount").AsCurrency());
  b.WriteLinePaperwork();
  WriteCertification();
  WriteServiceDates();
  WriteMeasurements();
  if (clmSeq == "S") WriteContract();
  b.txtOutput.Write(SegREF("6R", entryNumber));
  WriteClia();
  WriteNotes();
  WritePurchasedServiceAmount();
  WriteDrugLoop();
  WritePurchasedServiceProvider();
  const std::string orderingProvider = Tfrm837p::Text(b.qryClaim, "Referring Provider");
  if (Tfrm837p::Bool(b.qryMWINS, "SendOrderingProvider") && !orderingProvider.empty())
    b.Build2420E(orderingProvider, Diagnostic);
  // In a secondary file the adjudication loop chooses the code the form loop tests.
  const std::string formCode = clmSeq == "S" ? b.BuildLoop2430(Diagnostic) : procedureCode;
  WriteFormLoop(formCode);
}

void ProfessionalServiceLine::ComputeValues() {
  const db::DataSet& line = b.qryDetail;
  chart = Tfrm837p::Text(b.qryClaim, "Chart Number");
  claimNumber = Tfrm837p::Text(b.qryClaim, "Claim Number");
  entryNumber = Tfrm837p::Text(line, "Entry Number");
  for (int i = 0; i < 4; ++i) modifiers[i] = Tfrm837p::Text(line, "Modifier " + std::to_string(i + 1));

  pointers = b.ICD10 ? b.GetPointers10() : b.GetPointers9();

  emergency = Tfrm837p::Bool(b.qryClaim, "Emergency") ? "Y" : "N";
  const std::string epsdtCode = Tfrm837p::Text(b.qryClaim, "EPSDT_Code_1");
  epsdt = Tfrm837p::Bool(b.qryClaim, "EPSDT") && !epsdtCode.empty() && epsdtCode != "NU" ? "Y" : "";
  familyPlanning = Tfrm837p::Bool(b.qryClaim, "Family Planning") ? "Y" : "";

  procedureCode = linerules::LineProcedureCode(
      linerules::CodeBySet(Tfrm837p::Text(b.qryMWINS, "Procedure Code Set"), Tfrm837p::Text(line, "Code 1"),
                           Tfrm837p::Text(line, "Code 2"), Tfrm837p::Text(line, "Code 3")));

  if (linerules::ReportsMinutes(Tfrm837p::Text(line, "Type Of Service"), modifiers)) {
    unitQualifier = "MJ";
    quantity = static_cast<double>(line.FieldByName("Minutes").AsInteger());
  } else {
    unitQualifier = "UN";
    quantity = line.FieldByName("Units").AsFloat();
  }

  const Tfrm837& options = Tfrm837p::Options();
  description = linerules::LineDescription(
      Tfrm837p::Text(line, "Documentation Type"), Tfrm837p::Text(line, "Documentation"), procedureCode,
      options.cbUCPDesc->isChecked(), options.edtUCPDesc->text().toStdString(),
      Tfrm837p::Text(line, "Description_1"));
}

void ProfessionalServiceLine::CheckValues() {
  if (pointers.empty()) LineError(" has invalid diagnosis pointers.");
  if (quantity == 0) LineError(" has a transaction with zero units.");
  if (const int shortModifier = linerules::ShortModifier(modifiers))
    LineError(" has a modifier " + std::to_string(shortModifier) + " that is too short.");
  if (procedureCode.empty())
    b.AddError("Procedure Code is blank: " + chart + " Claim Number: " + claimNumber);
}

void ProfessionalServiceLine::WriteServiceSegment() {
  const std::string linePlace = Tfrm837p::Text(b.qryDetail, "Place of Service");
  const std::string place = linePlace != b.ClaimPlaceOfService() ? linePlace : std::string();
  const db::Currency charge = linerules::WrittenCharge(b.qryDetail.FieldByName("Amount").AsCurrency());
  b.txtOutput.Write(SegSV1("HC", procedureCode, modifiers[0], modifiers[1], modifiers[2], modifiers[3],
                           description, charge, unitQualifier, quantity, place, "", pointers, emergency,
                           epsdt, familyPlanning, ""));
}

void ProfessionalServiceLine::WriteServiceDates() {
  const db::Date from = b.qryDetail.FieldByName("Date From").AsDate();
  const db::Date to = b.qryDetail.FieldByName("Date To").AsDate();
  b.txtOutput.Write(SegDTPPeriod("472", FormatX12Date(from), FormatX12Date(to), false));
  if (!from.IsNull() && from > db::Date::Today())
    LineError(" has a date of service beyond the current system date.");
}

void ProfessionalServiceLine::LineError(const std::string& text) {
  b.AddError("Claim " + chart + "-" + claimNumber + text);
}

void ProfessionalServiceLine::Comment(const std::string& line) {
  if (Diagnostic) b.txtOutput.WriteLine(line);
}

// The 837I service line (loop 2400): the line's checks and values, LX, SV2 with its revenue
// code, HIPPS rate and bundle line, the Transactions work-table row, the paperwork, the service
// dates of outpatient claims, the line's own reference, the drug loop 2410 and, in secondary
// files, the line adjudication loop 2430; the claim charge of the lines written.
#include "claims/Claim837IBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/ClaimStatements.h"
#include "claims/Loop2400ProfRules.h"
#include "platform/db/Date.h"
#include "x12/ANSI5010Segments.h"

// The writing of one institutional line on the builder's current rows (qryDetail the line,
// qryClaim the claim, qryMWINS the payer, qryBillingProvider the group).
class InstitutionalServiceLine {
 public:
  InstitutionalServiceLine(Tfrm837i& builder, const std::string& seq, const std::string& typeOfBill,
                           int number, bool diagnostic)
      : b(builder), clmSeq(seq), TypeofBill(typeOfBill), lnCount(number), Diagnostic(diagnostic) {}

  void Write() {
    X12Writer().LoopLabel = kLabel2400;
    if (Diagnostic) b.txtOutput.WriteLine("    Charge Detail " + std::to_string(lnCount));
    b.txtOutput.Write(SegLX(lnCount));
    ComputeValues();
    CheckValues();
    // A HIPPS rate goes out as such (HP); the practice's "ZZ" is no qualifier the guide accepts.
    const std::string qualifier = hippsRate ? "HP" : Tfrm837i::Text(b.qryDetail, "Code_ID_Qualifier");
    b.txtOutput.Write(SegSV2(revenueCode, qualifier, procedureCode,
                             modifiers[0], modifiers[1], modifiers[2], modifiers[3], description,
                             linerules::WrittenCharge(amount), Tfrm837i::Text(b.qryDetail, "Quantity_Qualifier"),
                             quantity));
    if (revenueCode.empty())
      LineError(" Procedure Code " + Tfrm837i::Text(b.qryDetail, "Code 1") + " is missing the Revenue Code.");
    b.AppendTransactionsRow(procedureCode, modifiers[0] + modifiers[1] + modifiers[2] + modifiers[3],
                            b.qryDetail.FieldByName("Units").AsFloat(), pointers, amount);
    b.WriteLinePaperwork();
    if (Tfrm837i::Options().rgClaimType->ItemIndex() == 0) WriteServiceDates();
    b.txtOutput.Write(SegREF("6R", Tfrm837i::Text(b.qryDetail, "Entry Number")));
    WriteDrugLoop();
    // SVD04 repeats the revenue code SV201 carries.
    if (clmSeq == "S") b.BuildLoop2430(revenueCode, Diagnostic);
  }

 private:
  void ComputeValues() {
    const db::DataSet& line = b.qryDetail;
    chart = Tfrm837i::Text(b.qryClaim, "Chart Number");
    claimNumber = Tfrm837i::Text(b.qryClaim, "Claim Number");
    for (int i = 0; i < 4; ++i) modifiers[i] = Tfrm837i::Text(line, "Modifier " + std::to_string(i + 1));

    pointers = b.ICD10 ? b.GetPointers10() : b.GetPointers9();

    const std::string bundleCode = b.BundleCode(clmSeq);
    const bool bundled = !bundleCode.empty();
    if (bundled) {
      procedureCode = linerules::LineProcedureCode(bundleCode);
      amount = b.BundleCharge(clmSeq);
      quantity = 1;
    } else {
      procedureCode = linerules::LineProcedureCode(
          linerules::CodeBySet(Tfrm837i::Text(b.qryMWINS, "Procedure Code Set"), Tfrm837i::Text(line, "Code 1"),
                               Tfrm837i::Text(line, "Code 2"), Tfrm837i::Text(line, "Code 3")));
      amount = line.FieldByName("Amount").AsCurrency();
      // Anesthesia minutes: only the first modifier counts on an institutional line.
      quantity = linerules::ReportsMinutes(Tfrm837i::Text(line, "Type Of Service"), {modifiers[0], "", "", ""})
                     ? static_cast<double>(line.FieldByName("Minutes").AsInteger())
                     : line.FieldByName("Units").AsFloat();
    }
    shortModifier = linerules::ShortModifier(modifiers);

    // HIPPS rate of a skilled nursing facility (bill type 21x): the three-character rate code
    // and the first modifier make the five-character code.
    if (TypeofBill.substr(0, 2) == "21" && Tfrm837i::Text(line, "Code_ID_Qualifier") == "ZZ" &&
        procedureCode.size() == 3) {
      procedureCode += modifiers[0];
      modifiers[0].clear();
      hippsRate = true;
    }

    if (!bundled) {
      const Tfrm837& options = Tfrm837i::Options();
      description = linerules::LineDescription(
          Tfrm837i::Text(line, "Documentation Type"), Tfrm837i::Text(line, "Documentation"), procedureCode,
          options.cbUCPDesc->isChecked(), options.edtUCPDesc->text().toStdString(),
          Tfrm837i::Text(line, "Description_1"));
    }

    revenueCode = Tfrm837i::Text(line, "Revenue_Code");
    if (revenueCode.empty()) revenueCode = Tfrm837i::Text(line, "Revenue Code");
  }

  void CheckValues() {
    if (pointers.empty()) LineError(" has no diagnosis pointers.");
    if (quantity == 0) LineError(" has a transaction with zero units.");
    if (shortModifier) LineError(" has a modifier " + std::to_string(shortModifier) + " that is too short.");
  }

  // Outpatient claims date each line with a range, also a single day. A line without "Date To"
  // is a single day: its range ends on "Date From" (a range with no end is no date).
  void WriteServiceDates() {
    const db::Date from = b.qryDetail.FieldByName("Date From").AsDate();
    const db::Date to = b.qryDetail.FieldByName("Date To").AsDate();
    b.txtOutput.Write(SegDTPPeriod("472", FormatX12Date(from), FormatX12Date(to.IsNull() ? from : to), true));
    if (!from.IsNull() && from > db::Date::Today())
      LineError(" has a date of service beyond the current system date.");
  }

  void WriteDrugLoop() {
    const db::DataSet& line = b.qryDetail;
    std::string ndc = Tfrm837i::Text(line, "NDCCode");
    if (ndc.empty()) ndc = Tfrm837i::Text(line, "National_Drug_Code");
    const std::string unit = Tfrm837i::Text(line, "NDCUnitMeasurement");
    if (ndc.empty() || unit.empty()) return;
    X12Writer().LoopLabel = kLabel2410;
    const db::Field count = line.FieldByName("NDCUnitCount");
    b.WriteDrugSegments(ndc, linerules::ShortestDecimal(count.IsNull() ? 0.0 : count.AsFloat()), unit);
    if (ndc.size() != 11)
      LineError(" Procedure Code " + Tfrm837i::Text(line, "Code 1") + " NDC code must be 11 digits.");
  }

  // "Claim " + chart + "-" + claim number + text, as a build error.
  void LineError(const std::string& text) { b.AddError("Claim " + chart + "-" + claimNumber + text); }

  Tfrm837i& b;
  const std::string clmSeq;
  const std::string TypeofBill;
  const int lnCount;
  const bool Diagnostic;

  std::string chart, claimNumber;  // the claim's "Chart Number" and "Claim Number"
  std::string pointers;            // the diagnosis pointer text ("1:3:4"), for the Transactions row
  std::string procedureCode;       // first 5 characters, upper case; the HIPPS code when it applies
  bool hippsRate = false;          // procedureCode is a HIPPS rate code
  linerules::Modifiers modifiers;  // as stored; the first one empty when it went into a HIPPS code
  int shortModifier = 0;           // the number of the first modifier that is too short, 0 when none
  db::Currency amount;             // the line's "Amount", the claim's charge in bundle mode
  double quantity = 0;             // units or minutes; 1 in bundle mode
  std::string description;         // SV202-7
  std::string revenueCode;         // SV201
};

void Tfrm837i::BuildLoop2400(const std::string& clmSeq, const std::string& TypeofBill, int lnCount,
                             bool Diagnostic) {
  // A bundle claim without lines is still called once; there is no line to send.
  if (!qryDetail.Active() || qryDetail.Eof()) return;
  InstitutionalServiceLine(*this, clmSeq, TypeofBill, lnCount, Diagnostic).Write();
}

db::Currency Tfrm837i::BundleCharge(const std::string& clmSeq) {
  db::Query lines(&connDatapath);
  for (const auto& line : claimsql::Detail(clmSeq == "S")) lines.SQL.Add(line);
  lines.ParamByName("claim").SetInteger(qryClaim.FieldByName("Claim Number").AsInteger());
  lines.Open();
  db::Currency total;
  for (lines.First(); !lines.Eof(); lines.Next()) total += lines.FieldByName("Amount").AsCurrency();
  return total;
}

db::Currency Tfrm837i::WrittenLinesTotal() {
  if (BundleCode(writingClmSeq_).empty()) return ServiceLinesCharge();
  if (!qryDetail.Active()) OpenServiceLines(qryDetail, writingClmSeq_);
  return qryDetail.IsEmpty() ? db::Currency() : linerules::WrittenCharge(BundleCharge(writingClmSeq_));
}

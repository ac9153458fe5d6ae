#include "claims/Claim837PBuilder.h"

#include "claims/ClaimOptionsWindow.h"
#include "x12/ANSI5010Segments.h"

Tfrm837p* frm837p = nullptr;

namespace {

const ClaimBuilderKind kProfessional{claimrules::ClaimForm::Professional837P, "005010X222A1", 600000000,
                                     "Professional ANSI 005010X222A1",        " Primary",     " Secondary"};

}  // namespace

Tfrm837p::Tfrm837p() : ClaimBuilder(kProfessional) {
  qryEDI_ID_SUP.SQL.Assign(RuleStatement());
  qryEDI_ID_prv2.SQL.Assign(RuleStatement());
  qryEmployer.SQL.Assign({"Select * from MWADD", "Where Code = :cod"});
}

void Tfrm837p::WriteClaimLoop(const ClaimStep& c) { Build2300(c.Diagnostic, c.ClmSeq, c.PayerID); }

void Tfrm837p::WriteClaimProviderLoops(const ClaimStep& c) {
  const std::string facility = Text(qryBillingProvider, "Facility");
  if (!Text(qryClaim, "Referring Provider").empty()) Build2310A(c.Diagnostic);
  if (qryEDI_ID_prv.FieldByName("Provider Claim Type").AsInteger() == 2 &&
      !(Bool(qryClaim, "EPSDT") && c.PayerID == "86916"))
    Build2310B(c.PayerID, c.Diagnostic);
  if (!facility.empty() || ClaimPlaceOfService() == "12") Build2310C(facility, c.Diagnostic);
  if (!Text(qryClaim, "Supervising Provider").empty())
    Build2310D(Text(qryClaim, "Supervising_Provider_Type"), Text(qryClaim, "Supervising Provider"),
               c.Diagnostic);
  if (Options().cbAmbulance->isChecked() && Bool(qryCustomData, "AmbulanceClaim")) {
    Build2310E();
    if (!Text(qryClaim, "Facility").empty()) Build2310F();
  }
}

void Tfrm837p::WriteCrossoverPayerLoops(const ClaimStep& c) {
  if (Text(qryEDI_ID_prv, "NPI").size() != 10 || Text(qryOtherInsurance, "Type") == "Medicaid")
    Build2330D(c.ClmSeq);
}

void Tfrm837p::WriteServiceLine(const ClaimStep& c, int lineNumber) {
  BuildLoop2400(c.ClmSeq, lineNumber, c.Diagnostic);
}

// Loop 2010BA, the subscriber, and loop 2010BB, the payer, of both claim builders.
#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/Loop2010Rules.h"
#include "shell/PracticeContext.h"
#include "x12/ANSI5010Segments.h"

using loop2010::ChartAndCase;

namespace {

// The payer ID that sends the workers' compensation claim number of every claim.
constexpr const char* kPCClaimPayerID = "31059";

// The payer's name and address (NM1*PR, N3, N4), common to both builders. Returns the address.
loop2010::Address WritePayer(ClaimFile& out, const db::DataSet& carrier, const std::string& payerID) {
  X12Writer().LoopLabel = kLabel2010BB;
  out.Write(SegNM1("PR", "2", loop2010::FieldText(carrier, "Name"), "", "", "PI", payerID, ""));
  const loop2010::Address a = loop2010::TableAddress(carrier);
  loop2010::WriteN3(out, a);
  loop2010::WriteN4(out, a);
  return a;
}

// The messages of a tested address of loop 2010BA.
struct AddressMessages {
  std::string incomplete, zip, state;
};

// N3 and N4 of the 837P subscriber, or of the employer standing for one: N3 when a street is
// given, N4 when the city is given and the ZIP code has 5 or 9 characters; each fault recorded.
void WriteTestedAddress(ClaimBuilder& b, const loop2010::Address& a, const AddressMessages& messages) {
  if (!(a.street1 + a.street2).empty()) {
    loop2010::WriteN3(b.txtOutput, a);
  } else {
    b.AddError(messages.incomplete);
  }
  if (!a.city.empty()) {
    if (loop2010::FiveOrNineCharacterZip(a.zip)) {
      loop2010::WriteN4(b.txtOutput, a);
    } else {
      b.AddError(messages.zip);
    }
  } else {
    b.AddError(messages.incomplete);
  }
  if (!loop2010::ValidState(a.state)) b.AddError(messages.state);
}

}  // namespace

// ---- 837P ----

void Tfrm837p::Build2010BA(bool, const std::string& Relationship) {
  X12Writer().LoopLabel = kLabel2010BA;
  const std::string chart = Text(qryClaim, "Chart Number");
  const std::string caseNumber = Text(qryClaim, "Case Number");
  const std::string claimNumber = Text(qryClaim, "Claim Number");
  const std::string chartAndCase = ChartAndCase(chart, caseNumber);
  const std::string forClaim = loop2010::ForClaim(claimNumber, chart, caseNumber);
  const std::string policy = Text(qryClaim, "PolicyNumber");
  const bool workersComp = Text(qryBillingProvider, "Type") == loop2010::kWorkersComp;
  const std::string employer = Text(qryClaim, "Employer");

  // The employer is the subscriber of a workers' compensation claim when the option says so.
  if (workersComp && Options().cbEmpWC->isChecked() && !employer.empty()) {
    OpenAddress(qryEmployer, employer);
    const std::string employerName = Text(qryEmployer, "Name");
    txtOutput.Write(SegNM1("IL", "2", employerName, "", "", "MI", policy, ""));
    // An employer code that names no address row leaves the subscriber without a name.
    if (employerName.empty()) AddError("The employer must have a name. " + forClaim);
    if (gPartner == "P2PLINK" || gPartner == "REALMED" || gPartner == "ZIRMED")
      WriteTestedAddress(*this, loop2010::TableAddress(qryEmployer),
                         {"The employer must have a complete address. " + chartAndCase,
                          "The employer must have a 5 or 9 digit zip code. " + chartAndCase,
                          "The Employer has an invalid state. For claim " + claimNumber});
    return;
  }

  const std::string entityType = Text(qryClaim, "insdEntityType");
  const std::string lastName = Text(qryClaim, "insdLastName");
  const std::string firstName = Text(qryClaim, "insdFirstName");
  const std::string middleName = Text(qryClaim, "insdMiddleName");
  txtOutput.Write(
      SegNM1("IL", entityType, lastName, firstName, middleName, "MI", policy, Text(qryClaim, "insdSuffix")));
  if (loop2010::NameMissing(entityType, lastName, firstName, middleName))
    AddError("The subscriber must have a name. " + forClaim);
  if (!workersComp && policy.size() < 2 && entityType == "1")
    AddError("Invalid Policy Number. " + chartAndCase);

  if (Relationship == "18" || gPartner == "P2PLINK") {
    WriteTestedAddress(*this, loop2010::PersonAddress(qryClaim, "insd"),
                       {"The subscriber must have a complete address. " + chartAndCase,
                        "The subscriber must have a 5 or 9 digit zip code. " + chartAndCase,
                        "The subscriber has an invalid state. For claim " + claimNumber});
    const std::string sex = Text(qryClaim, "insdSex");
    const std::string birth = FormatX12Date(qryClaim.FieldByName("insdDateOfBirth").AsDate());
    if (sex.empty()) {
      AddError("The subscriber must have a gender. " + chartAndCase);
    } else {
      txtOutput.Write(SegDMG(birth, loop2010::FirstCharacter(sex), ""));
    }
    // The subscriber's DMG needs the date of birth: a missing one is listed with a missing sex.
    if (birth.empty()) AddError("The subscriber must have a date of birth. " + forClaim);
  }

  const std::string pcClaimNumber = Text(qryClaim, "PCClaimNumber");
  if (Relationship == "18" && !pcClaimNumber.empty() &&
      (Text(qryBillingProvider, "PrimaryClaimsPayerID") == kPCClaimPayerID || workersComp))
    txtOutput.Write(SegREF("Y4", pcClaimNumber));
}

void Tfrm837p::Build2010BB(bool, const std::string& tmpPayerID) {
  const loop2010::Address a = WritePayer(txtOutput, qryMWINS, tmpPayerID);
  const std::string claimNumber = Text(qryClaim, "Claim Number");
  if (Text(qryMWINS, "Name").empty())
    AddError("The Insurance must have a name. " +
             loop2010::ForClaim(claimNumber, Text(qryClaim, "Chart Number"), Text(qryClaim, "Case Number")));
  if (!a.city.empty() && !a.state.empty() && !loop2010::ValidState(a.state))
    AddError("The Insurance has an invalid state. For claim " + claimNumber);
  if (gPartner == "AVAILITY" && Text(qryMWINS, "EMC Extra 2") == "FY FPPN22")
    txtOutput.Write(SegREF("FY", "FPPN22"));
  const std::string receiverExtra2 = Text(qryEDIReceiver, "Extra 2");
  if (gPartner == "P2PLINK" && !receiverExtra2.empty()) txtOutput.Write(SegREF("LU", receiverExtra2));
  const bool groupBilling = qryEDI_ID_prv.FieldByName("Provider Claim Type").AsInteger() == 2;
  for (const auto& [qualifier, id] :
       loop2010::LegacyIdentifiers(groupBilling ? qryEDI_ID_pra : qryEDI_ID_prv, loop2010::kPayerLegacy))
    txtOutput.Write(SegREF(qualifier, id));
}

// ---- 837I ----

void Tfrm837i::Build2010BA(bool, const std::string& Relationship) {
  X12Writer().LoopLabel = kLabel2010BA;
  const std::string chartAndCase =
      ChartAndCase(Text(qryClaim, "Chart Number"), Text(qryClaim, "Case Number"));
  const std::string policy = Text(qryClaim, "PolicyNumber");
  const bool workersComp = Text(qryBillingProvider, "Type") == loop2010::kWorkersComp;
  const bool thcic = Options().cbTHCIC->isChecked();

  txtOutput.Write(SegNM1("IL", Text(qryClaim, "insdEntityType"), Text(qryClaim, "insdLastName"),
                         Text(qryClaim, "insdFirstName"), Text(qryClaim, "insdMiddleName"), "MI", policy,
                         ""));
  if (!workersComp && policy.size() < 2) AddError("Invalid Policy Number. " + chartAndCase);

  if (Relationship == "Self") {
    const loop2010::Address a = loop2010::PersonAddress(qryClaim, "insd");
    const std::string incomplete = "The subscriber must have a complete address. " + chartAndCase;
    if (!(a.street1 + a.street2).empty()) {
      loop2010::WriteN3(txtOutput, a);
    } else {
      AddError(incomplete);
    }
    if (!a.city.empty()) {
      loop2010::WriteN4(txtOutput, a);
    } else {
      AddError(incomplete);
    }
    // Without a sex the writer sends "U" (unknown).
    const std::string birth = FormatX12Date(qryClaim.FieldByName("insdDateOfBirth").AsDate());
    txtOutput.Write(SegDMG(birth, loop2010::FirstCharacter(Text(qryClaim, "insdSex")),
                           thcic ? loop2010::THCICRaceCode(Text(qryClaim, "insdRace")) : ""));
    if (birth.empty())
      AddError("The subscriber must have a date of birth. " +
               loop2010::ForClaim(Text(qryClaim, "Claim Number"), Text(qryClaim, "Chart Number"),
                                  Text(qryClaim, "Case Number")));
    if (thcic) {
      const std::string ssn = loop2010::TaxIdentifier(Text(qryClaim, "pSocial"));
      txtOutput.Write(SegREF("SY", ssn.empty() ? "999999999" : ssn));
    }
  }

  const std::string pcClaimNumber = Text(qryClaim, "PCClaimNumber");
  if (!pcClaimNumber.empty() &&
      (Text(qryBillingProvider, "PrimaryClaimsPayerID") == kPCClaimPayerID || workersComp))
    txtOutput.Write(SegREF("Y4", pcClaimNumber));
}

void Tfrm837i::Build2010BB(bool, const std::string& tmpPayerID) {
  WritePayer(txtOutput, qryMWINS, tmpPayerID);
}

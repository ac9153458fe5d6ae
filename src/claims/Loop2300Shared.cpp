// The segments both claim loops 2300 write alike: the prior authorization (REF*G1), the claim
// identifier for transmission intermediaries (REF*D9) and the UB-04 condition codes (HI*BG).
#include "claims/ClaimBuilder.h"
#include "shell/PracticeContext.h"
#include "x12/ANSI5010Segments.h"

void ClaimBuilder::WritePriorAuthorizationRef(bool secondary, bool Diagnostic) {
  const std::string treatment =
      Text(qryClaim, secondary ? "Treatment_Authorization_63b" : "Treatment_Authorization_63a");
  const std::string value = treatment.empty() ? Text(qryClaim, "Prior Authorization No") : treatment;
  if (value.empty()) return;
  if (Diagnostic) {
    txtOutput.WriteLine(treatment.empty() ? "    Prior Authorization - Medisoft Treatment Auth Number Misc Tab"
                                          : "    Prior Authorization - Medisoft Treatment Auth Number Policy 1");
  }
  txtOutput.Write(SegREF("G1", value));
}

void ClaimBuilder::WriteClaimIdentifierRef(const std::string& claimNumber, bool Diagnostic) {
  // The listed submitter accounts of these clearinghouses share one submitter ID between
  // practices, which tell their claims apart by the practice's own prefix.
  const bool uniquePractice =
      !gUniquePracID.empty() &&
      ((gPartner == "CAREVU" && InCodeList(gUniquePracIDCareVuIDs, gSubmitterID)) ||
       (gPartner == "AVAILITY" && InCodeList(gUniquePracIDAvailityIDs, gSubmitterID)));
  if (Diagnostic) txtOutput.WriteLine("    Claim Identifier - Medisoft Claim Number ");
  txtOutput.Write(SegREF("D9", uniquePractice ? gUniquePracID + "-" + claimNumber : claimNumber));
}

void ClaimBuilder::AddMissingOriginalReference(const std::string& claimNumber, const std::string& frequency,
                                               const std::string& where) {
  AddError("Claim " + claimNumber + " has the frequency code " + frequency +
           " (replacement or void) but no original claim reference. Use " + where + ".");
}

void ClaimBuilder::WriteUBConditionCodes(bool Diagnostic) {
  if (Text(qryUBF, "Condition_Code18").empty()) return;
  if (Diagnostic) txtOutput.WriteLine("    Condition Information - Medisoft Condition Codes");
  std::vector<std::string> codes;
  for (int n = 18; n <= 28; ++n) codes.push_back(Text(qryUBF, "Condition_Code" + std::to_string(n)));
  txtOutput.Write(SegHICondition(codes));
}

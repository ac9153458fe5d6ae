// The practice database module's statements for Program Setup's claim status utilities and the
// Electronic Claims dialog's ICD version choice.
#include "shell/PracticeManagement.h"

void TfrmPracticeManagement::SetSetupStatements() {
  UpdateDiagVer.SQL.Clear();
  for (const char* line :
       {"Update MWINS", "Set [ICD 10 Effective Date] = '10/1/2015', [Diagnosis Code Set] = '3'"})
    UpdateDiagVer.SQL.Add(line);
  UpdateDiagVer9.SQL.Assign({"Update MWINS", "Set [ICD 10 Effective Date] = Null, [Diagnosis Code Set] = '2'",
                             "where [Diagnosis Code Set] = '1'"});
  UpdateDiagVer10b.SQL.Assign({"Update MWINS",
                               "Set [ICD 10 Effective Date] = '10/1/2015', [Diagnosis Code Set] = '3'",
                               "Where [Diagnosis Code Set] = '1'"});

  // Back to ready to send: primary claims billed electronically in the range that still have
  // an unpaid charge for insurance 1 and whose primary EDI receiver this program serves.
  qryClaimPrimaryBillingDate.SQL.Clear();
  for (const char* line : {"Update MWCLA",
                           "Set",
                           "MWCLA.\"Claim Status 1\" = '1'",
                           "Where",
                           "mwcla.\"Claim Status 1\" <> '1' and",
                           "mwcla.\"Primary Billing Date\" >= :bdat and",
                           "mwcla.\"Primary Billing Date\" <= :edat and",
                           "mwcla.\"Primary Billing Method\" = 'E' and",
                           "mwcla.\"Claim Number\" in",
                           "(Select Distinct",
                           "\"Claim Number\"",
                           "From MWTRN trn",
                           "where",
                           "trn.\"Transaction Type\" <= 'D' and",
                           "trn.\"Insurance 1 Responsible\" = True and",
                           "trn.\"Insurance 1 Paid\" = False)",
                           "and",
                           "mwcla.\"Claim Number\" in",
                           "(Select Distinct",
                           "cla.\"Claim Number\"",
                           "From MWCLA cla, MWECR ecr",
                           "where",
                           "cla.\"EMC Receiver 1\" = ecr.\"Code\" and",
                           "(ecr.\"Program File\" = :prog or ecr.\"Program File\" = :prog2))"})
    qryClaimPrimaryBillingDate.SQL.Add(line);
}

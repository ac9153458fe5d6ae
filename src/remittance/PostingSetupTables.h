#pragma once
// The posting set-up tables of the practice tables folder (gDataDir + "Quorvane/"), kept per
// Medisoft insurance carrier and shared by every workstation and EDI receiver of the practice:
//   PAYERIDS        a remembered payer identity (PayerID, PayerSecondID, BPR10, TRN03) and
//                   the carrier it stands for;
//   InsuranceCodes  the carrier's posting policy;
//   APADJS          what posting does with each adjustment group and reason code of a carrier;
//   APREMS          what posting does with each remark code of a carrier.
// Their indexes are not unique: the writers look a key up before they append. The 835 viewer
// creates the tables when they are missing and adds the columns of later versions.
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace postingsetup {

// The creation script of each table with its indexes; mkPayerIDs is the four together, in
// this order, and update_v1 the InsuranceCodes part (for folders made when only the other
// three existed).
std::vector<std::string> PayerIdsScript();
std::vector<std::string> InsuranceCodesScript();
std::vector<std::string> AdjustmentsScript();
std::vector<std::string> RemarksScript();
std::vector<std::string> CreateScript();

// Columns of later versions, each added with False in every existing row:
// update_v2 (APADJS.ApplyReversal), update_v3 (APADJS.ChallengeClaim), update_v5 (APREMS.WriteOff).
std::vector<std::string> ApplyReversalScript();
std::vector<std::string> ChallengeClaimScript();
std::vector<std::string> WriteOffScript();

// Points the disconnected connection at folder (created with any missing parent) and creates
// each of the four tables that the folder lacks; disconnects again. Another workstation doing
// the same at that moment is waited for. Throws db::DbError / std::runtime_error on failure.
void CreateMissing(db::Connection& connVelkar, const std::string& folder);

// Adds the later columns of APADJS and APREMS where they are missing (a missing table is left
// alone: CreateMissing makes it whole). The connection must point at the tables' folder.
void UpgradeAdjustments(db::Connection& connVelkar);  // update_v2, update_v3
void UpgradeRemarks(db::Connection& connVelkar);      // update_v5

}  // namespace postingsetup

#pragma once
// The working tables of one EOB: sixteen tables in the EOB's working folder (the ERA folder +
// the catalogue ID, with "-" and the chart prefix when the ERA options use one), filled once
// by the 835 reader and worked on by the review, posting, undo and reports of that EOB.
//
//   ERA1000   the EOB header (one row)          ERA2100  the claims (ID2100 from 1)
//   ERA2110   the service lines (ID2110 from 1) CAS2100  claim-level adjustments
//   CAS2110   line-level adjustments            ADJCODES the EOB's adjustment codes
//   REMCODES  the EOB's remark codes            AMT DTM QTY REF PER LQ MOA PLB MIA  segments
//
// Amount columns are Money (exact, four decimals); status texts are Char(30).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Connection.h"

namespace working {

// mkAutopostTables: the sixteen tables with their columns in order and their indexes.
std::vector<std::string> CreateScript();

// The tables' names in the order the script creates them.
const std::vector<std::string>& TableNames();

// Columns of later versions, each new logical False in every existing row:
// update_adjcodes_v1 (ADJCODES.ApplyReversal), update_adjcodes_v2 (ADJCODES.ChallengeClaim),
// update_ERA2100_v1 (ERA2100.CasePrintStatement, CaseSecondaryInsurance, MEDISOFT_CASENUMBER).
std::vector<std::string> AdjCodesReversalScript();
std::vector<std::string> AdjCodesChallengeScript();
std::vector<std::string> Era2100CaseScript();
// Runs each of the three where its column is missing. The connection points at the folder.
void Upgrade(db::Connection& conn);

// CAS2100Part, the parts of the claim-level adjustments on the claim's service lines (one row per
// CAS2100 row, named by its rowid in CasRow, and line of a claim the review lets post), with the
// entry numbers of what posting wrote for each part: Reduction_EntryNumber the part taken off the
// line's payment (it moves the deposit's unapplied amount), Adjustment_EntryNumber the part
// posted through its mapping like a line adjustment. Keyed by ID2100, ID2110, CasRow. Made by the
// first review that needs it, in the schema given ("main", or the working folder's alias).
std::vector<std::string> ClaimAdjustmentPartsScript(const std::string& schema);

// Statements that change the working tables in bulk:
// updtWorkingInsCode: InsuranceCode := :cod in ERA1000, ADJCODES, CAS2100, CAS2110, REMCODES.
std::vector<std::string> WorkingInsCodeStatement();
// updtADJCODES_ins, updtREMCodes_ins: InsuranceCode := :ins in ADJCODES, in REMCODES.
std::vector<std::string> AdjCodesInsStatement();
std::vector<std::string> RemCodesInsStatement();
// updt2110CAS_ApplySpecial: ERA2110 Apply False and PostingReason empty where PaymentAmount
// is 0; CAS2110 Apply False and PostingReason empty in every row.
std::vector<std::string> ApplySpecialStatement();
// updtResetChargeEntryNumber: Charge_EntryNumber := 0 where it exceeds :ent.
std::vector<std::string> ResetChargeEntryStatement();

// The working folder of the EOB id in the ERA folder eraFolder (ending with a separator):
// eraFolder + id, or + id + "-" + prefix when usePrefix; ends with a separator.
std::string WorkingFolder(const std::string& eraFolder, int64_t id, bool usePrefix,
                          const std::string& prefix);

// True when the folder holds a complete reading: its tables exist. The reader creates the
// tables in the same transaction as their rows, so a reading that stopped leaves none.
bool HoldsReading(db::Connection& conn);

}  // namespace working

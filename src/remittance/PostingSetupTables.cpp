/*
 * Builds SQL scripts as lists of text pieces and hands them to helpers that run them only where a
 * table or column is absent. A Create Table statement runs over several pieces up to its
 * semicolon, so their order matters. The creation scripts already hold the columns that the
 * upgrade scripts add, so a column added later belongs in both.
 */
#include "remittance/PostingSetupTables.h"

#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/db/SharedWrites.h"

namespace postingsetup {

// BPR11 and TRN04 are stored but are in neither index, so rows that differ only in these look
// alike to a search by IDS.
std::vector<std::string> PayerIdsScript() {
  return {
      "Create Table PAYERIDS(",
      "InsuranceCode Char( 10 ),",
      "PayerID Char( 80 ),",
      "PayerSecondID Char( 80 ),",
      "BPR10 Char( 10 ),",
      "BPR11 Char( 9 ),",
      "TRN03 Char( 10 ),",
      "TRN04 Char( 30 ) );",
      db::IndexStatement("PAYERIDS", "PRIMARY", "INSURANCECODE"),
      db::IndexStatement("PAYERIDS", "IDS", "PAYERID;PAYERSECONDID;BPR10;TRN03"),
  };
}

std::vector<std::string> InsuranceCodesScript() {
  return {
      "Create Table InsuranceCodes(",
      "InsuranceCode Char( 10 ),",
      "PaymentTakebackCode Char( 10 ),",
      "Apply1CentCharges Logical,",
      "UseAlternativeLookup Logical,",
      "WhenAdjustmentCausesCredit Char( 20 ),",
      "ModifyCrossOverStatus Logical,",
      "ApplyReversals Logical );",
      db::IndexStatement("InsuranceCodes", "PRIMARY", "INSURANCECODE"),
  };
}

// ChallengeClaim stands before ApplyReversal here, while an upgrade adds them the other way round.
// Column order can therefore differ between folders, so read and write these columns by name.
std::vector<std::string> AdjustmentsScript() {
  return {
      "Create Table APADJS(",
      "InsuranceCode Char( 10 ),",
      "GroupCode Char( 2 ),",
      "ReasonCode Char( 5 ),",
      "AdjustmentCode Char( 10 ),",
      "Apply Logical,",
      "ApplySecondary Logical,",
      "ApplyTertiary Logical,",
      "ApplyZeroPayment Logical,",
      "StatementNote Char( 128 ),",
      "ChallengeClaim Logical,",
      "ApplyReversal Logical );",
      db::IndexStatement("APADJS", "PRIMARY", "INSURANCECODE;GROUPCODE;REASONCODE"),
  };
}

std::vector<std::string> RemarksScript() {
  return {
      "Create Table APREMS(",      "InsuranceCode Char( 10 ),",
      "Qualifier Char( 2 ),",      "RemarkCode Char( 5 ),",
      "ApplyZeroPayment Logical,", "StatementNote Char( 128 ),",
      "WriteOff Logical );",       db::IndexStatement("APREMS", "PRIMARY", "INSURANCECODE;QUALIFIER;REMARKCODE"),
  };
}

std::vector<std::string> CreateScript() {
  std::vector<std::string> all;
  for (const auto& part : {PayerIdsScript(), InsuranceCodesScript(), AdjustmentsScript(), RemarksScript()}) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// The Alter must come first, since the Update names the new column; without the Update, old rows
// would hold Null instead of False.
std::vector<std::string> ApplyReversalScript() {
  return {"Alter Table APADJS Add Column ApplyReversal Logical;", "Update APADJS Set ApplyReversal = False;"};
}

std::vector<std::string> ChallengeClaimScript() {
  return {"Alter Table APADJS Add Column ChallengeClaim Logical;",
          "Update APADJS Set ChallengeClaim = False;"};
}

std::vector<std::string> WriteOffScript() {
  return {"Alter Table APREMS Add Column WriteOff Logical;", "Update APREMS Set WriteOff = False;"};
}

void CreateMissing(db::Connection& connVelkar, const std::string& folder) {
  // The path is changed only while disconnected. It still points at folder on return.
  connVelkar.Disconnect();
  connVelkar.SetConnectPath(folder);
  if (!os::ForceDirectories(folder)) {
    throw std::runtime_error("The folder " + folder + " cannot be created: " + os::LastFileError());
  }
  // Each name must match the one in its script's Create Table, because the check for a missing
  // table goes by this name.
  const std::pair<const char*, std::vector<std::string>> tables[] = {
      {"PAYERIDS", PayerIdsScript()},
      {"InsuranceCodes", InsuranceCodesScript()},
      {"APADJS", AdjustmentsScript()},
      {"APREMS", RemarksScript()},
  };
  // Tables are checked one by one, so after an error partway a second call creates just the
  // remaining ones.
  for (const auto& [table, script] : tables) db::CreateTableWhenMissing(connVelkar, table, script);
  connVelkar.Disconnect();
}

// Each column has its own check: a table with ApplyReversal but no ChallengeClaim gets just the
// second script, and its ApplyReversal values are not reset to False.
void UpgradeAdjustments(db::Connection& connVelkar) {
  db::AddColumnWhenMissing(connVelkar, "APADJS", "ApplyReversal", ApplyReversalScript());
  db::AddColumnWhenMissing(connVelkar, "APADJS", "ChallengeClaim", ChallengeClaimScript());
}

void UpgradeRemarks(db::Connection& connVelkar) {
  db::AddColumnWhenMissing(connVelkar, "APREMS", "WriteOff", WriteOffScript());
}

}  // namespace postingsetup

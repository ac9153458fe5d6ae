#include "shell/PracticeManagement.h"

#include <initializer_list>

#include "platform/db/SharedWrites.h"
#include "shell/PracticeContext.h"
#include "shell/SearchDialogs.h"

TfrmPracticeManagement* frmPracticeManagement = nullptr;

std::vector<std::string> UserStampStatement(const std::string& table,
                                            const std::vector<std::string>& condition) {
  std::vector<std::string> lines{"Update " + table, "Set \"User Code\" = :usr", "Where"};
  lines.insert(lines.end(), condition.begin(), condition.end());
  lines.push_back("and :usr <> ''");
  return lines;
}

int64_t StampUserCode(db::Connection& connection, const std::string& table,
                      const std::vector<std::string>& condition, const SqlParams& params,
                      const std::string& usr) {
  if (usr.empty()) return 0;
  db::Query stamp(&connection);
  stamp.SQL.Assign(UserStampStatement(table, condition));
  for (const auto& [name, value] : params) stamp.ParamByName(name).SetValue(value);
  stamp.ParamByName("usr").SetString(usr);
  return stamp.ExecSQL();
}

TfrmPracticeManagement::TfrmPracticeManagement()
    : qryEDIRec(&connMedisoftPM),
      qryOptions(&connMedisoftPM),
      updtEDIRec(&connMedisoftPM),
      qryEDI_ID(&connMedisoftPM),
      qryPractice(&connMedisoftPM),
      updtBillNotes(&connMedisoftPM),
      updtBillNotes835(&connMedisoftPM),
      qryFirstDocument(&connMedisoftPM),
      qryOptionsBillCode(&connMedisoftPM),
      qryClaimCommentwChart(&connMedisoftPM),
      updtAvailityCustID(&connMedisoftPM),
      UpdtUniquePracID(&connMedisoftPM),
      UpdateDiagVer(&connMedisoftPM),
      UpdateDiagVer9(&connMedisoftPM),
      UpdateDiagVer10b(&connMedisoftPM),
      qryClaimPrimaryBillingDate(&connMedisoftPM),
      updtV3(&connMedisoftPM),
      updtPPN_ow(&connMedisoftPM),
      updtPPN_now(&connMedisoftPM),
      updtPinQualifiers(&connMedisoftPMMU),
      qrySecurity(&connMedisoftPM),
      tblRejections(&connPostTransmit, "Rejectionstmp") {
  qryEDIRec.SQL.Assign({"Select * From MWECR where Code = :cod"});
  qryOptions.SQL.Assign({"Select * From MWOPT"});
  qryPractice.SQL.Assign({"Select *", "From MWPRA"});
  qrySecurity.SQL.Assign({"Select * From MWSEC"});
  updtAvailityCustID.SQL.Assign({"Update MWECR", "Set [Extra 4] = :cid", "Where", "[Code] = :cod"});
  UpdtUniquePracID.SQL.Assign({"Update MWECR", "Set [Extra 5] = :cid", "Where", "[Code] = :cod"});
  qryClaimCommentwChart.SQL.Assign({"Select", "\"Chart Number\",", "\"Claim Number\",", "\"Comment\"",
                                    "From MWCLA", "Where \"Claim Number\" = :clm",
                                    "and \"Chart Number\" = :chart"});
  SetBillingNoteStatements();
  SetSetupStatements();
  SetUtilityStatements();
  SetClaimStatusStatements();
  SetBillStatusStatements();
}

TfrmPracticeManagement::~TfrmPracticeManagement() = default;

void TfrmPracticeManagement::EnsureRejectionsTable() {
  // Checked again under the folder's write lock: of two workstations starting at once, one creates it.
  db::CreateTableWhenMissing(
      connPostTransmit, "Rejectionstmp",
      {"CREATE TABLE Rejectionstmp (ClaimNumber Char(15), Message Memo, Rejected Logical, SecondId Char(15));",
       "EXECUTE PROCEDURE sp_CreateIndex90( 'Rejectionstmp', 'Rejectionstmp.adi', 'CLAIMNUMBER', "
       "'ClaimNumber', '', 2, 512, NULL );"});
}

void TfrmPracticeManagement::PrepareUtilityConnection() {
  connMedisoftPMMU.Disconnect();
  connMedisoftPMMU.SetConnectPath(connMedisoftPM.ConnectPath);
}

void TfrmPracticeManagement::UpdtAVCID(const std::string& cod, const std::string& cid) {
  updtAvailityCustID.ClearParams();
  updtAvailityCustID.ParamByName("cod").SetString(cod);
  updtAvailityCustID.ParamByName("cid").SetString(cid);
  updtAvailityCustID.ExecSQL();
}

void TfrmPracticeManagement::UpdtUPracID2(const std::string& cod, const std::string& cid) {
  UpdtUniquePracID.ClearParams();
  UpdtUniquePracID.ParamByName("cod").SetString(cod);
  UpdtUniquePracID.ParamByName("cid").SetString(cid);
  UpdtUniquePracID.ExecSQL();
}

std::string TfrmPracticeManagement::SearchProvider() { return SearchProviderDialog(gDataPath); }

std::string TfrmPracticeManagement::SearchPatient() { return SearchPatientDialog(gDataPath); }

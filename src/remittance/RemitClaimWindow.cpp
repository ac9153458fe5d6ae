#include "remittance/RemitClaimWindow.h"

#include "shell/PracticeManagement.h"

TfrmRemitCLA* frmRemitCLA = nullptr;

TfrmRemitCLA::TfrmRemitCLA(QWidget* parent)
    : ui::Form(parent), qryERCLA(frmPracticeManagement ? &frmPracticeManagement->connMedisoftPM : nullptr) {
  setObjectName("frmRemitCLA");
  setWindowTitle("Claim Payment Detail");
  qryERCLA.SQL.Assign({"Select * From MWERC", "Where \"Chart Number\" = :chart and \"Claim Number\" = :clm"});
}

void TfrmRemitCLA::ShowDetail(int64_t, const std::string&) { ShowModal(); }

bool TfrmRemitCLA::CheckMinimum(int64_t inClaim, const std::string& inChart) {
  if (inClaim <= 0) return false;
  qryERCLA.Close();
  qryERCLA.ParamByName("chart").SetString(inChart);
  qryERCLA.ParamByName("clm").SetInteger(inClaim);
  qryERCLA.Open();
  return !qryERCLA.IsEmpty() && !qryERCLA.FieldByName("Adjudication Date").IsNull() &&
         !qryERCLA.FieldByName("Payer Amount Paid").IsNull();
}

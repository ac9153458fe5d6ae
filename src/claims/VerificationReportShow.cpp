// The builders' commands that show the verification report of their last build.
#include <stdexcept>

#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/EmcTables.h"
#include "claims/VerificationReport.h"

namespace {

TfrmReports& Reports() {
  if (!frmReports) throw std::runtime_error("The verification report window is not created.");
  return *frmReports;
}

}  // namespace

void Tfrm837p::PrintEMCProf(const emc::FileClaims* fileClaims) {
  TfrmReports& reports = Reports();
  reports.ShowEMCReport(emc::TablesFolder(), Options().cbPrinterPrompt->isChecked(), fileClaims);
}

void Tfrm837i::PrintEMCInst(const emc::FileClaims* fileClaims) {
  // The builder's own work-table connection points at the practice tables folder once it has
  // built; before its first build that folder is the one to read.
  const std::string folder = connVelkar.ConnectPath.empty() ? emc::TablesFolder() : connVelkar.ConnectPath;
  Reports().ShowEMCReport(folder, false, fileClaims);
}

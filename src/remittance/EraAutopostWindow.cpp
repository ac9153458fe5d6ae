#include "remittance/EraAutopostWindow.h"

#include "remittance/EraViewerWindow.h"
#include "remittance/WorkingTables.h"

Tfrm835Autopost* frm835Autopost = nullptr;

namespace {

// The charges of a chart on a date whose procedure code begins with the remitted one. A
// transaction is a charge when its type is one of 'A' to 'H'.
std::vector<std::string> ChargesOfChartDateAndProcedure() {
  return {
      "Select * From MWTRN",
      "Where \"Chart Number\" = :chart And \"Date From\" = :dat And Left(\"Procedure Code\", 5) = :proc",
      "And \"Transaction Type\" In ('A', 'B', 'C', 'D', 'E', 'F', 'G', 'H')",
  };
}

// The transactions applied to the charge :chg by the payer :wp with the amount :amt. Amounts
// are compared to the ten-thousandth, as they are kept.
std::vector<std::string> ApplicationsOfCharge(bool adjustmentsOnly) {
  std::vector<std::string> sql = {
      "Select t.\"Entry Number\", t.\"Transaction Type\" From MWPAX x",
      "Join MWTRN t On t.\"Entry Number\" = x.\"Payment Reference\"",
      "Where x.\"Charge Reference\" = :chg And Round(x.\"Payment Amount\", 4) = Round(:amt, 4)",
      "And t.\"Who Paid\" = :wp",
  };
  if (adjustmentsOnly) sql.push_back("And t.\"Transaction Type\" <> 'I'");
  return sql;
}

}  // namespace

Tfrm835Autopost::Tfrm835Autopost(QWidget* parent)
    : ui::Form(parent),
      tblERA1000(&connAutopostDir, "ERA1000"),
      tblERA2100(&connAutopostDir, "ERA2100"),
      tblERA2110(&connAutopostDir, "ERA2110"),
      tblERA2100CAS(&connAutopostDir, "CAS2100"),
      tblERA2110CAS(&connAutopostDir, "CAS2110"),
      tblERALQ(&connAutopostDir, "LQ"),
      tblERAADJCODES(&connAutopostDir, "ADJCODES"),
      tblADJCodes(&connAutopostDir, "ADJCODES"),
      tblERAREMCODES(&connAutopostDir, "REMCODES"),
      tblERA2110_MID(&connAutopostDir, "ERA2110"),
      tblMWTRN(&conn835APMedisoft, "MWTRN"),
      tblMWINS(&conn835APMedisoft, "MWINS"),
      tblInsuranceCodes(frm835View ? &frm835View->connVelkar : nullptr, "InsuranceCodes"),
      tblPayerIDs(frm835View ? &frm835View->connVelkar : nullptr, "PAYERIDS"),
      tblInsuranceCodesSetup(frm835View ? &frm835View->connVelkar : nullptr, "InsuranceCodes"),
      tblAPADJSSetup(frm835View ? &frm835View->connVelkar : nullptr, "APADJS"),
      qryAllTypesSetup(&conn835APMedisoft),
      qryAccount(&conn835APMedisoft),
      qryEntryNumber(&conn835APMedisoft),
      qryEntryNumberMod1(&conn835APMedisoft),
      qryEntryNumberMod2(&conn835APMedisoft),
      qryInsPayerIds(&conn835APMedisoft),
      updtCrossover(&conn835APMedisoft),
      qryCaseDetails(&conn835APMedisoft),
      qryPayDet(&conn835APMedisoft),
      qryAdjDet(&conn835APMedisoft),
      updtADJCODES_ins(&connAutopostDir),
      updtREMCodes_ins(&connAutopostDir),
      qryLastEntryNumber(&conn835APMedisoft),
      updtResetChargeEntryNumber(&connAutopostDir),
      qryChartFromClaimNumber(&conn835APMedisoft),
      updtCaseClaimNumber1(&conn835APMedisoft) {
  setObjectName("frm835Autopost");
  setWindowTitle("frm835Autopost");
  BuildControls();

  // The working folder belongs to the EOB under review, and the 835 viewer keeps every other
  // workstation out of it while the EOB is applied: its rows need no record locks.
  for (db::Table* t : {&tblERA1000, &tblERA2100, &tblERA2110, &tblERA2100CAS, &tblERA2110CAS, &tblERALQ,
                       &tblERAADJCODES, &tblADJCodes, &tblERAREMCODES, &tblERA2110_MID}) {
    t->RecordLocks = false;
  }
  // Each on its own index: the claims by ID2100, the lines, adjustments and remarks by
  // ID2100;ID2110, the mappings by carrier and code. The header has one row.
  for (db::Table* t : {&tblERA2100, &tblERA2110, &tblERA2100CAS, &tblERA2110CAS, &tblERALQ, &tblERAADJCODES,
                       &tblADJCodes, &tblERAREMCODES, &tblERA2110_MID}) {
    t->IndexName = "PRIMARY";
  }
  tblMWTRN.IndexName = "Entry Number";
  tblMWINS.IndexName = "CODE";
  // The carrier table stands on the EOB's carrier whenever both are open.
  tblMWINS.SetMaster(&tblERA1000, {"InsuranceCode"});
  // The charge table stands on the charge of the current service line whenever both are open.
  tblMWTRN.SetMaster(&tblERA2110, {"Charge_EntryNumber"});
  tblInsuranceCodes.IndexName = "PRIMARY";
  tblPayerIDs.IndexName = "PRIMARY";
  tblInsuranceCodesSetup.IndexName = "PRIMARY";
  tblAPADJSSetup.IndexName = "PRIMARY";

  qryAllTypesSetup.SQL.Assign({
      "Select \"Code 1\", Description, Type From MWPRO",
      "Where Type In ('P', 'T', 'U') And (Inactive Is Null Or Inactive = False)",
      "Order By \"Code 1\"",
  });
  qryAccount.SQL.Assign({"Select * From MWPAT Where \"Chart Number\" = :chart"});
  qryEntryNumber.SQL.Assign(ChargesOfChartDateAndProcedure());
  qryEntryNumberMod1.SQL.Assign(ChargesOfChartDateAndProcedure());
  qryEntryNumberMod1.SQL.Add("And \"Modifier 1\" = :Mod1");
  qryEntryNumberMod2.SQL.Assign(ChargesOfChartDateAndProcedure());
  qryEntryNumberMod2.SQL.Add("And \"Modifier 1\" = :Mod1 And \"Modifier 2\" = :Mod2");
  // Ordered by entry, so that the charges are shared out in the order they were entered.
  for (db::Query* q : {&qryEntryNumber, &qryEntryNumberMod1, &qryEntryNumberMod2}) q->SQL.Add("Order By \"Entry Number\"");
  qryInsPayerIds.SQL.Assign({
      "Select c.\"Claim Number\",",
      "IfNull(i1.PrimaryClaimsPayerID, '') As inspayer1,",
      "IfNull(i2.PrimaryClaimsPayerID, '') As inspayer2,",
      "IfNull(i3.PrimaryClaimsPayerID, '') As inspayer3",
      "From MWCLA c",
      "Left Outer Join MWINS i1 On i1.Code = c.\"Insurance Carrier 1\"",
      "Left Outer Join MWINS i2 On i2.Code = c.\"Insurance Carrier 2\"",
      "Left Outer Join MWINS i3 On i3.Code = c.\"Insurance Carrier 3\"",
      "Where c.\"Claim Number\" = :cla",
  });
  updtCrossover.SQL.Assign({
      "Update MWCAS Set \"Policy #2 Crossover Claim\" = :stat",
      "Where \"Case Number\" In (Select \"Case Number\" From MWCLA Where \"Claim Number\" = :cla And \"Chart Number\" = :chart)",
  });
  qryCaseDetails.SQL.Assign(
      {"Select \"Print Patient Statements\", \"Insurance Carrier #2\" From MWCAS Where \"Case Number\" = :cas"});
  qryPayDet.SQL.Assign(ApplicationsOfCharge(false));
  qryAdjDet.SQL.Assign(ApplicationsOfCharge(true));
  updtADJCODES_ins.SQL.Assign(working::AdjCodesInsStatement());
  updtREMCodes_ins.SQL.Assign(working::RemCodesInsStatement());
  qryLastEntryNumber.SQL.Assign({"Select Max([Entry Number]) LastEntry from mwtrn"});
  updtResetChargeEntryNumber.SQL.Assign(working::ResetChargeEntryStatement());
  qryChartFromClaimNumber.SQL.Assign(
      {"Select \"Claim Number\", \"Chart Number\" From MWCLA Where \"Claim Number\" = :clm"});
  updtCaseClaimNumber1.SQL.Assign({
      "Update MWCAS Set \"PC Claim Number 1\" = :clm",
      "Where \"Case Number\" In (Select \"Case Number\" From MWCLA Where \"Claim Number\" = :mclm)",
  });
  PrepareLedgerStatements();
  PrepareNoteStatements();
  PreparePostingStatements();
  PrepareRecordingStatements();
}

void Tfrm835Autopost::OpenEob() {
  for (db::Table* t : {&tblERA1000, &tblERA2100, &tblERA2110, &tblERA2100CAS, &tblERA2110CAS, &tblERALQ,
                       &tblERAADJCODES, &tblERAREMCODES, &tblMWTRN, &tblMWINS}) {
    t->Open();
  }
}

void Tfrm835Autopost::CloseEob() {
  for (db::Table* t : {&tblERA1000, &tblERA2100, &tblERA2110, &tblERA2100CAS, &tblERA2110CAS, &tblERALQ,
                       &tblERAADJCODES, &tblADJCodes, &tblERAREMCODES, &tblERA2110_MID, &tblMWTRN, &tblMWINS}) {
    t->Close();
  }
}


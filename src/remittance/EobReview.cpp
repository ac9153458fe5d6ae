// The review of an EOB before posting: for every remitted claim, its Medisoft patient, claim and
// charges and the payer sequence under which the EOB's carrier pays it; for every service line
// and line adjustment, whether posting may post it. The decisions go into the working tables'
// Status, PostingReason and Apply.
//
// The review walks the claims in ID2100 order with the working tables linked as master and
// detail: the lines follow the claim, the adjustments and remarks follow the line, their code
// mappings follow them, and the charge table follows the line's Charge_EntryNumber.
#include "remittance/EobReview.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "remittance/EobReaderParts.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/PostingStatus.h"
#include "remittance/WorkingValues.h"
#include "shell/ProgressWindow.h"

namespace {

using db::Currency;
using db::Table;
using db::Value;

using working::Flag;
using working::Money;
using working::Number;
using working::Put;
using working::Text;

bool IsChargeType(const std::string& type) { return type.size() == 1 && type[0] >= 'A' && type[0] <= 'H'; }

}  // namespace

eobreview::Options eobreview::ReadOptions() {
  Options o;
  if (!frm835Setup) return o;
  o.usePrefix = frm835Setup->cbUsePrefix->isChecked();
  o.prefix = frm835Setup->edtPrefix->text().toStdString();
  o.procCode1 = frm835Setup->cbProcCode1->isChecked();
  o.applyPaymentWithLevelAdjs = frm835Setup->cbApplyPaymentWithLevelAdjs->isChecked();
  o.applyMMAdjPay = frm835Setup->cbApplyMMAdjPay->isChecked();
  return o;
}

// The claim status code (CLP02) of the claim, read as a whole number.
int Tfrm835Autopost::Review::ClaimStatusCode() {
  const std::string text = Text(Claim(), "ClaimStatus");
  const std::optional<int32_t> code = eobreader::WholeNumber(text);
  if (!code) {
    throw std::runtime_error("The claim " + Text(Claim(), "PatientControl") +
                             " of this EOB has the claim status code \"" + text +
                             "\", which is not a number. The review stopped there.");
  }
  return *code;
}

// The procedure code of a service line: the submitted code when the options say so and the
// line has one, else the adjudicated code.
std::string Tfrm835Autopost::Review::Procedure(const Table& line) const {
  if (opt.procCode1) {
    std::string submitted = Text(line, "ProcedureCode1");
    if (!submitted.empty()) return submitted;
  }
  return Text(line, "ProcedureCode");
}

Tfrm835Autopost::Review::Match Tfrm835Autopost::Review::Compare(const std::string& procedure) {
  Match m;
  if (!HasCharge()) return m;
  m.chart = Text(Charge(), "Chart Number") == chart;
  m.date = Charge().FieldByName("Date From").AsDate() == Line().FieldByName("DateFrom").AsDate();
  m.procedure = Text(Charge(), "Procedure Code").substr(0, 5) == procedure;
  m.charge = IsChargeType(Text(Charge(), "Transaction Type"));
  return m;
}

void Tfrm835Autopost::Review::ReviewClaim() {
  sequence = 0;
  if (opt.usePrefix && Text(Claim(), "PatientControl").compare(0, opt.prefix.size(), opt.prefix) != 0) {
    Put(Claim(),
        {{"Status", posting::kCanNotBePosted}, {"PostingReason", posting::kPrefixMismatch}, {"ClmSeq", 0}});
    Advance();
    return;
  }
  Advance();
  chart = db::RTrim(Text(Claim(), "PatientControl").substr(0, 8));
  w.qryAccount.Close();
  w.qryAccount.ParamByName("chart").SetString(chart);
  w.qryAccount.Open();
  const bool patientFound = !w.qryAccount.IsEmpty();
  w.qryAccount.Close();
  if (!patientFound) {
    Put(Claim(), {{"Status", posting::kCanNotBePosted}, {"PostingReason", posting::kChartNotFound}});
  } else {
    ClaimStatus();
    ClaimLevelAdjustments();
    for (Line().First(); !Line().Eof(); Line().Next()) FirstPassLine();
  }
  SecondPass();
}

void Tfrm835Autopost::Review::Advance() {
  if (!frmProgress) return;
  frmProgress->gCurrent->AddProgress(1);
  frmProgress->BringToFront();
  ui::ProcessMessages();
}

void Tfrm835Autopost::Review::ClaimStatus() {
  const int code = ClaimStatusCode();
  if (code == 1 || code == 19)
    sequence = 1;
  else if (code == 2 || code == 20)
    sequence = 2;
  else if (code == 3 || code == 21)
    sequence = 3;
  if (sequence != 0 || (code == 22 && pol.applyReversals)) {
    Put(Claim(), {{"Status", posting::kCanBePosted}, {"PostingReason", ""}, {"ClmSeq", sequence}});
  } else {
    Put(Claim(),
        {{"Status", posting::kCanNotBePosted}, {"PostingReason", posting::kNonPayment}, {"ClmSeq", 0}});
  }
}

// Adjustments of the whole claim cannot be shared out over several lines.
void Tfrm835Autopost::Review::ClaimLevelAdjustments() {
  if (w.tblERA2100CAS.IsEmpty() || Line().RecordCount() <= 1 || opt.applyPaymentWithLevelAdjs) return;
  Put(Claim(), {{"Status", posting::kCanNotBePosted},
                {"PostingReason", posting::kClaimLevelAdjustments},
                {"ClmSeq", 0}});
}

void Tfrm835Autopost::Review::SetLine(const char* reason, const char* status, bool refuse) {
  if (refuse) {
    Put(Line(), {{"PostingReason", reason}, {"Status", status}, {"Apply", false}});
  } else {
    Put(Line(), {{"PostingReason", reason}, {"Status", status}});
  }
}

void Tfrm835Autopost::Review::FoundEntry(const char* reason, int64_t entry) {
  Put(Line(), {{"PostingReason", reason}, {"Status", posting::kCanBePosted}, {"Charge_EntryNumber", entry}});
}

// Runs one of the charge searches for the line; the query stays open on its result.
int Tfrm835Autopost::Review::SearchCharges(db::Query& q, const std::string& procedure, bool mod1, bool mod2) {
  q.Close();
  q.ParamByName("chart").SetString(chart);
  q.ParamByName("dat").SetDate(Line().FieldByName("DateFrom").AsDate());
  q.ParamByName("proc").SetString(procedure);
  if (mod1) q.ParamByName("Mod1").SetString(Text(Line(), "Mod1"));
  if (mod2) q.ParamByName("Mod2").SetString(Text(Line(), "Mod2"));
  q.Open();
  return q.RecordCount();
}

void Tfrm835Autopost::Review::FirstPassLine() {
  const std::string procedure = Procedure(Line());
  const int64_t entry = Number(Line(), "Charge_EntryNumber");
  if (HasCharge()) {
    if (pol.useAlternativeLookup && !Compare(procedure).All()) {
      const int n = SearchCharges(w.qryEntryNumber, procedure, false, false);
      if (n == 1)
        FoundEntry(posting::kFoundByQuery, Number(w.qryEntryNumber, "Entry Number"));
      else if (n > 1)
        SetLine(posting::kMultipleCharges, posting::kCanNotBePosted, true);
      else
        SetLine(posting::kNotFoundByQuery, posting::kCanNotBePosted, true);
    }
  } else if (entry > 0 && !pol.useAlternativeLookup) {
    SetLine(posting::kChargeNotFound, posting::kCanNotBePosted, true);
  } else if (pol.useAlternativeLookup) {
    AlternativeLookup(procedure);
  }
  w.qryEntryNumber.Close();
  Link(procedure);
}

// The charge found from the patient, date, procedure and modifiers of the line.
void Tfrm835Autopost::Review::AlternativeLookup(const std::string& procedure) {
  const int n = SearchCharges(w.qryEntryNumber, procedure, false, false);
  if (n == 1) {
    FoundEntry(posting::kFoundByQuery, Number(w.qryEntryNumber, "Entry Number"));
    return;
  }
  if (n == 0) {
    SetLine(posting::kNotFoundByQuery, posting::kCanNotBePosted, true);
    return;
  }
  if (!Text(Line(), "Mod1").empty()) {
    const int n1 = SearchCharges(w.qryEntryNumberMod1, procedure, true, false);
    if (n1 == 1) {
      FoundEntry(posting::kFoundByQueryM1, Number(w.qryEntryNumberMod1, "Entry Number"));
    } else if (!Text(Line(), "Mod2").empty()) {
      if (SearchCharges(w.qryEntryNumberMod2, procedure, true, true) == 1) {
        FoundEntry(posting::kFoundByQueryM2, Number(w.qryEntryNumberMod2, "Entry Number"));
      } else {
        SetLine(posting::kNotFoundByQueryM2, posting::kCanNotBePosted, true);
      }
      w.qryEntryNumberMod2.Close();
    } else {
      SetLine(posting::kNotFoundByQueryM1, posting::kCanNotBePosted, true);
    }
    w.qryEntryNumberMod1.Close();
  }
  if (Text(Line(), "Status") != posting::kCanBePosted) BestGuess(procedure);
}

// Several charges of the patient, date and procedure, and as many lines of this claim with
// that procedure and date: the lines without a charge yet take the charges in the order the
// search found them. The lines are chosen by their values, compared here, never by a filter
// written from the remitted codes.
void Tfrm835Autopost::Review::BestGuess(const std::string& procedure) {
  Table& mid = w.tblERA2110_MID;
  if (!mid.Active()) mid.Open();
  const Value claimId = Line().FieldByName("ID2100").AsValue();
  const db::Date date = Line().FieldByName("DateFrom").AsDate();
  mid.SetRange({claimId}, {claimId});
  std::vector<int> same;
  for (mid.First(); !mid.Eof(); mid.Next()) {
    if (Procedure(mid) == procedure && mid.FieldByName("DateFrom").AsDate() == date)
      same.push_back(mid.RecNo());
  }
  db::Query& charges = w.qryEntryNumber;
  if (static_cast<int>(same.size()) != charges.RecordCount()) return;
  size_t k = 0;
  for (charges.First(); !charges.Eof() && k < same.size(); charges.Next()) {
    mid.SetRecNo(same[k]);
    if (Number(mid, "Charge_EntryNumber") > 0) {
      ++k;
    } else if (charges.FieldByName("Date From").AsDate() == date &&
               Text(charges, "Procedure Code") == procedure && Text(charges, "Chart Number") == chart) {
      Put(mid, {{"Charge_EntryNumber", Number(charges, "Entry Number")},
                {"PostingReason", posting::kFoundByBestGuess}});
      ++k;
    }
  }
  // The line under review sees what the guess wrote, and the charge table its new charge.
  Line().Refresh();
}

// The line's charge decides the Medisoft claim of the remitted claim and the payer sequence.
void Tfrm835Autopost::Review::Link(const std::string& procedure) {
  if (!HasCharge()) return;
  const Match m = Compare(procedure);
  if (m.All()) {
    LinkClaim();
  } else if (!m.chart) {
    return;
  } else if (!m.charge) {
    SetLine(posting::kInvalidTransactionType, posting::kCanNotBePosted, false);
  } else if (!m.date) {
    SetLine(posting::kDateMismatch, posting::kCanNotBePosted, false);
  }
}

void Tfrm835Autopost::Review::LinkClaim() {
  const int64_t medisoftClaim = Number(Charge(), "Claim Number");
  const std::string medisoftChart = Text(Charge(), "Chart Number");
  const int64_t medisoftCase = Number(Charge(), "Case Number");
  Put(Claim(), {{"Medisoft_ClaimNumber", medisoftClaim},
                {"Medisoft_ChartNumber", medisoftChart},
                {"Medisoft_CaseNumber", medisoftCase}});
  PayerSequence(medisoftClaim);
  const int clmSeq = static_cast<int>(Number(Claim(), "ClmSeq"));
  if (clmSeq != sequence) {
    if (opt.applyMMAdjPay && ClaimStatusCode() == 1 && sequence == 2) {
      Put(Claim(), {{"ClmSeq", sequence}, {"ClaimStatus", "2"}});
    } else {
      Put(Claim(), {{"ClmSeq", sequence}});
    }
  }
  if (sequence == 1 && pol.modifyCrossOverStatus) {
    w.updtCrossover.ParamByName("stat").SetBoolean(Text(Claim(), "ClaimStatus") == "19");
    w.updtCrossover.ParamByName("cla").SetInteger(medisoftClaim);
    w.updtCrossover.ParamByName("chart").SetString(medisoftChart);
    w.updtCrossover.ExecSQL();
  }
  db::Query& details = w.qryCaseDetails;
  details.Close();
  details.ParamByName("cas").SetInteger(medisoftCase);
  details.Open();
  if (sequence == 1) {
    Put(Claim(), {{"CasePrintStatement", Flag(details, "Print Patient Statements")},
                  {"CaseSecondaryInsurance", Text(details, "Insurance Carrier #2")}});
  } else {
    Put(Claim(), {{"CasePrintStatement", Flag(details, "Print Patient Statements")}});
  }
  details.Close();
}

// Which of the claim's three carriers the EOB's carrier is, by the carriers' payer IDs. A
// payer ID that is empty, on either side, names no carrier: the sequence the claim status
// code gave then stands.
void Tfrm835Autopost::Review::PayerSequence(int64_t medisoftClaim) {
  const std::string payerId = w.tblMWINS.IsEmpty() ? std::string() : Text(w.tblMWINS, "PrimaryClaimsPayerID");
  db::Query& q = w.qryInsPayerIds;
  q.Close();
  q.ParamByName("cla").SetInteger(medisoftClaim);
  q.Open();
  auto is = [&](const char* slot) { return !payerId.empty() && !q.IsEmpty() && Text(q, slot) == payerId; };
  const bool first = is("inspayer1"), second = is("inspayer2"), third = is("inspayer3");
  q.Close();
  if (sequence == 1) {
    if (first)
      sequence = 1;
    else if (second)
      sequence = 2;
    else if (third)
      sequence = 3;
  } else if (sequence == 2) {
    if (second)
      sequence = 2;
    else if (first)
      sequence = 1;
    else if (third)
      sequence = 3;
  } else {
    if (third) return;
    if (first)
      sequence = 1;
    else if (second)
      sequence = 2;
  }
}

void Tfrm835Autopost::LinkForReview() {
  tblERA2110.SetMaster(&tblERA2100, {"ID2100"});
  tblERA2100CAS.SetMaster(&tblERA2100, {"ID2100"});
  tblERA2110CAS.SetMaster(&tblERA2110, {"ID2100", "ID2110"});
  tblERALQ.SetMaster(&tblERA2110, {"ID2100", "ID2110"});
  tblERAADJCODES.SetMaster(&tblERA2110CAS, {"InsuranceCode", "GroupCode", "ReasonCode"});
  tblERAREMCODES.SetMaster(&tblERALQ, {"InsuranceCode", "Qualifier", "RemarkCode"});
  for (db::Table* t : {&tblERA1000, &tblERA2100, &tblERA2110, &tblERA2100CAS, &tblERA2110CAS, &tblERALQ,
                       &tblERAADJCODES, &tblERAREMCODES, &tblMWTRN, &tblMWINS}) {
    if (!t->Active()) t->Open();
  }
}

void Tfrm835Autopost::UnlinkAfterReview() {
  for (db::Table* t :
       {&tblERA2110, &tblERA2100CAS, &tblERA2110CAS, &tblERALQ, &tblERAADJCODES, &tblERAREMCODES}) {
    t->ClearMaster();
  }
  tblERA2110_MID.Close();
}

void Tfrm835Autopost::RunLinked(const std::function<void()>& run, const std::function<void()>& after) {
  cxGrid1->setEnabled(false);
  auto finish = [&] {
    UnlinkAfterReview();
    cxGrid1->setEnabled(true);
    after();
  };
  try {
    LinkForReview();
    run();
  } catch (...) {
    // The error is the one to show; putting the window back must not hide it.
    try {
      finish();
    } catch (const std::exception&) {
    }
    throw;
  }
  finish();
}

void Tfrm835Autopost::ReviewData() {
  // A posting or undo that ended between its two files' commits left marks the ledger does not
  // hold, or lost some it does: the review decides on what the ledger holds.
  AgreeWithLedger();
  RunLinked(
      [this] {
        tblPayerIDs.Open();
        tblInsuranceCodes.Open();
        Review review{*this, eobreview::ReadOptions(), eobreview::Policy{}, "", 0};
        tblERA1000.First();
        if (tblInsuranceCodes.FindKey({Value(Text(tblERA1000, "InsuranceCode"))})) {
          review.pol.applyReversals = Flag(tblInsuranceCodes, "ApplyReversals");
          review.pol.useAlternativeLookup = Flag(tblInsuranceCodes, "UseAlternativeLookup");
          review.pol.modifyCrossOverStatus = Flag(tblInsuranceCodes, "ModifyCrossOverStatus");
          review.pol.apply1CentCharges = Flag(tblInsuranceCodes, "Apply1CentCharges");
        } else {
          ui::ShowMessage("Code Not found");
        }
        memReversedTrans.clear();
        if (frmProgress) {
          frmProgress->gTotal->setVisible(false);
          frmProgress->gCurrent->SetMinValue(0);
          frmProgress->gCurrent->SetMaxValue(tblERA2100.RecordCount());
          frmProgress->gCurrent->SetProgress(0);
          frmProgress->Label1->setText("Reviewing 835 Content.");
          frmProgress->Show();
        }
        // Each claim is reviewed whole or not at all: its rows are written in one transaction of
        // the working folder, which also spares a disk write per row.
        for (tblERA2100.First(); !tblERA2100.Eof(); tblERA2100.Next()) {
          db::Connection::Transaction claim(connAutopostDir);
          review.ReviewClaim();
          claim.Commit();
        }
      },
      [this] {
        tblPayerIDs.Close();
        tblInsuranceCodes.Close();
        CollapseGrid();
        if (frmProgress) {
          frmProgress->gTotal->setVisible(true);
          frmProgress->Close();
        }
      });
}

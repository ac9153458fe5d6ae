// Recording the primary payer's adjudication of an EOB into the practice's remittance tables: one
// MWERC row per claim (the claim's amounts, adjudication date, MOA values, its own AMT amounts and
// its claim-level adjustment groups) and the MWERT adjustment groups and allowed amount of each of
// its charges. The secondary claim builders read them back for the other-payer loops.
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/PostingStatus.h"
#include "remittance/WorkingValues.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"

namespace {

using db::Table;

// Slots of one adjustment group, and claim-level groups an MWERC row holds.
constexpr int kSlots = 6;
constexpr int kClaimGroups = 6;

using working::Text;

// The value of a money column into another, exactly; a null stays null.
void CopyMoney(Table& to, const std::string& column, const db::DataSet& from, const char* field) {
  const db::Field f = from.FieldByName(field);
  if (f.IsNull()) to.FieldByName(column).Clear();
  else to.FieldByName(column).SetCurrency(f.AsCurrency());
}

// A remitted quantity as whole units: to the nearest whole number, halves to the even one
// (2.5 -> 2, 3.5 -> 4). No quantity, or one that is no finite number of a sensible size (the
// payer's file is not to be trusted), leaves the units empty.
void SetUnits(Table& to, const std::string& column, const db::DataSet& from) {
  const db::Field f = from.FieldByName("Quantity");
  db::Field units = to.FieldByName(column);
  if (f.IsNull()) return units.Clear();
  const double q = f.AsFloat();
  if (!std::isfinite(q) || std::fabs(q) > 1e9) return units.Clear();
  double whole = std::floor(q);
  const double rest = q - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  units.SetInteger(static_cast<int64_t>(whole));
}

// Slot k of an adjustment group: reason code, amount and units of the adjustment row `cas`.
void FillSlot(Table& to, const std::string& prefix, int k, const db::DataSet& cas) {
  const std::string n = std::to_string(k);
  to.FieldByName(prefix + "Reason Code " + n).SetString(Text(cas, "ReasonCode"));
  CopyMoney(to, prefix + "Amount " + n, cas, "AdjustmentAmount");
  SetUnits(to, prefix + "Units " + n, cas);
}

// The claim's own AMT qualifiers and the MWERC column each sets.
const char* AmountColumn(const std::string& qualifier) {
  if (qualifier == "AU") return "Coverage Amount";
  if (qualifier == "D8") return "Discount Amount";
  if (qualifier == "DY") return "Per Day Limit";
  if (qualifier == "F5") return "Patient Amount Paid";
  if (qualifier == "T") return "Tax";
  if (qualifier == "T2") return "Pre-Tax Claim Total";
  return nullptr;
}

}  // namespace

struct Tfrm835Autopost::Recording {
  explicit Recording(Tfrm835Autopost& window) : w(window) {
    usePrefix = frm835Setup && frm835Setup->cbUsePrefix->isChecked();
    prefix = frm835Setup ? frm835Setup->edtPrefix->text().toStdString() : std::string();
  }
  Tfrm835Autopost& w;
  bool usePrefix = false;
  std::string prefix;

  // The claim being recorded.
  std::string chart;
  int64_t claimNumber = 0;

  Table& Claim() { return w.tblERA2100; }
  Table& Line() { return w.tblERA2110; }
  Table& Charge() { return w.tblMWTRN; }

  void Claims() {
    if (frmProgress) frmProgress->gCurrent->Restart(Claim().RecordCount());
    for (Claim().First(); !Claim().Eof(); Claim().Next()) {
      if (usePrefix && Text(Claim(), "PatientControl").compare(0, prefix.size(), prefix) != 0) continue;
      if (frmProgress) {
        frmProgress->gCurrent->AddProgress(1);
        frmProgress->BringToFront();
        frmProgress->Label1->setText("Recording 835 Content.");
        frmProgress->gTotal->Restart(Line().RecordCount());
        frmProgress->Show();
      }
      ui::ProcessMessages();
      if (!Eligible()) continue;
      try {
        db::Connection::Transaction t(w.conn835APMedisoft);
        RecordClaim();
        t.Commit();
      } catch (...) {
        // Rolled back by now: the claim keeps the rows it had.
        ForgetClaimWrites();
        throw;
      }
    }
  }

  // The claims whose primary adjudication this EOB is: processed as primary by the claim's
  // primary carrier, matched to a claim of the practice, and postable at least in part.
  bool Eligible() {
    const std::string clp02 = Text(Claim(), "ClaimStatus");
    const db::Field seq = Claim().FieldByName("ClmSeq");
    chart = Text(Claim(), "Medisoft_ChartNumber");
    const db::Field number = Claim().FieldByName("Medisoft_ClaimNumber");
    claimNumber = number.IsNull() ? 0 : number.AsInteger();
    return (clp02 == "1" || clp02 == "19") && !seq.IsNull() && seq.AsInteger() == 1 && claimNumber > 0 &&
           !chart.empty() &&
           (Text(Claim(), "Status") == posting::kCanBePosted ||
            Text(Claim(), "PostingReason") == posting::kNotCompletelyPosted);
  }

  // The rolled-back writes are gone from the database; the tables forget what they hold of them.
  void ForgetClaimWrites() {
    for (Table* t : {&w.tblMWERC, &w.tblMWERT, &Charge()}) {
      try {
        if (Editing(*t)) t->Cancel();
        if (t == &Charge() && t->Active()) t->Refresh();
      } catch (const std::exception&) {
        // The error that ended the run is the one to report.
      }
    }
  }

  void RecordClaim() {
    w.delERC.ParamByName("clm").SetInteger(claimNumber);
    w.delERC.ParamByName("chart").SetString(chart);
    w.delERC.ExecSQL();
    Table& erc = w.tblMWERC;
    erc.Append();
    erc.FieldByName("Claim Number").SetInteger(claimNumber);
    erc.FieldByName("Chart Number").SetString(chart);
    erc.FieldByName("Adjudication Date").SetDate(w.tblERA1000.FieldByName("PaymentDate").AsDate());
    CopyMoney(erc, "Payer Amount Paid", Claim(), "TotalPaymentAmount");
    CopyMoney(erc, "Patient Responsible", Claim(), "PatientResponsibility");
    ClaimMoa();
    ClaimAmounts();
    ClaimGroups();
    erc.Post();
    for (Line().First(); !Line().Eof(); Line().Next()) RecordLine();
  }

  void ClaimMoa() {
    Table& moa = w.tblERAMOA;
    if (moa.IsEmpty()) return;
    moa.First();
    Table& erc = w.tblMWERC;
    if (!moa.FieldByName("ReimbursementRate").IsNull())
      erc.FieldByName("Reimbursement Rate").SetFloat(moa.FieldByName("ReimbursementRate").AsFloat());
    CopyMoney(erc, "HCPCS Payable", moa, "HCPCSPayableAmount");
    CopyMoney(erc, "ESRD Paid", moa, "ESRDPaymentAmount");
    for (int k = 1; k <= 5; ++k) {
      const std::string code = Text(moa, ("RemarkCode" + std::to_string(k)).c_str());
      if (!code.empty()) erc.FieldByName("Remark Code " + std::to_string(k)).SetString(code);
    }
  }

  // Only the claim's own AMT rows (those of no service line): a line's tax or total is not the
  // claim's. A later row of a qualifier replaces an earlier one.
  void ClaimAmounts() {
    Table& amt = w.tblERAAMT;
    for (amt.First(); !amt.Eof(); amt.Next()) {
      const db::Field line = amt.FieldByName("ID2110");
      if (!line.IsNull() && line.AsInteger() != 0) continue;
      if (const char* column = AmountColumn(Text(amt, "Qualifier"))) CopyMoney(w.tblMWERC, column, amt, "IT");
    }
  }

  // Consecutive adjustments of one group code share a group of six slots; another code, or a
  // seventh adjustment, opens the next group. What does not fit in the last group is dropped.
  void ClaimGroups() {
    Table& cas = w.tblERA2100CAS;
    int group = 0, slot = kSlots;
    std::string code;
    for (cas.First(); !cas.Eof(); cas.Next()) {
      const std::string rowCode = Text(cas, "GroupCode");
      if (group == 0 || rowCode != code || slot == kSlots) {
        if (group == kClaimGroups) return;
        ++group;
        slot = 0;
        code = rowCode;
        w.tblMWERC.FieldByName(std::to_string(group) + " Group Code").SetString(code);
      }
      FillSlot(w.tblMWERC, std::to_string(group) + " ", ++slot, cas);
    }
  }

  // A line is recorded only when its charge is one of this claim: a line the review did not match,
  // or matched to a charge of another claim or patient, leaves every charge's rows as they are.
  void RecordLine() {
    const db::Field entryField = Line().FieldByName("Charge_EntryNumber");
    const int64_t entry = entryField.IsNull() ? 0 : entryField.AsInteger();
    if (entry <= 0 || Charge().IsEmpty()) return;
    const db::Field chargeClaim = Charge().FieldByName("Claim Number");
    if (Text(Charge(), "Chart Number") != chart || chargeClaim.IsNull() || chargeClaim.AsInteger() != claimNumber)
      return;
    w.delERT.ParamByName("ent").SetInteger(entry);
    w.delERT.ParamByName("chart").SetString(chart);
    w.delERT.ExecSQL();

    working::EditStamped(Charge(), gUserCode, [&] { CopyMoney(Charge(), "Allowed Amount", Line(), "AllowedAmount"); });

    Table& cas = w.tblERA2110CAS;
    Table& ert = w.tblMWERT;
    int slot = kSlots;
    std::string code;
    for (cas.First(); !cas.Eof(); cas.Next()) {
      const std::string rowCode = Text(cas, "GroupCode");
      if (ert.GetState() != Table::State::Insert || rowCode != code || slot == kSlots) {
        ert.Post();
        ert.Append();
        ert.FieldByName("Claim Number").SetInteger(claimNumber);
        ert.FieldByName("Chart Number").SetString(chart);
        ert.FieldByName("Entry Number").SetInteger(entry);
        ert.FieldByName("Group Code").SetString(rowCode);
        code = rowCode;
        slot = 0;
      }
      FillSlot(ert, "", ++slot, cas);
    }
    ert.Post();
  }
};

void Tfrm835Autopost::PrepareRecordingStatements() {
  // The EOB's own rows, as the other working tables: no record locks, on their own index.
  for (Table* t : {&tblERAMOA, &tblERAAMT}) {
    t->RecordLocks = false;
    t->IndexName = "PRIMARY";
  }
  delERC.SQL.Assign({"Delete From MWERC Where \"Claim Number\" = :clm And \"Chart Number\" = :chart"});
  delERT.SQL.Assign({"Delete From MWERT Where \"Entry Number\" = :ent And \"Chart Number\" = :chart"});
}

void Tfrm835Autopost::Record835() {
  CollapseGrid();
  if (!tblERA1000.Active()) OpenEob();
  if (Editing(tblERA1000)) tblERA1000.Post();
  tblERA1000.First();
  if (tblERA1000.IsEmpty() || Text(tblERA1000, "InsuranceCode").empty()) {
    ui::ShowMessage("Unable to post EOB, Insurance Company Unknown");
    return;
  }
  Recording recording(*this);
  // The remarks and the code mappings play no part here: closed, they do not follow every line.
  std::vector<Table*> unused;
  for (Table* t : {&tblERALQ, &tblERAADJCODES, &tblERAREMCODES})
    if (t->Active()) unused.push_back(t);
  RunLinked(
      [&] {
        for (Table* t : unused) t->Close();
        for (Table* t : {&tblERAMOA, &tblERAAMT}) t->SetMaster(&tblERA2100, {"ID2100"});
        for (Table* t : {&tblERAMOA, &tblERAAMT, &tblMWERC, &tblMWERT}) t->Open();
        recording.Claims();
      },
      [&] {
        for (Table* t : {&tblERAMOA, &tblERAAMT, &tblMWERC, &tblMWERT}) t->Close();
        for (Table* t : {&tblERAMOA, &tblERAAMT}) t->ClearMaster();
        for (Table* t : unused) t->Open();
        if (frmProgress) frmProgress->Close();
      });
}

// The auto-post window's entry for an EOB (ShowDetails) and its commands: the adjustment review
// again, the prints, the corrections of the claims the review left undecided, the removal of
// charge identifiers, and the deposit reference.
#include <charconv>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "remittance/EobReportWindow.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "shell/PracticeContext.h"
#include "shell/SearchDialogs.h"

namespace {

// The text as a whole number (an Integer, as Medisoft numbers its claims); nothing else is one.
bool ReadInteger(const std::string& text, int& out) {
  // from_chars skips no blanks and takes no plus sign, and it reports an error for a number too
  // large for an int. The test for next at the end refuses trailing text: "123A" reads as 123 but
  // stops at the "A". out may then already hold 123, so it counts only when the result is true.
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, out);
  return !text.empty() && error == std::errc() && next == end;
}

}  // namespace

// Insert counts as well as Edit: in both states the table holds a row that is not stored yet,
// which callers post or cancel before they go on.
bool Tfrm835Autopost::Editing(const db::Table& t) {
  return t.GetState() == db::Table::State::Edit || t.GetState() == db::Table::State::Insert;
}

// The result of the adjustment window decides what follows. Yes returns without showing this
// window, OK shows it with Post enabled, and any other result shows it with Post disabled. With
// proc false the adjustment window is not run, so the result cleared at the start is the one read
// and Post stays disabled.
void Tfrm835Autopost::ShowDetails(bool proc, const std::string& Inscode) {
  // What an earlier use of the window or the list ended with says nothing about this EOB.
  ClearModalResult();
  if (frm835Adjs) frm835Adjs->ClearModalResult();
  for (db::Table* t : {&tblPayerIDs, &tblInsuranceCodes}) {
    t->Close();
    t->Open();
  }
  tbPost->setEnabled(false);
  if (!tblERA1000.Active()) OpenEob();

  // The header is rewritten only when its carrier differs from Inscode. The stored code loses its
  // trailing blanks first, so "AB1  " equals "AB1" and causes no write.
  tblERA1000.First();
  if (!tblERA1000.IsEmpty() && db::RTrim(tblERA1000.FieldByName("InsuranceCode").AsString()) != Inscode) {
    tblERA1000.Edit();
    tblERA1000.FieldByName("InsuranceCode").SetString(Inscode);
    tblERA1000.Post();
  }
  tblInsuranceCodes.FindKey({db::Value(Inscode)});
  // The carrier table stands on the header's carrier: empty when Medisoft has no such carrier.
  if (tblMWINS.IsEmpty()) {
    const std::string code =
        tblERA1000.IsEmpty() ? std::string() : db::RTrim(tblERA1000.FieldByName("InsuranceCode").AsString());
    ui::ShowMessage("Could not find specified insurance code. " + code);
    return;
  }

  // The argument is false when the option is ticked, the same value tbReviewAdjustmentsClick
  // passes; without an options window it is true.
  if (proc) ShowAdjustments(!(frm835Setup && frm835Setup->cbShowAdjustments->isChecked()));
  const ui::ModalResult review = frm835Adjs ? frm835Adjs->LastModalResult() : ui::ModalResult::None;
  // "Continue and Post": the EOB has been posted.
  if (review == ui::ModalResult::Yes) return;
  tbPost->setEnabled(review == ui::ModalResult::OK);
  ShowModal();
}

// Unsaved edits of the header and the policy row are posted before the adjustments are shown
// again. Cancel leaves the Post button as it was, so a button enabled by an earlier review stays
// enabled.
void Tfrm835Autopost::tbReviewAdjustmentsClick() {
  for (db::Table* t : {&tblPayerIDs, &tblInsuranceCodes}) {
    if (!t->Active()) t->Open();
  }
  for (db::Table* t : {&tblERA1000, &tblInsuranceCodes}) {
    if (Editing(*t)) t->Post();
  }
  ShowAdjustments(false);
  if (frm835Adjs && frm835Adjs->LastModalResult() != ui::ModalResult::Cancel) tbPost->setEnabled(true);
}

// The two pending edits are settled before Close, because closing a visible window closes the EOB
// and drops its connections. Only the default codes are put to the clerk; an edit of the policy
// row is stored without a question.
void Tfrm835Autopost::tbExitClick() {
  if (Editing(tblMWINS)) {
    if (ui::MessageDlg("Changes have been made to the Insurance default codes. Do you wish to save them?",
                       ui::DlgType::Confirmation, ui::kYesNo) == ui::Button::Yes) {
      tblMWINS.Post();
    } else {
      tblMWINS.Cancel();
    }
  }
  if (Editing(tblInsuranceCodes)) tblInsuranceCodes.Post();
  Close();
}

// ---- Prints ----

std::vector<int64_t> Tfrm835Autopost::FilteredClaims(const ClaimFilter& filter) {
  db::Query claims(&connAutopostDir);
  claims.SQL.Add("Select ID2100 From ERA2100");
  // An empty field name means no condition, so the ids of all claims come back. The name becomes
  // part of the SQL text, where a parameter cannot stand, and must therefore match a real column
  // of ERA2100; the value itself is bound.
  if (!filter.field.empty()) {
    bool known = false;
    for (const std::string& column : connAutopostDir.TableColumns("ERA2100")) known = known || db::SameName(column, filter.field);
    if (!known) throw db::DbError("ERA2100 has no column " + filter.field);
    claims.SQL.Add("Where \"" + filter.field + "\" " + (filter.notEqual ? "<>" : "=") + " :value");
    claims.ParamByName("value").SetValue(filter.value);
  }
  claims.SQL.Add("Order By ID2100");
  claims.Open();
  std::vector<int64_t> ids;
  for (; !claims.Eof(); claims.Next()) ids.push_back(claims.Fields(0).AsInteger());
  return ids;
}

void Tfrm835Autopost::Print835(const ClaimFilter& filter) {
  CollapseGrid();
  // FilteredClaims queries the stored rows, so a pending claim edit has to be posted before it
  // runs.
  if (Editing(tblERA2100)) tblERA2100.Post();
  const std::vector<int64_t> ids = FilteredClaims(filter);
  if (ids.empty()) {
    ui::ShowMessage("There are no claims of this type to be printed.");
    return;
  }
  ShowEobReport(filter, ids);
}

void Tfrm835Autopost::PrintEOBforthisClaim1Click() {
  if (!tblERA2100.Active() || tblERA2100.IsEmpty()) return;
  // The match is on the control number, not on ID2100: if two claims of the EOB carry the same
  // PatientControl, both are printed.
  const ClaimFilter filter{"PatientControl", false, db::Value(tblERA2100.FieldByName("PatientControl").AsString())};
  // The filter can be captured by reference because WhileReportShows calls the function before it
  // returns.
  WhileReportShows([this, &filter] { Print835(filter); });
}

void Tfrm835Autopost::PrintEntireEOB1Click() {
  WhileReportShows([this] { Print835({}); });
}

// The filter is not needed here, since Print835 has already turned it into claim ids.
void Tfrm835Autopost::ShowEobReport(const ClaimFilter&, const std::vector<int64_t>& claims) {
  if (!frm835Rpt) return;
  frm835Rpt->Show835(connAutopostDir, claims, frm835Setup && frm835Setup->cbPrinterPrompt->isChecked());
}

void Tfrm835Autopost::ShowPostingReport(const ClaimFilter& filter) {
  if (!frm835Rpt) return;
  // The report reads the stored rows: a pending edit of the grid is stored first.
  for (db::Table* t : {&tblERA2100, &tblERA2110, &tblERA2110CAS})
    if (t->Active() && Editing(*t)) t->Post();
  // Runs after the posts above, so that a filter on Status or PostingReason sees the values just
  // stored. Unlike Print835, an empty list is handed on without a message.
  frm835Rpt->ShowPostingReport(connAutopostDir, FilteredClaims(filter));
}

// ---- Charge identifiers ----

void Tfrm835Autopost::ResetChargeEntryNumbers(int64_t above) {
  // The update goes past the table component, so a held line edit is stored first and the table is
  // refreshed afterwards. The grid is read again only while the lines are on show.
  if (Editing(tblERA2110)) tblERA2110.Post();
  updtResetChargeEntryNumber.ParamByName("ent").SetInteger(above);
  updtResetChargeEntryNumber.ExecSQL();
  if (tblERA2110.Active()) tblERA2110.Refresh();
  if (linesShown_) ShowLines();
}

void Tfrm835Autopost::RemoveChargeEntryNumberAboveLast1Click() {
  // Closed and reopened so that the number is read anew for this command; with a last entry of
  // 5000, that is the limit handed on.
  qryLastEntryNumber.Close();
  qryLastEntryNumber.Open();
  // No transaction at all: no charge number of the EOB can be one of the practice's.
  const int64_t last = qryLastEntryNumber.FieldByName("LastEntry").IsNull()
                           ? 0
                           : qryLastEntryNumber.FieldByName("LastEntry").AsInteger();
  qryLastEntryNumber.Close();
  ResetChargeEntryNumbers(last);
}

// The limit -1 puts entry numbers from 0 upward above it, so the same update serves for removing
// them all.
void Tfrm835Autopost::RemovePayorChargeIdentifiers1Click() { ResetChargeEntryNumbers(-1); }

// ---- Corrections of a claim ----

void Tfrm835Autopost::OverrideClaim(std::initializer_list<std::pair<const char*, db::Value>> values) {
  // Works on the table's current row, so callers first check that the table is open and not empty.
  // All values go into one Post, and the grid is reloaded to show them.
  tblERA2100.Edit();
  for (const auto& [field, value] : values) tblERA2100.FieldByName(field).SetValue(value);
  // The mark is set only where the table has this column; the override works without it.
  if (tblERA2100.HasField("StatusChangedByUser")) tblERA2100.FieldByName("StatusChangedByUser").SetBoolean(true);
  tblERA2100.Post();
  grdClaims->Reload();
}

void Tfrm835Autopost::OverrideClaimStatus(int sequence) {
  if (!tblERA2100.Active() || tblERA2100.IsEmpty()) return;
  if (ui::MessageDlg("Change the Claim Status of a claim may have unintended affects. Do you wish to continue?",
                     ui::DlgType::Confirmation, ui::kYesNo) != ui::Button::Yes) {
    return;
  }
  // Any sequence other than 1 gets the secondary texts, while ClmSeq stores the number as passed;
  // the menu passes 1 and 2. Status and PostingReason are emptied because they were reached under
  // the former claim status.
  const bool primary = sequence == 1;
  OverrideClaim({{"ClaimStatus", db::Value(primary ? "1" : "2")},
                 {"ClaimStatusDescription", db::Value(primary ? "Processed as Primary" : "Processed as Secondary")},
                 {"ClmSeq", db::Value(sequence)},
                 {"PostingReason", db::Value("")},
                 {"Status", db::Value("")}});
}

void Tfrm835Autopost::OverridePatientSearch1Click() {
  if (!tblERA2100.Active() || tblERA2100.IsEmpty()) return;
  const std::string chart = SearchPatientDialog(gDataPath);
  // No chart chosen leaves the claim as it is and only reloads the grid.
  if (chart.empty()) {
    grdClaims->Reload();
    return;
  }
  OverrideClaim({{"PatientControl", db::Value(chart)}});
}

void Tfrm835Autopost::OverrideClaimNumber1Click() {
  if (!tblERA2100.Active() || tblERA2100.IsEmpty()) return;
  int claimNumber = 0;
  // Here the control number is taken as a Medisoft claim number and replaced by that claim's chart
  // number. "10452" with trailing blanks is looked up as 10452, while "A10452" is refused with a
  // message.
  if (!ReadInteger(db::RTrim(tblERA2100.FieldByName("PatientControl").AsString()), claimNumber)) {
    ui::ShowMessage("The Patient Control Number is not a valid integer.");
    grdClaims->Reload();
    return;
  }
  qryChartFromClaimNumber.Close();
  qryChartFromClaimNumber.ParamByName("clm").SetInteger(claimNumber);
  qryChartFromClaimNumber.Open();
  // The chart is copied out before the query closes. A claim that is not found and a blank chart
  // number both give an empty text, which leaves the claim unchanged.
  const std::string chart =
      qryChartFromClaimNumber.IsEmpty() ? "" : db::RTrim(qryChartFromClaimNumber.FieldByName("Chart Number").AsString());
  qryChartFromClaimNumber.Close();
  if (chart.empty()) {
    grdClaims->Reload();
    return;
  }
  OverrideClaim({{"PatientControl", db::Value(chart)}});
}

void Tfrm835Autopost::CopyPayerClaimNumber1Click() {
  if (!tblERA2100.Active() || tblERA2100.IsEmpty()) return;
  const db::Field medisoftClaim = tblERA2100.FieldByName("Medisoft_ClaimNumber");
  // Without a positive Medisoft claim number there is no case to write to, so the command ends
  // silently.
  if (medisoftClaim.IsNull() || medisoftClaim.AsInteger() <= 0) return;
  updtCaseClaimNumber1.ParamByName("clm").SetString(db::RTrim(tblERA2100.FieldByName("PayerClaimControl").AsString()));
  updtCaseClaimNumber1.ParamByName("mclm").SetInteger(medisoftClaim.AsInteger());
  updtCaseClaimNumber1.ExecSQL();
}

// ---- Deposit ----

void Tfrm835Autopost::DeleteDepositReference1Click() {
  if (!tblERA1000.Active() || tblERA1000.IsEmpty()) return;
  // The function passed in does nothing: this command needs no further work from the number it
  // receives. The label is then filled again from the header row.
  DropDepositReference([](int64_t) {});
  tblERA1000.First();
  ShowDepositID();
}

// The 835 viewer's commands on the focused EOB: its insurance code, Apply, Record, Refresh and
// the set-up, and the carrier picked in the grid.
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/db/Errors.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/WorkingValues.h"
#include "shell/AtExit.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"

namespace {

using working::Text;

// The EOB's payer as PAYERIDS remembers it: its four identifying values.
const char* const kPayerKeys[] = {"PayerID", "PayerSecondID", "BPR10", "TRN03"};

// "Where" over the four payer values; an empty value matches an empty or null one.
std::string PayerCondition() {
  // With the four keys this gives " Where RTrim(IfNull(PayerID, '')) = :PayerID And
  // RTrim(IfNull(PayerSecondID, '')) = :PayerSecondID" and so on. Each parameter bears the name of
  // its column, which lets BindPayer fill them from the same list.
  std::string where;
  for (const char* key : kPayerKeys) {
    where += std::string(where.empty() ? " Where " : " And ") + "RTrim(IfNull(" + key + ", '')) = :" + key;
  }
  return where;
}

// Reads the values from the current row of eob, so the caller must already stand on the right EOB.
// The Insert in InsuranceCodePicked uses the same parameter names and is filled here too.
void BindPayer(db::Query& q, const db::DataSet& eob) {
  for (const char* key : kPayerKeys) q.ParamByName(key).SetString(Text(eob, key));
}

bool UsePrefix() { return frm835Setup && frm835Setup->cbUsePrefix->isChecked(); }

}  // namespace

// Rebuilds the two carrier lists from the practice's MWINS table and reopens the viewer's own two
// tables, so that all of them show what is stored now. Without the practice window the lists stay
// empty, as they are cleared first.
void Tfrm835View::OpenCarrierTables() {
  carrierNames.clear();
  carrierChoices.clear();
  if (frmPracticeManagement) {
    tblMWINS.Close();
    tblMWINS.SetConnection(&frmPracticeManagement->connMedisoftPM);
    tblMWINS.Open();
    for (tblMWINS.First(); !tblMWINS.Eof(); tblMWINS.Next()) {
      const std::string code = Text(tblMWINS, "Code");
      const std::string name = Text(tblMWINS, "Name");
      carrierNames[code] = name;
      ui::GridChoice choice{code, code + "  " + name};
      for (const char* column : kCarrierListColumns) choice.columns.push_back(Text(tblMWINS, column));
      carrierChoices.push_back(std::move(choice));
    }
    // The loop ends past the last row; this puts the table back on a carrier.
    tblMWINS.First();
  }
  for (db::Table* t : {&tblPayerIDs, &tblInsuranceCodes}) {
    t->Close();
    t->Open();
  }
}

// The argument is the state to set: false greys out the menus and the toolbar, true enables them
// again. A caller that passes false must pass true afterwards.
void Tfrm835View::DisableButts(bool stat) {
  for (QMenu* menu : {View1, Tools1, Print1}) menu->setEnabled(stat);
  for (QAction* button : ToolBar1->actions()) button->setEnabled(stat);
}

// The table is first brought to the grid's focused row, so the ID belongs to the EOB the clerk
// sees. Callers check beforehand that a row is focused.
int64_t Tfrm835View::FocusedEob() {
  FollowGrid();
  return tblReports.FieldByName("ID").AsInteger();
}

// Either leaves tblReports on the EOB or throws, so the code after a call may read and write the
// current row without checking it.
void Tfrm835View::GoToEob(int64_t id) {
  if (!tblReports.IsEmpty() && tblReports.FieldByName("ID").AsInteger() == id) return;
  if (!tblReports.Locate({"ID"}, {db::Value(id)})) {
    throw std::runtime_error(
        "The EOB with ID " + std::to_string(id) +
        " is no longer in the catalogue. Choose View, Refresh to see the catalogue as it is now.");
  }
}

void Tfrm835View::FollowGrid() {
  // A held edit stays where it is: the grid's focused row is the edited one.
  const int row = grdReports->FocusedRow();
  if (row >= 0 && tblReports.Active()) grdReports->FocusRow(row);
}

// The EOB's own code wins; otherwise the code remembered for its payer is taken and stored in the
// EOB, so that the next call finds it there. An empty result means that neither has one, and the
// callers have to deal with it.
std::string Tfrm835View::ResolveInsuranceCode(int64_t id) {
  GoToEob(id);
  std::string code = Text(tblReports, "MedisoftInsuranceCode");
  if (!code.empty()) return code;
  db::Query q(&connVelkar);
  q.SQL.Add("Select InsuranceCode From PAYERIDS" + PayerCondition());
  BindPayer(q, tblReports);
  q.Open();
  // Payer rows with a blank code are passed over: of the codes "" and "AB1", the second is taken.
  for (; !q.Eof() && code.empty(); q.Next()) code = db::RTrim(q.Fields(0).AsString());
  if (code.empty()) return code;
  SaveEobValue(id, "MedisoftInsuranceCode", code);
  return code;
}

// Gives a carrier its row of default settings. A carrier that already has one keeps it unchanged,
// so calling this repeatedly does no harm.
void Tfrm835View::SaveInsuranceDef(const std::string& insCode) {
  if (!tblInsuranceCodes.Active()) tblInsuranceCodes.Open();
  if (tblInsuranceCodes.FindKey({db::Value(insCode)})) return;
  tblInsuranceCodes.Append();
  tblInsuranceCodes.FieldByName("InsuranceCode").SetString(insCode);
  for (const char* flag : {"Apply1CentCharges", "UseAlternativeLookup", "ApplyReversals", "ModifyCrossOverStatus"})
    tblInsuranceCodes.FieldByName(flag).SetBoolean(false);
  tblInsuranceCodes.FieldByName("WhenAdjustmentCausesCredit").SetString("Do Not Apply");
  tblInsuranceCodes.FieldByName("PaymentTakebackCode").SetString("");
  tblInsuranceCodes.Post();
}

// Carries a newly picked code to the places that depend on it: the EOB's working tables, the
// payer's remembered carrier and the carrier's settings. It works on the current row of
// tblReports. A blank pick changes nothing, and a failure in the working tables ends the method
// before the payer is touched.
bool Tfrm835View::InsuranceCodePicked(const std::string& picked) {
  const std::string code = db::RTrim(picked);
  if (code.empty()) return true;
  // An EOB already read carries the code in every working table, and its code mappings follow it.
  const std::string folder = EobWorkingFolder(tblReports.FieldByName("ID").AsInteger());
  if (os::DirectoryExists(folder)) {
    conn835Post.Disconnect();
    conn835Post.SetConnectPath(folder);
    // If the update throws, the open transaction is rolled back here before the connection is
    // dropped.
    AtExit closed([this] {
      if (conn835Post.InTransaction()) conn835Post.Rollback();
      conn835Post.Disconnect();
    });
    // All five tables or none: an EOB half rewritten would post with two carriers' mappings.
    conn835Post.BeginTransaction();
    updtWorkingInsCode.ParamByName("cod").SetString(code);
    updtWorkingInsCode.ExecSQL();
    conn835Post.Commit();
  }
  // The payer is remembered, so that its next EOBs get the carrier by themselves.
  db::Query remember(&connVelkar);
  remember.SQL.Add("Update PAYERIDS Set InsuranceCode = :cod" + PayerCondition());
  remember.ParamByName("cod").SetString(code);
  BindPayer(remember, tblReports);
  // No row updated means that this payer is not yet remembered, so it gets a row of its own.
  if (remember.ExecSQL() == 0) {
    db::Query add(&connVelkar);
    add.SQL.Add("Insert Into PAYERIDS (InsuranceCode, PayerID, PayerSecondID, BPR10, TRN03)"
                " Values (:cod, :PayerID, :PayerSecondID, :BPR10, :TRN03)");
    add.ParamByName("cod").SetString(code);
    BindPayer(add, tblReports);
    add.ExecSQL();
  }
  if (tblPayerIDs.Active()) tblPayerIDs.Refresh();
  SaveInsuranceDef(code);
  return true;
}

void Tfrm835View::SaveEobValue(int64_t id, const char* field, const db::Value& value) {
  GoToEob(id);
  tblReports.Edit();
  tblReports.FieldByName(field).SetValue(value);
  tblReports.Post();
  // The grid focuses another EOB when its filter now hides this one.
  grdReports->Reload();
  GoToEob(id);
}

// Runs at the end of Apply and Record, also when the preparation failed or threw. It releases the
// EOB's working folder and the practice connection, then rereads the carrier tables.
void Tfrm835View::AutopostDone() {
  frm835Autopost->CloseEob();
  frm835Autopost->connAutopostDir.Disconnect();
  frm835Autopost->conn835APMedisoft.Disconnect();
  OpenCarrierTables();
}

// PrepareEob has to succeed before the autopost window is pointed at the working folder. On false
// that window has not been touched.
bool Tfrm835View::PrepareForAutopost(int64_t id, const std::string& insCode) {
  GoToEob(id);
  if (!PrepareEob(id, Text(tblReports, "FileName"), Text(tblReports, "InterchangeControl"),
                  Text(tblReports, "TransactionSetControl"), insCode)) {
    return false;
  }
  Tfrm835Autopost& autopost = *frm835Autopost;
  // The previous EOB is closed and its connection dropped before the path changes to the new
  // folder.
  autopost.CloseEob();
  autopost.connAutopostDir.Disconnect();
  autopost.connAutopostDir.SetConnectPath(EobWorkingFolder(id));
  autopost.OpenEob();
  autopost.CollapseGrid();
  const bool adjudicated = frm835Setup && frm835Setup->cbDefDate->isChecked();
  GoToEob(id);
  const db::Field& paid = tblReports.FieldByName("PaymentDate");
  const os::LocalTime now = os::Now();
  // The EOB's payment date is proposed if the option is ticked and the date is filled in; in the
  // other cases it is today's date.
  const db::Date date = adjudicated && !paid.IsNull() ? paid.AsDate() : db::Date(now.year, now.month, now.day);
  autopost.cxDateEdit1->setDate(QDate(date.year, date.month, date.day));
  return true;
}

// Locks the current row of tblReports. The lock lives in the caller's optional and lasts until
// that goes out of scope. Only a lock conflict becomes a message and false; other database errors
// go on to the caller.
bool Tfrm835View::HoldEob(std::optional<db::RecordHold>& hold) {
  try {
    hold.emplace(tblReports);
  } catch (const db::DbError& e) {
    if (!e.IsLockConflict()) throw;
    ui::ShowMessage("This EOB appears to be locked by another user.");
    return false;
  }
  return true;
}

// The clean-up objects run in reverse order: the autopost window is closed first, then the row
// lock is released, then the table follows the grid, and last the button is enabled.
void Tfrm835View::tbApplyClick() {
  tbApply->setEnabled(false);
  AtExit enabled([this] { tbApply->setEnabled(true); });
  if (grdReports->FocusedRow() < 0) return;
  const int64_t id = FocusedEob();
  if (!grdReports->PostEdit()) return;
  AtExit followed([this] { FollowGrid(); });

  // The catalogue row stays locked until Apply ends, however it ends, so that no other
  // workstation applies the EOB meanwhile.
  GoToEob(id);
  std::optional<db::RecordHold> hold;
  if (!HoldEob(hold)) return;

  const std::string code = ResolveInsuranceCode(id);
  if (!tblMWINS.Active()) OpenCarrierTables();
  tblMWINS.FindKey({db::Value(code)});  // not found: the carrier list stays where it stood
  const std::string carrier = Text(tblMWINS, "Code");
  for (const char* field : {"Default Payment Code", "Default Write Off Code", "Default Deductible Code"}) {
    if (Text(tblMWINS, field).empty()) {
      ui::ShowMessage("The Default Payment, Adjustment and or Deductible is not setup the insurance information for "
                      "insurance " + code + " Please correct this in Medisoft or choose another insurance carrier "
                      "before continuing. INS:" + carrier + " SEL:" + code);
      return;
    }
  }
  // Catches a code that FindKey did not find: with "AB1" missing and the table standing on "CD2",
  // carrier is "CD2" and Apply ends here.
  if (carrier != code) {
    ui::ShowMessage("Please choose a different Medisoft Insurance Code.");
    return;
  }
  SaveInsuranceDef(code);

  AtExit closed([this] { AutopostDone(); });
  GoToEob(id);
  // Read before the preparation; an EOB already applied is shown with the flag reversed.
  const bool applied = tblReports.FieldByName("Applied").AsBoolean();
  if (!PrepareForAutopost(id, code)) return;
  setWindowState(windowState() & ~Qt::WindowMaximized);
  frm835Autopost->ShowDetails(!applied, code);
  setWindowState(windowState() | Qt::WindowMaximized);
  // With the chart prefix only part of the EOB's claims can have been posted.
  if (!UsePrefix() && frm835Autopost->LastModalResult() == ui::ModalResult::Yes) {
    SaveEobValue(id, "Applied", true);
  }
}

// Finds the EOB and its carrier, prepares the autopost window and calls use only if that worked.
// The window is closed again even if use throws.
void Tfrm835View::WithPreparedEob(bool withDefaults, const std::function<void(int64_t id)>& use) {
  if (grdReports->FocusedRow() < 0) return;
  const int64_t id = FocusedEob();
  if (!grdReports->PostEdit()) return;
  AtExit followed([this] { FollowGrid(); });
  const std::string code = ResolveInsuranceCode(id);
  if (code.empty()) {
    ui::ShowMessage("Select a Medisoft Insurance Code before proceeding.");
    return;
  }
  if (withDefaults) SaveInsuranceDef(code);
  AtExit closed([this] { AutopostDone(); });
  if (PrepareForAutopost(id, code)) use(id);
}

void Tfrm835View::tbRecordClick() {
  tbRecord->setEnabled(false);
  AtExit enabled([this] { tbRecord->setEnabled(true); });
  WithPreparedEob(true, [this](int64_t id) {
    frm835Autopost->ShowAdjustments(true);
    frm835Autopost->Record835();
    // Reached only when Record835 returns, so an exception there leaves the EOB unmarked.
    SaveEobValue(id, "Recorded", true);
  });
}

void Tfrm835View::Refresh1Click() {
  // An archive run leaves the list closed; the viewer shows a catalogue until it closes.
  if (conn835.ConnectPath.empty()) return;
  const bool wasOpen = tblReports.Active();
  // Remembers the focused EOB by its ID, as row numbers can change when the table is reopened.
  const int64_t id = wasOpen && grdReports->FocusedRow() >= 0 ? FocusedEob() : 0;
  tblReports.Close();
  tblReports.Open();
  grdReports->Reload();  // the grid's filter stays in force
  if (!wasOpen) grdReports->FocusLast();
  // If the EOB is gone or filtered out, no row matches and the focus stays where it was.
  for (int row = 0; row < grdReports->RowCount(); ++row) {
    if (grdReports->Text(row, "ID") == std::to_string(id)) {
      grdReports->FocusRow(row);
      break;
    }
  }
}

void Tfrm835View::tbSetupClick() {
  if (frm835Setup) frm835Setup->ShowModal();
  // Runs once the modal window has closed, so the lists are read after the clerk's changes.
  OpenCarrierTables();
}

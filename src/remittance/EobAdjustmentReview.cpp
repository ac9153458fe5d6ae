// The adjustment code review of an EOB: the carrier's standing mappings copied into the EOB's
// own, the "ERA Autopost Adjustment List" for the clerk to check them (unless silent), then the
// review of the EOB, and with "Continue and Post" the posting at once.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "remittance/EraAutopostWindow.h"

namespace {


// Writes the carrier into every EOB mapping (setCarrier, :ins), so that each finds the standing
// mapping of its carrier by its key, then copies the fields of the standing mapping into every
// EOB mapping that has one. With keepCoded an EOB mapping that has an adjustment code already
// keeps its values: the clerk's choice for this EOB outlives later changes of the standing one.
void CopyStanding(db::Table& working, db::Table& standing, const std::vector<std::string>& key,
                  db::Query& setCarrier, const std::string& carrier,
                  std::initializer_list<const char*> fields, bool keepCoded) {
  standing.Close();
  working.Close();
  setCarrier.ParamByName("ins").SetString(carrier);
  setCarrier.ExecSQL();
  working.Open();
  standing.Open();
  for (working.First(); !working.Eof(); working.Next()) {
    if (keepCoded && !db::RTrim(working.FieldByName("AdjustmentCode").AsString()).empty()) continue;
    std::vector<db::Value> values;
    for (const std::string& field : key) values.push_back(working.FieldByName(field).AsValue());
    if (!standing.FindKey(values)) continue;
    working.Edit();
    for (const char* field : fields)
      working.FieldByName(field).SetValue(standing.FieldByName(field).AsValue());
    working.Post();
  }
}

}  // namespace

void Tfrm835Autopost::ShowAdjustments(bool silent) {
  if (!frm835Adjs) throw std::runtime_error("The adjustment list is not ready.");
  Tfrm835Adjs& adjs = *frm835Adjs;
  // The result callers read belongs to this review alone.
  adjs.ClearModalResult();

  for (db::Table* t : {&tblERA1000, &tblMWINS}) {
    if (Editing(*t)) t->Post();
    if (!t->Active()) t->Open();
  }
  tblERA1000.First();
  const std::string carrier = db::RTrim(tblERA1000.FieldByName("InsuranceCode").AsString());
  if (carrier.empty()) return;
  // The carrier table stands on the header's carrier: empty when Medisoft has no such carrier.
  if (tblMWINS.IsEmpty()) {
    ui::ShowMessage("You must select an Insurance Company.");
    return;
  }

  CopyStanding(adjs.tblAdjustments, adjs.tblAPADJS, kAdjustmentMappingKey, updtADJCODES_ins, carrier,
               {"AdjustmentCode", "StatementNote", "Apply", "ApplyZeroPayment", "ChallengeClaim"}, true);
  CopyStanding(adjs.tblRemarks, adjs.tblAPREMS, kRemarkMappingKey, updtREMCodes_ins, carrier,
               {"ApplyZeroPayment", "StatementNote"}, false);

  if (silent) {
    adjs.SetModalResult(ui::ModalResult::OK);
  } else {
    adjs.ShowModal();
  }
  const ui::ModalResult result = adjs.LastModalResult();
  if (result != ui::ModalResult::OK && result != ui::ModalResult::Yes) return;

  // The tables read again show what the list wrote.
  for (db::Table* t :
       {&tblERA1000, &tblERA2100, &tblERA2110, &tblERA2110CAS, &tblMWTRN, &tblERAADJCODES, &tblMWINS}) {
    t->Close();
    t->Open();
  }
  ReviewData();
  // Posting runs at once, whatever state the Post button is in.
  if (result == ui::ModalResult::Yes) tbPostClick();
}

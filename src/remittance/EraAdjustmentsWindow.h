#pragma once
// "ERA Autopost Adjustment List": the adjustment and remark code mappings of the EOB open in
// the auto-post window, checked by the clerk before the EOB is reviewed. Created once at
// start-up, after the 835 viewer and the auto-post window, and kept until the program ends;
// the auto-post window's ShowAdjustments fills the mappings and shows it modally.
//
// Above the mappings the window edits the EOB's carrier: its Medisoft default codes (MWINS,
// through frm835Autopost->tblMWINS) and its posting policy (the carrier's InsuranceCodes row,
// through frm835Autopost->tblInsuranceCodes). Their changes wait in the controls until
// "Continue and Review" or "Continue and Post" writes them; "Cancel" and the close box throw
// them away.
//
// The two tabs show the EOB's own mappings (ADJCODES, REMCODES of the working folder), each with
// the carrier's standing mapping of the same code below it (APADJS, APREMS of the practice
// tables folder). Editing an EOB mapping changes this EOB only; editing a standing mapping
// changes the EOBs of the carrier read later. A row's edit is held on the row and written when
// the focus leaves it or a Continue button is pressed; Cancel drops the row being edited.
//
// Modal results: "Cancel" 2, "Continue and Review" 1, "Continue and Post" 6; the close box 2.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Form.h"
#include "platform/ui/LayoutGrid.h"
#include "platform/ui/RecordControls.h"

// The rules of the carrier's policy for an adjustment that would leave a credit on the charge.
inline constexpr const char* kCreditRules[] = {"Do Not Apply", "Partially Apply", "Over Apply"};

// The key shared by an EOB mapping and the carrier's standing mapping of the same code, in the
// order of both tables' index.
inline const std::vector<std::string> kAdjustmentMappingKey = {"InsuranceCode", "GroupCode", "ReasonCode"};
inline const std::vector<std::string> kRemarkMappingKey = {"InsuranceCode", "Qualifier", "RemarkCode"};

class Tfrm835Adjs : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835Adjs(QWidget* parent = nullptr);

  // ---- Data components ----
  // The EOB's adjustment mappings (ADJCODES on frm835Autopost->connAutopostDir) and the
  // carriers' standing ones (APADJS on frm835View->connVelkar); while the window shows, the
  // standing table holds the mapping of the focused EOB mapping's key alone.
  db::Table tblAdjustments, tblAPADJS;
  // The same for the remark mappings (REMCODES) and the standing ones (APREMS).
  db::Table tblRemarks, tblAPREMS;
  // The practice's active procedure codes (on frm835Autopost->conn835APMedisoft): the codes an
  // adjustment mapping may post, of types 'P', 'S', 'T', 'U' and 'V' (qryMWPRO_adjs for the
  // EOB's mappings, qryAllTypes for the standing ones); the carrier's default codes of each kind
  // (qryPaycodes 'I', qryInsAdjs 'T', qryDeductibles 'P', qryInswithholds 'U', qryInsTakeBacks
  // 'V'); the payment takeback codes (qryPaymentTakebacks 'V').
  db::Query qryMWPRO_adjs, qryAllTypes, qryPaycodes, qryInsAdjs, qryDeductibles, qryInswithholds,
      qryInsTakeBacks, qryPaymentTakebacks;
  // On the working folder: Apply False and PostingReason empty for every service line paid zero
  // and every line adjustment, so that the review decides them afresh.
  db::Query updt2110CAS_ApplySpecial;

  // ---- Header ----
  QLabel* lblInsurance;  // "Insurance " in bold
  QLabel* lblInsCode;    // the EOB's carrier code
  QLabel* lblInsName;    // the carrier's name
  // The carrier's Medisoft default codes: "Default Payment Code", "Default Write Off Code",
  // "Default Deductible Code", "Default Withhold Code", "Default Take Back Code".
  QComboBox* cbPaymentCode;
  QComboBox* cbWriteOffCode;
  QComboBox* cbDeductibleCode;
  QComboBox* cbWithholdCode;
  QComboBox* cbTakeBackCode;
  // The carrier's posting policy.
  QComboBox* cbPaymentTakebackCode;
  QCheckBox* chkApply1CentCharges;
  QCheckBox* chkModifyCrossOverStatus;
  QCheckBox* chkUseAlternativeLookup;
  QCheckBox* chkApplyReversals;
  QComboBox* cbWhenAdjustmentCausesCredit;

  // ---- Mappings ----
  QTabWidget* pcCodes;
  QWidget* tsAdjustmentCodes;  // "Adjustment Codes"
  QWidget* tsRemarkCodes;      // "Remark Codes"
  ui::LayoutGrid* grdAdjustments;
  ui::LayoutGrid* grdAPADJS;
  ui::LayoutGrid* grdRemarks;
  ui::LayoutGrid* grdAPREMS;

  QPushButton* btnCancel;  // "Cancel"
  QPushButton* btnReview;  // "Continue and Review"
  QPushButton* btnPost;    // "Continue and Post"

  // Opens the mapping tables, the code lists, the carrier and its policy row (standing on the
  // EOB's carrier), puts the policy row in order (a credit rule outside kCreditRules becomes "Do
  // Not Apply", an empty flag False, written at once) and shows them. A failure is shown to the
  // clerk.
  void FormShow();
  // Writes what the window edited: the carrier's default codes into Medisoft, the row edits of
  // the four mapping tables and the carrier's policy; then clears Apply and PostingReason of the
  // adjustments and the lines paid zero, and closes the code list and the mapping tables.
  // False when a row edit cannot be written (the grid told the clerk why); throws
  // (db::DbError, std::exception) when anything else cannot be. What was written before stays.
  bool FinishReview();
  // Throws away the changes of the default codes, of the policy and the held row edits.
  void DiscardEdits();

  // Every way a showing ends passes here: 1 and 6 first run FinishReview (when it fails the clerk
  // is told why and the window stays open), any other result throws the changes away.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildHeader(class QVBoxLayout* layout);
  void BuildMappings(class QVBoxLayout* layout);
  // The standing mapping of the focused EOB mapping's key (key) below it. A standing mapping
  // being edited is written first, or dropped when it cannot be (the clerk is told why).
  void ShowStanding(ui::LayoutGrid* working, ui::LayoutGrid* standing, db::Table& standingTable,
                    const std::vector<std::string>& key);

  ui::RecordControls carrierCodes_;
  ui::RecordControls policy_;
};

extern Tfrm835Adjs* frm835Adjs;

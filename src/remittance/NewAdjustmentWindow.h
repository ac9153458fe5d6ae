#pragma once
// "New Adjustment Group": one line-level adjustment group of the primary payer (the content of an
// MWERT row) as the clerk edits it: a group code and six slots of reason code, amount and units.
// It has no database access of its own: the line-level entry window fills it, enables it, shows
// it modally (or not at all for its quiet adjustments), runs its entry validation and reads the
// boxes and SaveCas back. Created once at start-up and kept until the program ends; it keeps its
// contents between showings until the opener empties or fills it.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

#include "platform/ui/Form.h"

class TfrmNewCAS : public ui::Form {
  Q_OBJECT

 public:
  static constexpr int kSlots = 6;
  // The group code entries, in the order of the list; the code stored is an entry's first two
  // characters.
  static constexpr const char* kGroupCodes[] = {"CO - Contractual Obligation", "CR - Corrections and Reversals",
                                                "OA - Other Adjustments", "PI - Payer Initiated Reductions",
                                                "PR - Patient Responsibility"};

  explicit TfrmNewCAS(QWidget* parent = nullptr);

  QComboBox* cbGroupCode;
  // Slot k (0-based here) of the group: edtReasonCode[k] is "edtReasonCode<k+1>", and so on.
  std::array<QLineEdit*, kSlots> edtReasonCode{};
  std::array<QLineEdit*, kSlots> edtAmount{};
  std::array<QLineEdit*, kSlots> edtUnits{};
  QPushButton* btnSave;    // "&Save"
  QPushButton* btnCancel;  // "Cancel", also Escape

  // True once the clerk closed the dialog with Save; cleared at each showing.
  bool SaveCas = false;

  // Enables (true) or disables (false) every box and the group code list, and the two buttons
  // with them; enabled ones get the window colour, disabled ones the button-face colour.
  void StatusDetail(bool inStat);
  // Disables and empties every box and the group code list.
  void ClearDetail();
  // Puts the boxes in order before the opener reads them: a slot without a reason loses its
  // amount and units; an amount box that holds no valid amount gets "0.00"; a units box that is
  // empty or holds no whole number gets "0".
  void ValidateEntry();
  // Whether the text is an amount as the clerk may type it: an optional minus sign in front, then
  // digits and points only, at most two characters after the first point.
  static bool ValidateCurr(const std::string& inStr);

  // The two-character group code chosen ("" when none).
  std::string GroupCode() const;
  // Chooses the entry whose first two characters are the code; false (nothing chosen) when none is.
  bool SetGroupCode(const std::string& code);

  // Escape acts as Cancel.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Save();
  void Cancel();
};

extern TfrmNewCAS* frmNewCAS;

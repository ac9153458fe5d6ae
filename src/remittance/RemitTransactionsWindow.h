#pragma once
// "Transaction Payment Detail": the clerk's entry of a primary EOB that arrived on paper, charge
// by charge. For each charge of the claim it holds the primary payer's adjustment groups (MWERT
// rows, edited in the adjustment group dialog frmNewCAS), the charge's allowed amount (MWTRN) and
// the unexplained balance the groups still have to account for; below them the claim's paid
// amount and adjudication date (MWERC). Quick adjustments (contractual, deductible,
// co-insurance) and a best guess over the whole claim prepare groups; closing warns when the
// charges are not explained yet. Every statement runs on the practice database module's
// connection. Created once at start-up and kept until the program ends; ShowDetail shows a claim.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/db/Currency.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Form.h"

class TfrmRemitTRN : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmRemitTRN(QWidget* parent = nullptr);

  // Loads the claim and shows the window modally; returns when it has closed. A claim number of
  // 0 or less, or a claim without charges, is refused with a message and nothing is shown.
  void ShowDetail(int64_t claim, const std::string& chart);

  // ---- Statements ----
  // The claim's charges (types A to H), the charge's adjustment groups, the charge's primary
  // adjustments and deductibles in Medisoft.
  db::Query qryERTRN, qryMWERT, qryPayAdj;
  // Writing the charge's allowed amount; the group rows; the charge's primary payments (Total);
  // the amounts of a charge's group rows.
  db::Query updtAllowed, addNewMWERT, updtMWERT, delMWERT, qryPrimPayDetail, qryGroupAmounts;
  // The claim's MWERC row: read, updated, inserted; the claim's primary payments (total, dates).
  db::Query qryERCLA, updtERC, qryAddERC, qryPaytotal, qryAdjDate;

  // ---- Controls ----
  QToolBar* tbCommands;     // the group commands; the quick adjustments in the row below
  QToolBar* tbAdjustments;
  QAction* actAddGroup;        // "Add New Adjustment Group"
  QAction* actEditGroup;       // "Edit Adjustment Group"
  QAction* actDeleteGroup;     // "Delete Adjustment Group"
  QAction* actAllowedAmount;   // "Add Allowed Amount Adjustment"
  QAction* actCoInsurance;     // "Add Co-Insurance Adjustment"
  QAction* actDeductible;      // "Add Deductible Adjustment"
  QAction* actBestGuess;       // "Best Guess Adjustments"
  QAction* actClose;           // closes the window
  ui::DataGrid* grdCharges;     // "Charges"
  ui::DataGrid* grdRemittance;  // "Remittance Information"
  ui::DataGrid* grdPayAdj;      // "Adjustments and Deductibles in Medisoft"
  ui::DataSetModel* mdlCharges;
  ui::DataSetModel* mdlRemittance;
  ui::DataSetModel* mdlPayAdj;
  QLineEdit* edtAllowedAmount;  // the allowed amount editor laid over the charge's cell
  QLabel* lblBalance;           // "Unexplained Balance: 20.00"; a double click recalculates
  QLabel* lblCurrentGroup;      // hidden: the "Unique ID" of the group the dialog holds, or "___"
  QLineEdit* edtPayerAmountPaid;  // read-only
  QPushButton* btnPayerTotal;
  ui::DateEdit* deAdjudicationDate;
  QPushButton* btnPaymentDate;
  QPushButton* btnSave;  // "Save"

  int64_t prvClaimNum = 0;
  std::string prvClaimChart;

  // ---- What the window does ----
  // The current charge's balance: its amount, plus its primary payments, minus the amounts of its
  // group rows, to two decimals.
  db::Currency ChargeBalance();
  void ShowBalance();
  // The "Unique ID" of the group row the dialog holds; none for a new group.
  std::optional<int64_t> CurrentGroup() const;
  // Empties the dialog and fills it from the current group row, when the charge has one.
  void LoadGroup();
  // Writes the dialog's group (a new row, or the stored one it holds) and moves on to the next
  // charge when the current one is explained.
  void WriteGroup();

  // The tool bar's commands.
  void AddNewGroup();
  void EditGroup();
  void DeleteGroup();
  void AllowedAmountAdjustment();
  void CoInsuranceAdjustment() { CoInsurance(false); }
  void DeductibleAdjustment() { Deductible(false); }
  void BestGuess();
  // "Save": the claim's paid amount and adjudication date into its MWERC row.
  void SaveClaim();
  void PayerTotal();
  void PaymentDate();

  // The allowed amount editor over the current charge's cell, and leaving it (written at once).
  void ShowAllowedEditor();
  void SaveAllowed();

  // Whether the claim is explained: its group amounts add up to 0, or its charges' balances do.
  bool ClaimExplained();

  // Every way a showing ends passes here: an unexplained claim asks first.
  void done(int result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildLists(class QVBoxLayout* layout);
  void BuildClaimBox(class QVBoxLayout* layout);
  // The current charge's groups and Medisoft adjustments read again, the dialog loaded, the
  // balance shown.
  void ChargeChanged();
  // The group list read again with the row of that "Unique ID" current (else the first).
  void ReadGroups(std::optional<int64_t> current);
  // The charges read again with the charge of that entry current.
  void ReadCharges(int64_t entry);
  void SetCurrentGroup(std::optional<int64_t> id);
  // The dialog emptied and enabled for a new group of the code, with reason 1 and amount 1.
  void PrepareNewGroup(const char* groupCode, const char* reason, const std::string& amount);
  // Shows the dialog (unless quiet) and writes the group when it was saved (or quiet).
  void Run(bool quiet);
  bool Contractual(bool quiet);
  void Deductible(bool quiet);
  void CoInsurance(bool quiet);
  std::string ChargeText(const char* field) const;
  int64_t ChargeEntry() const;
  bool ChargeOfType(const char* types) const;
  // The amounts of the charge's group rows added up, and its primary payments' Total.
  db::Currency GroupTotal(int64_t entry);
  db::Currency PrimaryPaid(int64_t entry);
  // The claim's paid amount and adjudication date written into its MWERC row.
  void UpdateClaimRow();
  void NextCharge();
  void CloseLists();

  // A stored group's slot as the dialog was loaded with it: the boxes' texts and the values.
  struct LoadedSlot {
    QString reason, amount, units;
    db::Value reasonValue, amountValue, unitsValue;
  };
  std::array<LoadedSlot, 6> loaded_{};
  // The window reads a list again itself: the list's own row changes do nothing meanwhile.
  bool reading_ = false;
  bool openedWithClaimRow_ = false;  // the claim had an MWERC row when the window opened
  bool hadClaimRow_ = false;         // ... or Save inserted one since
  int allowedColumn_ = -1;
};

extern TfrmRemitTRN* frmRemitTRN;

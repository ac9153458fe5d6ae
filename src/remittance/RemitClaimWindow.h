#pragma once
// "Claim Payment Detail": the primary payer's adjudication of one claim, entered by hand when the
// primary EOB came on paper. Saving writes the claim's MWERC row (adjudication date, amounts,
// remark codes, claim-level adjustment groups 1 and 2), which the secondary claim builders send
// as the other payer's data. The secondary claims list opens it for its selected claim and asks
// it whether a claim's row meets the minimum of a secondary claim.
// Created once at start-up and kept until the program ends.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/db/Query.h"
#include "platform/db/Value.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Form.h"

namespace remit {

// The reasons of one adjustment group, and the claim-level groups the window edits.
inline constexpr int kSlots = 6;
inline constexpr int kEntryGroups = 2;

}  // namespace remit

class TfrmRemitCLA : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmRemitCLA(QWidget* parent = nullptr);

  // ---- Statements (on the practice, frmPracticeManagement->connMedisoftPM) ----
  db::Query qryERCLA;    // the claim's MWERC rows: :chart, :clm
  db::Query updtERC;     // rewrites every column the window edits of the claim's rows
  db::Query insERC;      // a new MWERC row of the claim with every column the window edits
  db::Query qryDel;      // deletes the claim's MWERC rows: :chart, :clm
  db::Query qryPaytotal; // remit::PrimaryPaymentTotalStatement
  db::Query qryAdjDate;  // remit::PrimaryPaymentDatesStatement
  // The remark code table ERAMOAREMARKS, on the inbox's code tables connection.
  db::Query qryMOA;

  // ---- Tab "General" ----
  QTabWidget* pcDetail;
  QLabel* lblChart;
  QLabel* lblClaim;
  ui::DateEdit* dtAdjDate;
  QPushButton* btnAdjDate;  // the latest primary payment's date
  QLineEdit* edtPAP;        // read only
  QPushButton* btnPAP;      // the primary payments' total
  QLineEdit* edtPatPaid;
  QLineEdit* edtHCPCS;
  QLineEdit* edtESRD;
  QLineEdit* edtPCB;
  QLineEdit* edtRRate;
  QLineEdit* edtTax;
  QLineEdit* edtPreTax;
  QLineEdit* edtDiscount;
  QLineEdit* edtPerDay;
  QLineEdit* edtPatResp;

  // ---- Tab "MOA" ----
  std::array<QLineEdit*, 5> edtRemark{};
  QTreeWidget* lstMOA;  // Code, Description of every remark code
  QLabel* lblMOADesc;   // the description of the list's current code

  // ---- Tabs "CAS 1", "CAS 2" ----
  struct GroupBoxes {
    QComboBox* group = nullptr;  // "", CO, CR, OA, PI, PR
    std::array<QLineEdit*, remit::kSlots> reason{}, amount{}, units{};
  };
  std::array<GroupBoxes, remit::kEntryGroups> cas;

  QPushButton* btnSave;    // "&Save"
  QPushButton* btnCancel;  // "C&ancel"
  QPushButton* btnDelete;  // "Delete"

  // Loads the claim's row (or a new one) and shows the window modally; returns when it closes.
  // A claim number below 1 is refused with a message.
  void ShowDetail(int64_t inClaim, const std::string& inChart);
  // Whether the claim has an MWERC row with both an adjudication date and a payer amount paid.
  bool CheckMinimum(int64_t inClaim, const std::string& inChart);

  // The fill buttons: "Payer Amount Paid" from the primary payments (a payment positive, a net
  // takeback negative); the adjudication date from the latest of them, today without one.
  void FillPayerPaid();
  void FillAdjudicationDate();

  // Writes the claim's row (an update when it had one when opened, else a new row) and closes.
  // A General box whose text is no valid amount is emptied and saved empty; a slot whose amount
  // or units are no number writes nothing and is told to the clerk.
  void Save();
  // Asks, then deletes the claim's rows and closes.
  void Delete();
  // Empties every box and closes without saving.
  void Cancel();

 private:
  // The General amount boxes with their columns and parameters.
  struct AmountBox {
    QLineEdit* edit;
    const char* column;
    const char* param;
    int decimals;
  };
  std::vector<AmountBox> amountBoxes_;

  void BuildGeneral(QWidget* page);
  void BuildMOA(QWidget* page);
  void BuildGroup(QWidget* page, int n);
  void ClearBoxes();
  void EnableBoxes(bool enabled);
  void LoadRow();
  void ShowRemark(const QString& code);
  // The value of every column the window writes, by its parameter (null when not given), from
  // the boxes; throws std::runtime_error for a slot whose amount or units are no number.
  // Invalid General boxes are emptied.
  std::map<std::string, db::Value> Values();

  bool found_ = false;  // the claim had a row when the window was opened
  std::string chart_;
  int64_t claim_ = 0;
};

extern TfrmRemitCLA* frmRemitCLA;

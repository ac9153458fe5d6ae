#pragma once
// "Secondary EDI Claims List", shown by "Primary EOBs": the claims whose primary payer has paid
// and that wait to be billed electronically to their secondary carrier. Each claim's check box
// tells whether its primary adjudication (MWERC) holds the minimum a secondary claim needs; the
// clerk opens the line-level ("Basic") or claim-level ("Adv Claim Level") entry of the primary
// EOB for the selected claim, and sets its secondary status by hand.
// Created once at start-up and kept until the program ends.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdint>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Form.h"

class TfrmRemitInfo : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmRemitInfo(QWidget* parent = nullptr);

  // ---- Statements (on the practice, frmPracticeManagement->connMedisoftPM) ----
  // The claims waiting for their secondary claim: primary done ("Claim Status 1" '6'), secondary
  // to bill ("Claim Status 2" '1') electronically ('E') to any receiver. Its last line is the
  // order clause of "Sort By".
  db::Query qrySecondary;
  db::Query updtStat2;  // "Claim Status 2" = :stat of claim :cla

  QLabel* lblEditing;    // "Now editing claim " and the selected claim number
  QComboBox* cbSortBy;   // "Claim Number", "Chart Number"
  QTreeWidget* lvClaims; // "Status" (check box and claim number) and the statement's columns
  QLabel* lblMinimum;    // what the check boxes mean
  QPushButton* btnBasic;
  QPushButton* btnAdvanced;  // "Adv Claim Level"
  QPushButton* btnClose;     // "&Close"
  // The list's pop-up menu: "Change Claim Status 2" with the four status commands.
  QMenu* pmClaims;
  QMenu* mnuStatus2;
  QAction* Hold1;
  QAction* Challenge1;
  QAction* Alert1;
  QAction* Done1;

  // Rebuilds the columns and fills the list from the statement in the chosen order, each
  // claim's check box from the claim-level entry's CheckMinimum; the first claim is selected.
  void FormShow();
  // "Basic" and "Adv Claim Level": the entry window of the selected claim; its check box is
  // set anew when the entry window has closed.
  void Basic();
  void Advanced();
  // Sets "Claim Status 2" of the selected claim, which leaves the list, then reads the statement
  // anew.
  void SetStatus2(const char* status);

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Runs the entry of the selected claim, or tells the clerk to select one.
  void OpenEntry(void (*show)(int64_t claim, const std::string& chart));
  void Selected(QTreeWidgetItem* item);
  void Reopen();
};

extern TfrmRemitInfo* frmRemitInfo;

#pragma once
// The primary payer's adjudication of one claim, entered by hand for a secondary claim.
// Created once at start-up and kept until the program ends.
#include <cstdint>
#include <string>

#include "platform/db/Query.h"
#include "platform/ui/Form.h"

class TfrmRemitCLA : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmRemitCLA(QWidget* parent = nullptr);

  db::Query qryERCLA;  // the claim's MWERC rows: :chart, :clm

  // Shows the window for the claim modally; returns when it closes.
  void ShowDetail(int64_t inClaim, const std::string& inChart);
  // Whether the claim has an MWERC row with both an adjudication date and a payer amount paid.
  bool CheckMinimum(int64_t inClaim, const std::string& inChart);
};

extern TfrmRemitCLA* frmRemitCLA;

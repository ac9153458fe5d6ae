#pragma once
// The service lines of a remitted claim.
// Created once at start-up and kept until the program ends.
#include <cstdint>
#include <string>

#include "platform/ui/Form.h"

class TfrmRemitTRN : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmRemitTRN(QWidget* parent = nullptr);

  void ShowDetail(int64_t claim, const std::string& chart);
};

extern TfrmRemitTRN* frmRemitTRN;

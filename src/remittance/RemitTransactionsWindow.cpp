#include "remittance/RemitTransactionsWindow.h"

TfrmRemitTRN* frmRemitTRN = nullptr;

TfrmRemitTRN::TfrmRemitTRN(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmRemitTRN");
}

void TfrmRemitTRN::ShowDetail(int64_t, const std::string&) {}

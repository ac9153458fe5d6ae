#include "remittance/EraAutopostWindow.h"

#include "remittance/EraViewerWindow.h"

Tfrm835Autopost* frm835Autopost = nullptr;

Tfrm835Autopost::Tfrm835Autopost(QWidget* parent)
    : ui::Form(parent),
      tblInsuranceCodesSetup(frm835View ? &frm835View->connVelkar : nullptr, "InsuranceCodes"),
      tblAPADJSSetup(frm835View ? &frm835View->connVelkar : nullptr, "APADJS"),
      qryAllTypesSetup(&conn835APMedisoft) {
  setObjectName("frm835Autopost");
  tblInsuranceCodesSetup.IndexName = "PRIMARY";
  tblAPADJSSetup.IndexName = "PRIMARY";
  qryAllTypesSetup.SQL.Assign({
      "Select \"Code 1\", Description, Type From MWPRO",
      "Where Type In ('P', 'T', 'U') And (Inactive Is Null Or Inactive = False)",
      "Order By \"Code 1\"",
  });
}

#pragma once
// The review and posting of one EOB into the practice ledger.
// Created once at start-up, after the 835 viewer, and kept until the program ends.
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Form.h"

class Tfrm835Autopost : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835Autopost(QWidget* parent = nullptr);

  // The working folder of the EOB under review (the ERA folder's "Post/" until one is
  // chosen) and the practice data dictionary; the 835 viewer points both when it opens.
  db::Connection connAutopostDir;
  db::Connection conn835APMedisoft;

  // The posting set-up rows the ERA options edit, on the viewer's practice tables folder
  // (frm835View->connVelkar): the carriers' posting policy in InsuranceCode order, and the
  // carriers' adjustment mappings in InsuranceCode, GroupCode, ReasonCode order. The ERA
  // options open them when they show.
  db::Table tblInsuranceCodesSetup;
  db::Table tblAPADJSSetup;
  // The practice's active adjustment codes, which a mapping may post (on conn835APMedisoft):
  // "Code 1", Description and Type of the MWPRO rows of type 'P' (deductible), 'T'
  // (adjustment) or 'U' (withhold) that are not marked Inactive, in "Code 1" order.
  db::Query qryAllTypesSetup;
};

extern Tfrm835Autopost* frm835Autopost;

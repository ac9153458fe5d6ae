#pragma once
// The review and posting of one EOB into the practice ledger.
// Created once at start-up, after the 835 viewer, and kept until the program ends.
//
// The window owns the data components that the review, posting, recording and the posting
// reports share: the connection to the EOB's working folder, the connection to the practice
// database, the working tables of the EOB and the Medisoft statements.
#include <QWidget>
#include <cstdint>
#include <set>
#include <string>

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

  // ---- The EOB's working tables (on connAutopostDir), each on its own index ----
  // tblERA1000 the header; tblERA2100 the claims (ID2100); tblERA2110 the service lines,
  // tblERA2100CAS the claim-level adjustments, tblERA2110CAS the line adjustments and tblERALQ
  // the remarks (ID2100;ID2110); tblERAADJCODES and tblADJCodes the EOB's adjustment code
  // mappings (InsuranceCode;GroupCode;ReasonCode), tblERAREMCODES its remark code mappings
  // (InsuranceCode;Qualifier;RemarkCode). tblADJCodes is never linked: the adjustment code
  // review walks every mapping through it. tblERA2110_MID is a second view of the service
  // lines, for the lines of one claim that share a procedure and date.
  db::Table tblERA1000, tblERA2100, tblERA2110, tblERA2100CAS, tblERA2110CAS, tblERALQ, tblERAADJCODES, tblADJCodes,
      tblERAREMCODES, tblERA2110_MID;

  // ---- Medisoft (on conn835APMedisoft) ----
  // tblMWTRN: the practice's transactions by "Entry Number", following the current service
  // line: it holds the charge whose "Entry Number" is the line's Charge_EntryNumber (nothing
  // when no transaction has it).
  // tblMWINS: the EOB's carrier; it follows the header's InsuranceCode whenever both are open.
  db::Table tblMWTRN, tblMWINS;

  // ---- The posting set-up rows (on the 835 viewer's practice tables folder) ----
  // tblInsuranceCodes: the carriers' posting policy, by InsuranceCode; tblPayerIDs the
  // remembered payer identities.
  db::Table tblInsuranceCodes, tblPayerIDs;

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

  // ---- The review's statements on the practice database ----
  // qryAccount: the patient of :chart. qryEntryNumber: the charges of :chart on the date :dat
  // whose procedure code begins with :proc (its first five characters); qryEntryNumberMod1 the
  // same with "Modifier 1" = :Mod1, qryEntryNumberMod2 also with "Modifier 2" = :Mod2.
  // qryInsPayerIds: the payer IDs of the three carriers of the claim :cla (inspayer1..3).
  // updtCrossover: "Policy #2 Crossover Claim" := :stat on the case of the claim :cla of :chart.
  // qryCaseDetails: "Print Patient Statements" and "Insurance Carrier #2" of the case :cas.
  // qryPayDet: the transactions applied to the charge :chg by the payer :wp with the amount
  // :amt (as stored: negative for a payment); qryAdjDet the same that are no payments.
  db::Query qryAccount, qryEntryNumber, qryEntryNumberMod1, qryEntryNumberMod2, qryInsPayerIds, updtCrossover,
      qryCaseDetails, qryPayDet, qryAdjDet;
  // The adjustment code review's statements on the working folder: the EOB's carrier code
  // into every adjustment mapping (:ins) and into every remark mapping (:ins).
  db::Query updtADJCODES_ins, updtREMCodes_ins;

  // The claim grid; the review disables it while it runs.
  QWidget* cxGrid1;

  // Opens the working tables of the EOB in the folder connAutopostDir points at, each on its
  // own index, with tblMWTRN and tblMWINS (which then stands on the EOB's carrier).
  void OpenEob();
  // Closes them again (a pending edit is cancelled).
  void CloseEob();

  // The review: decides for every claim, service line and line adjustment of the open EOB
  // whether and as which payer posting may post it, and writes the decision into their Status,
  // PostingReason and Apply (and the claims' payer sequence, Medisoft claim, chart and case).
  // It also sets the crossover flag of the Medisoft cases when the carrier's policy asks for
  // it. Claims are reviewed one after the other; a database error ends the review with the
  // claims reviewed before it keeping their new status, and is thrown after the tables, the
  // grid and the Progress window are put back as they were.
  void ReviewData();

  // The adjustment code review of the open EOB: copies the carrier's standing mappings into
  // the EOB's own, shows the "ERA Autopost Adjustment List" (not when silent) and reviews the
  // EOB unless the clerk cancels; "Continue and Post" then posts at once. The result stays in
  // frm835Adjs's modal result.
  void ShowAdjustments(bool silent);

  // The Post button's click: posts the EOB.
  virtual void tbPostClick();

  // The charges of the run whose payment a reversal of this EOB took back: a later claim of the
  // same EOB may post them again.
  std::set<int64_t> memReversedTrans;

 private:
  struct Review;
  void LinkForReview();
  void UnlinkAfterReview();
};

extern Tfrm835Autopost* frm835Autopost;

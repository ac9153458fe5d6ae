#pragma once
// The EMC verification report: after every claim build, a printable list of what went into the
// claim file, receiver by receiver, provider group by provider group, claim by claim and line
// by line, with counts and totals. It reads the EMC work tables of the last build (Providers,
// Claims, Transactions in the practice tables folder), never the claim file.
//
// frmReports (caption "Reports") is never shown itself: it holds the report's data components,
// its labels and printer choice, and the preview. Created once at start-up and kept until the
// program ends.
#include <QColor>
#include <QLabel>
#include <memory>
#include <string>

#include "claims/EmcTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/report/Report.h"
#include "platform/ui/Printing.h"

namespace report {
class PreviewWindow;
}

class TfrmReports {
 public:
  TfrmReports();
  ~TfrmReports();
  TfrmReports(const TfrmReports&) = delete;
  TfrmReports& operator=(const TfrmReports&) = delete;

  const std::string Caption = "Reports";

  // The practice tables folder; pointed there each time the report is shown.
  db::Connection connVelkarRep;
  // One row per EDI receiver of the build: "Select Distinct [EDIReceiver], [EDIReceiverName]
  // From Providers".
  db::Query qryReceivers;
  // Providers in the order EDIReceiver;PROVIDER;INSURANCE;FACILITY, detail of qryReceivers on
  // EDIReceiver.
  db::Table tblEMCProvidersRep;
  // Claims in ID order, detail of tblEMCProvidersRep on ID.
  db::Table tblEMCClaimsRep;
  // Transactions in CLAIMNUMBER order, detail of tblEMCClaimsRep on CLAIMNUMBER.
  db::Table tblEMCTransactionsRep;

  // Master-detail links: each narrows its table to the rows of its master's current row and
  // moves to the first of them (a closed table is narrowed when it opens). A master that is not
  // open (or has no row) leaves its detail unnarrowed, so a walk may start at any level.
  void LinkProvidersToReceiver();
  void LinkClaimsToProvider();
  void LinkTransactionsToClaim();

  // Opens qryReceivers, tblEMCProvidersRep, tblEMCClaimsRep and tblEMCTransactionsRep, in that
  // order, on connVelkarRep's folder, each detail linked to its master's first row. A missing
  // work table raises db::DbError.
  void OpenData();
  void CloseData();

  // Page footer labels: the claim file's name ("File Name:  " and the name, set by the
  // interchange writer) and the program's version (set by TitleBand1BeforePrint).
  QLabel* QRLabel1;
  QLabel* QRLabel11;

  // The background of the claim band's SignatureOnFile and AcceptAssignment values, set by
  // QRSubDetail1BeforePrint for the current claim row: yellow for exactly "No", else white.
  QColor SignatureColor = Qt::white;
  QColor AssignmentColor = Qt::white;

  // The printer the report prints on, as last chosen in the printer set-up dialog.
  ui::PrintSetup PrinterSetup;

  // Band events.
  void TitleBand1BeforePrint();  // QRLabel11 := "EDI Version: " + the running program's version
  void DetailBand1BeforePrint() {}
  void QRSubDetail1BeforePrint();

  // The report QuickRep1 of the open data components: the bands of every receiver, provider
  // group, claim and service line with their sums and counts. Leaves the data open. progress is
  // told the claims walked, of all in the work tables.
  report::Report QuickRep1(const report::Progress& progress = {});

  // Shows the report of the work tables in folder: disconnects connVelkarRep, points it at the
  // folder, opens the data, makes the report (the Progress window showing how far), asks for
  // the printer when printerPrompt is set, shows the preview until the clerk closes it, and
  // disconnects again (also when opening fails: the error then reaches the caller). The report is made of one state of the tables, never of
  // two builds. With fileClaims (the claims of the file just built) it is shown only when the
  // tables still hold that file's rows: another workstation's build may have replaced them
  // since, and the clerk is then told so instead of being shown another file's claims.
  void ShowEMCReport(const std::string& folder, bool printerPrompt,
                     const emc::FileClaims* fileClaims = nullptr);

  // The preview window, made on first use.
  report::PreviewWindow& Preview();

 private:
  std::unique_ptr<QLabel> fileNameLabel_, versionLabel_;
  std::unique_ptr<report::PreviewWindow> preview_;
};

extern TfrmReports* frmReports;

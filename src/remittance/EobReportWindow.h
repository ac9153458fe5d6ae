#pragma once
// The EOB and posting reports.
// Created once at start-up and kept until the program ends; never shown itself. Each report reads
// the EOB's working tables through the connection the caller has opened on the EOB's working
// folder (the auto-post window's), by statements of its own: the caller's tables keep their rows,
// filters and positions, and a report needs no links or filters to be removed afterwards.
//
// The reports: the EOB report (the claims with their service lines), the PLB report (the EOB's
// provider-level adjustments), the adjustment and remark descriptions (every code the EOB
// meets, whatever claims are printed) and the "Autopost Detail Report" (what posting did or
// would do). The EOB print is one print job of the EOB report, the PLB report (left out when the
// EOB has none) and both descriptions; the legend print is the two descriptions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Printing.h"

class Tfrm835Rpt : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835Rpt(QWidget* parent = nullptr);
  ~Tfrm835Rpt() override;

  // ---- Operations (each previews its report, maximized, until the clerk closes it) ----

  // The EOB print of the claims (ID2100, printed in ID2100 order); with no claims, the PLB report
  // alone with the payer and payee block at the top of each page. printerPrompt: the print
  // dialog comes first (not for the PLB report alone). ReportPrinted tells afterwards whether the
  // clerk printed the EOB print from the preview.
  void Show835(db::Connection& eob, const std::vector<int64_t>& claims, bool printerPrompt);
  // The legend print: the adjustment and remark descriptions of the EOB.
  void Show835Legend(db::Connection& eob);
  // The posting report of the claims; "No data for report." when there are none.
  void ShowPostingReport(db::Connection& eob, const std::vector<int64_t>& claims);

  // ---- The reports, built from the working tables ----

  report::Report EobReport(db::Connection& eob, const std::vector<int64_t>& claims);
  // alone: printed by itself, with the payer and payee block in its page header.
  report::Report PlbReport(db::Connection& eob, bool alone);
  report::Report AdjustmentDescriptions(db::Connection& eob);
  report::Report RemarkDescriptions(db::Connection& eob);
  report::Report EobPrint(db::Connection& eob, const std::vector<int64_t>& claims);
  report::Report LegendPrint(db::Connection& eob);
  report::Report PostingReport(db::Connection& eob, const std::vector<int64_t>& claims);

  // ---- Fields ----

  // The posting report's payments and adjustments applied (from the start of a run to its
  // summary), and the allowed total of the claim the EOB report prints.
  db::Currency repTotal, recTotal, batTotal;
  // Runs of the EOB print since the last Show835: its generation for the preview is the first
  // after 1, each print from the preview one more. Above 2 the EOB print has really been printed.
  int PrintStage = 0;
  bool ReportPrinted = false;

  // The printer the reports print on, kept from one print to the next.
  ui::PrintSetup PrinterSetup;

 private:
  // A new preview for one report; printed: the EOB print's run counter follows its prints.
  void ShowPreview(const report::Report& report, bool countPrints);
};

extern Tfrm835Rpt* frm835Rpt;

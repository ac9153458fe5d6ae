/*
 * Builds the requested report and shows it in a preview, and for the EOB print also tracks whether
 * it was printed. Each Show method first resets ReportPrinted and PrintStage, so the result of one
 * run never leaks into the next.
 */
#include "remittance/EobReportWindow.h"

#include "platform/ui/Messages.h"

Tfrm835Rpt* frm835Rpt = nullptr;

Tfrm835Rpt::Tfrm835Rpt(QWidget* parent) : ui::Form(parent) { setObjectName("frm835Rpt"); }

Tfrm835Rpt::~Tfrm835Rpt() = default;

void Tfrm835Rpt::ShowPreview(const report::Report& report, bool countPrints) {
  report::PreviewWindow preview;
  if (countPrints) {
    // Each print from the preview is one more run of the EOB print.
    connect(&preview, &report::PreviewWindow::Printed, this, [this] {
      // PrintStage starts at 1 and the preview makes it 2, so the first real print gives 3 and
      // sets the flag; closing without printing leaves it false.
      if (++PrintStage > 2) ReportPrinted = true;
    });
  }
  // Laying the report out for the preview is its first run.
  if (countPrints) ++PrintStage;
  preview.Preview(report, PrinterSetup);
}

void Tfrm835Rpt::Show835(db::Connection& eob, const std::vector<int64_t>& claims, bool printerPrompt) {
  ReportPrinted = false;
  PrintStage = 1;
  if (claims.empty()) {
    ShowPreview(PlbReport(eob, true), false);
    return;
  }
  const report::Report print = EobPrint(eob, claims);
  if (printerPrompt) PrinterSetup.Execute();
  ShowPreview(print, true);
}

void Tfrm835Rpt::Show835Legend(db::Connection& eob) {
  ReportPrinted = false;
  PrintStage = 1;
  ShowPreview(LegendPrint(eob), false);
}

void Tfrm835Rpt::ShowPostingReport(db::Connection& eob, const std::vector<int64_t>& claims) {
  ReportPrinted = false;
  PrintStage = 1;
  if (claims.empty()) {
    ui::ShowMessage("No data for report.");
    return;
  }
  ShowPreview(PostingReport(eob, claims), false);
}

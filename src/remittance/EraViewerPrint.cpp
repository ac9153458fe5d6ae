// The 835 viewer's prints of the focused EOB: the EOB print, filtered or not, and the legend of
// its adjustment and remark codes, each from the EOB's working tables.
#include <functional>

#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/EobReportWindow.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraViewerWindow.h"
#include "shell/AtExit.h"

using ui::Named;

// Needs ToolBar1, tbClose and MainMenu1 to exist, so the constructor calls it only after building
// them; the Print menu lands to the right of those added before it.
void Tfrm835View::BuildPrintCommands() {
  tbPrint = Named(new QAction("Print 835/EOB", this), "tbPrint");
  tbPrint->setToolTip("Print 835/EOB");
  // Before the last button, which closes the window.
  ToolBar1->insertAction(tbClose, tbPrint);
  ui::OnCommand(this, tbPrint, [this] { tbPrintClick(); });

  Print1 = Named(MainMenu1->addMenu("Print"), "Print1");
  auto item = [this](const char* name, const char* caption) {
    QAction* action = Named(Print1->addAction(caption), name);
    addAction(action);
    return action;
  };
  PrintEOBLegend1 = item("PrintEOBLegend1", "Print EOB Legend");
  PrintDeniedClaims1 = item("PrintDeniedClaims1", "Print Denied Claims");
  PrintClaimReversals1 = item("PrintClaimReversals1", "Print Claim Reversals");
  PrintSecondaryPaymentsOnly1 = item("PrintSecondaryPaymentsOnly1", "Print Secondary Payments Only");
  ui::OnCommand(this, PrintEOBLegend1, [this] { PrintEOBLegend1Click(); });
  // The three filtered prints differ only in the field and value they pass: ClaimStatus is given
  // as text ("4" here, "22" for reversals), ClmSeq as the number 2.
  ui::OnCommand(this, PrintDeniedClaims1, [this] { Print835({"ClaimStatus", false, db::Value("4")}); });
  ui::OnCommand(this, PrintClaimReversals1, [this] { Print835({"ClaimStatus", false, db::Value("22")}); });
  ui::OnCommand(this, PrintSecondaryPaymentsOnly1, [this] { Print835({"ClmSeq", false, db::Value(2)}); });
}

// An empty filter makes Print835 take every claim and skip its message about no matching claims.
void Tfrm835View::tbPrintClick() {
  setWindowState(windowState() & ~Qt::WindowMaximized);
  tbPrint->setEnabled(false);
  // Runs however Print835 ends, an exception included, so the button cannot stay disabled; the
  // window ends up maximized whatever its state was before.
  AtExit restore([this] {
    tbPrint->setEnabled(true);
    setWindowState(windowState() | Qt::WindowMaximized);
  });
  Print835({});
}

// The filter is captured by reference, which holds because WithPreparedEob runs the lambda before
// it returns. Passing false keeps a mere print from adding an InsuranceCodes row for the carrier.
void Tfrm835View::Print835(const ClaimFilter& filter) {
  WithPreparedEob(false, [this, &filter](int64_t id) {
    Tfrm835Autopost& autopost = *frm835Autopost;
    const std::vector<int64_t> claims = autopost.FilteredClaims(filter);
    if (!filter.field.empty() && claims.empty()) {
      ui::ShowMessage("There are no claims of this type to be printed.");
      return;
    }
    autopost.ShowEobReport(filter, claims);
    // Read only once ShowEobReport has returned. A filtered print marks the whole EOB Printed just
    // as a full one does, and id keeps the mark on the EOB the command started with.
    if (frm835Rpt && frm835Rpt->ReportPrinted) SaveEobValue(id, "Printed", true);
  });
}

// Reads through the connection that WithPreparedEob has opened on the EOB's working tables, so it
// must run inside the callback. Unlike Print835 it leaves the Printed mark alone.
void Tfrm835View::PrintEOBLegend1Click() {
  WithPreparedEob(false, [](int64_t) {
    if (frm835Rpt) frm835Rpt->Show835Legend(frm835Autopost->connAutopostDir);
  });
}

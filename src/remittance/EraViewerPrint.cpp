// The 835 viewer's prints of the focused EOB: the EOB print, filtered or not, and the legend of
// its adjustment and remark codes, each from the EOB's working tables.
#include <functional>

#include "platform/db/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "remittance/EobReportWindow.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraViewerWindow.h"

using ui::Named;

namespace {

// Runs print on the auto-post window opened on the focused EOB's working tables, read first when
// they are not yet. The EOB needs its insurance code. However the print ends, the auto-post
// window's connections are closed and the viewer's carrier tables opened again.
void WithEob(Tfrm835View& view, const std::function<void(Tfrm835Autopost&)>& print) {
  if (view.grdReports->FocusedRow() < 0 || !view.grdReports->PostEdit()) return;
  const std::string code = view.ResolveInsuranceCode();
  if (code.empty()) {
    ui::ShowMessage("Select a Medisoft Insurance Code before proceeding.");
    return;
  }
  struct Closer {
    Tfrm835View& view;
    ~Closer() {
      try {
        frm835Autopost->CloseEob();
        frm835Autopost->connAutopostDir.Disconnect();
        frm835Autopost->conn835APMedisoft.Disconnect();
        view.OpenCarrierTables();
      } catch (...) {
      }
    }
  } closer{view};
  if (!view.PrepareForAutopost(code)) return;
  print(*frm835Autopost);
}

}  // namespace

void Tfrm835View::BuildPrintCommands() {
  // A command that fails shows why; the window stays open.
  auto command = [this](QAction* action, std::function<void()> run) {
    connect(action, &QAction::triggered, this, [run] { ui::ShowingErrors(run); });
  };
  tbPrint = Named(new QAction("Print 835/EOB", this), "tbPrint");
  tbPrint->setToolTip("Print 835/EOB");
  // Before the last button, which closes the window.
  ToolBar1->insertAction(tbClose, tbPrint);
  command(tbPrint, [this] { tbPrintClick(); });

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
  command(PrintEOBLegend1, [this] { PrintEOBLegend1Click(); });
  command(PrintDeniedClaims1, [this] { Print835({"ClaimStatus", false, db::Value("4")}); });
  command(PrintClaimReversals1, [this] { Print835({"ClaimStatus", false, db::Value("22")}); });
  command(PrintSecondaryPaymentsOnly1, [this] { Print835({"ClmSeq", false, db::Value(2)}); });
}

void Tfrm835View::tbPrintClick() {
  setWindowState(windowState() & ~Qt::WindowMaximized);
  tbPrint->setEnabled(false);
  struct Restore {
    Tfrm835View& view;
    ~Restore() {
      view.tbPrint->setEnabled(true);
      view.setWindowState(view.windowState() | Qt::WindowMaximized);
    }
  } restore{*this};
  Print835({});
}

void Tfrm835View::Print835(const ClaimFilter& filter) {
  WithEob(*this, [this, &filter](Tfrm835Autopost& autopost) {
    const std::vector<int64_t> claims = autopost.FilteredClaims(filter);
    if (!filter.field.empty() && claims.empty()) {
      ui::ShowMessage("There are no claims of this type to be printed.");
      return;
    }
    autopost.ShowEobReport(filter, claims);
    if (frm835Rpt && frm835Rpt->ReportPrinted) {
      tblReports.Edit();
      tblReports.FieldByName("Printed").SetBoolean(true);
      tblReports.Post();
      grdReports->Reload();
    }
  });
}

void Tfrm835View::PrintEOBLegend1Click() {
  WithEob(*this, [](Tfrm835Autopost& autopost) {
    if (frm835Rpt) frm835Rpt->Show835Legend(autopost.connAutopostDir);
  });
}

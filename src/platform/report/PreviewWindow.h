#pragma once
// The preview of a report: its pages as they print, one below the other, zoomed so that a whole
// page fits the window, with Open (a report saved before), Print, Save as PDF and Close. Shown
// modally and maximized; printing and saving errors are shown to the clerk and leave the preview
// open. Only the pages round the one in view are painted, so that a report of thousands of pages
// shows at once and holds the memory of a few.
#include <QPushButton>
#include <memory>
#include <optional>

#include "platform/report/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Printing.h"

class QPrintPreviewWidget;
class QPrinter;

namespace report {

class PreviewWindow : public ui::Form {
  Q_OBJECT

 public:
  explicit PreviewWindow(QWidget* parent = nullptr);
  ~PreviewWindow() override;

  QPrintPreviewWidget* Viewer;
  QPushButton* btnOpen;  // the folder icon at the top
  QPushButton* btnPrint;
  QPushButton* btnSavePdf;
  QPushButton* btnClose;

  // Shows the report until the clerk closes the preview. Print prints on printer's settings,
  // after the print dialog when dialogOnPrint is set (the settings confirmed there are kept).
  // progress is told while the report is laid out.
  ui::ModalResult Preview(Report report, ui::PrintSetup& printer, bool dialogOnPrint = false,
                          const Progress& progress = {});

  // Shows the report loaded last until the clerk closes the preview (what Preview does after
  // loading it).
  ui::ModalResult ShowLoaded();

  // Loads the report without showing it (Preview does this first).
  void Load(Report report, ui::PrintSetup& printer, bool dialogOnPrint = false, const Progress& progress = {});
  // The report's pages as laid out for the paper (as the PDF copy lays them out) in one
  // document, and how many there are.
  const QTextDocument* Document() const;
  int Pages() const;

  // Asks for a report saved before (a PDF from Save as PDF) and opens it with the desktop's
  // program for it; says so when it cannot.
  void btnOpenClick();
  void btnPrintClick();
  void btnSavePdfClick();

 signals:
  // A print from the preview has completed (saving a PDF copy is no print).
  void Printed();

 private:
  void PaintPages(QPrinter* printer);
  // Paints the pages round the one in view anew when that one is not painted yet.
  void FollowCurrentPage();
  // Whether the page in view is one of those painted last (true when there is none).
  bool CurrentPagePainted() const;

  std::optional<Report> report_;
  ui::PrintSetup* printer_ = nullptr;
  bool dialogOnPrint_ = false;
  // The viewer's page device: a PDF printer on the report's paper, which the report is laid
  // out on.
  std::unique_ptr<QPrinter> pagePrinter_;
  std::unique_ptr<report::Pages> pages_;
  mutable Rendered whole_;  // made when Document() is first asked for
  // The pages painted last (from 0, the last one included); the others are blank in the viewer.
  int paintedFirst_ = 0, paintedLast_ = -1;
  bool repaintPending_ = false;
};

}  // namespace report

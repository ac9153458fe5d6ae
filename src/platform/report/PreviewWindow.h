#pragma once
// The preview of a report: its pages as they print, one below the other, zoomed so that a whole
// page fits the window, with Open (a report saved before), Print, Save as PDF and Close. Shown
// modally and maximized; printing and saving errors are shown to the clerk and leave the preview
// open.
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
  ui::ModalResult Preview(const Report& report, ui::PrintSetup& printer, bool dialogOnPrint = false);

  // Loads the report without showing it (Preview does this first).
  void Load(const Report& report, ui::PrintSetup& printer, bool dialogOnPrint = false);
  // The report's pages as laid out for the paper (as the PDF copy lays them out), and how many
  // there are.
  const QTextDocument* Document() const { return rendered_.document.get(); }
  int Pages() const { return rendered_.pages; }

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

  std::optional<Report> report_;
  ui::PrintSetup* printer_ = nullptr;
  bool dialogOnPrint_ = false;
  // The viewer's page device: a PDF printer on the report's paper, which the report is laid
  // out on.
  std::unique_ptr<QPrinter> pagePrinter_;
  Rendered rendered_;
};

}  // namespace report

#include "platform/report/PreviewWindow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/os/Process.h"
#include "platform/report/Output.h"
#include "platform/ui/Messages.h"

namespace report {

namespace {
// What the preview saves reports as, and so what it opens.
constexpr const char* kSavedReports = "PDF Files|*.pdf|All Files|*.*";
}  // namespace

PreviewWindow::PreviewWindow(QWidget* parent)
    : ui::Form(parent), pagePrinter_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  Viewer = new QPrintPreviewWidget(pagePrinter_.get(), this);
  btnOpen = new QPushButton(style()->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Open"), this);
  btnPrint = new QPushButton(QStringLiteral("Print"), this);
  btnSavePdf = new QPushButton(QStringLiteral("Save as PDF"), this);
  btnClose = new QPushButton(QStringLiteral("Close"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOpen);
  buttons->addWidget(btnPrint);
  buttons->addWidget(btnSavePdf);
  buttons->addStretch();
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(Viewer);
  Viewer->setViewMode(QPrintPreviewWidget::SinglePageView);
  Viewer->setZoomMode(QPrintPreviewWidget::FitInView);
  resize(900, 700);

  connect(Viewer, &QPrintPreviewWidget::paintRequested, this, &PreviewWindow::PaintPages);
  connect(btnOpen, &QPushButton::clicked, this, &PreviewWindow::btnOpenClick);
  connect(btnPrint, &QPushButton::clicked, this, &PreviewWindow::btnPrintClick);
  connect(btnSavePdf, &QPushButton::clicked, this, &PreviewWindow::btnSavePdfClick);
  connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Cancel); });
}

// The viewer goes before the printer it draws on; the document before the page printer.
PreviewWindow::~PreviewWindow() {
  delete Viewer;
  rendered_ = Rendered();
}

void PreviewWindow::Load(const Report& report, ui::PrintSetup& printer, bool dialogOnPrint) {
  report_.emplace(report);
  printer_ = &printer;
  dialogOnPrint_ = dialogOnPrint;
  rendered_ = Rendered();  // the last report's pages are laid out on the page printer
  pagePrinter_->setOutputFormat(QPrinter::PdfFormat);
  report.ApplyPageSetup(*pagePrinter_);
  rendered_ = report.Render(*pagePrinter_);
  Viewer->updatePreview();
  Viewer->setZoomMode(QPrintPreviewWidget::FitInView);
  setWindowTitle(QString::fromStdString(report.Title()));
}

void PreviewWindow::PaintPages(QPrinter* printer) {
  if (!rendered_.document || !report_) return;
  QPainter painter(printer);
  ui::PaintPages(*rendered_.document, painter, *printer, report_->Setup().margin);
}

ui::ModalResult PreviewWindow::Preview(const Report& report, ui::PrintSetup& printer, bool dialogOnPrint) {
  Load(report, printer, dialogOnPrint);
  setWindowState(windowState() | Qt::WindowMaximized);
  return ShowModal();
}

void PreviewWindow::btnOpenClick() {
  const std::string chosen = ui::OpenFile("Open", "", kSavedReports, 1);
  if (chosen.empty()) return;
  if (!os::ShellOpen(chosen))
    ui::MessageDlg("The report " + chosen + " could not be opened.", ui::DlgType::Error, ui::kOK);
}

void PreviewWindow::btnPrintClick() {
  if (!report_ || !printer_) return;
  if (dialogOnPrint_ && !printer_->Execute()) return;
  try {
    Print(*report_, printer_->Settings);
  } catch (const ui::PrintError& e) {
    ui::MessageDlg(e.what(), ui::DlgType::Error, ui::kOK);
    return;
  }
  emit Printed();
}

void PreviewWindow::btnSavePdfClick() {
  if (!report_) return;
  const std::string chosen = ui::SaveFile("Save as PDF", "", kSavedReports, 1, report_->Title() + ".pdf");
  if (chosen.empty()) return;
  try {
    SavePdf(*report_, PdfPath(chosen));
  } catch (const ui::PrintError& e) {
    ui::MessageDlg(e.what(), ui::DlgType::Error, ui::kOK);
  }
}

}  // namespace report

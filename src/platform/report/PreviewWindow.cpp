#include "platform/report/PreviewWindow.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/os/Process.h"
#include "platform/report/Output.h"
#include "platform/ui/Messages.h"

namespace report {

namespace {
// What the preview saves reports as, and so what it opens.
constexpr const char* kSavedReports = "PDF Files|*.pdf|All Files|*.*";
// The pages painted on either side of the one in view.
constexpr int kPagesAround = 2;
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
  // The page in view changes as the clerk scrolls (or the viewer is turned to a page).
  connect(Viewer, &QPrintPreviewWidget::previewChanged, this, &PreviewWindow::FollowCurrentPage);
  if (auto* view = Viewer->findChild<QGraphicsView*>())
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewWindow::FollowCurrentPage);
  connect(btnOpen, &QPushButton::clicked, this, &PreviewWindow::btnOpenClick);
  connect(btnPrint, &QPushButton::clicked, this, &PreviewWindow::btnPrintClick);
  connect(btnSavePdf, &QPushButton::clicked, this, &PreviewWindow::btnSavePdfClick);
  connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Cancel); });
}

// The viewer goes before the printer it draws on; the documents before the page printer.
PreviewWindow::~PreviewWindow() {
  delete Viewer;
  whole_ = Rendered();
  pages_.reset();
}

void PreviewWindow::Load(Report report, ui::PrintSetup& printer, bool dialogOnPrint, const Progress& progress) {
  // The last report's pages are laid out on the page printer.
  whole_ = Rendered();
  pages_.reset();
  report_.emplace(std::move(report));
  printer_ = &printer;
  dialogOnPrint_ = dialogOnPrint;
  pagePrinter_->setOutputFormat(QPrinter::PdfFormat);
  report_->ApplyPageSetup(*pagePrinter_);
  pages_ = std::make_unique<report::Pages>(*report_, *pagePrinter_, progress);
  Viewer->updatePreview();
  Viewer->setZoomMode(QPrintPreviewWidget::FitInView);
  setWindowTitle(QString::fromStdString(report_->Title()));
}

const QTextDocument* PreviewWindow::Document() const {
  if (!whole_.document && pages_) whole_ = pages_->Whole();
  return whole_.document.get();
}

int PreviewWindow::Pages() const { return pages_ ? pages_->Count() : 0; }

void PreviewWindow::PaintPages(QPrinter* printer) {
  repaintPending_ = false;
  if (!pages_) return;
  const int count = pages_->Count();
  const int current = std::clamp(Viewer->currentPage() - 1, 0, std::max(0, count - 1));
  paintedFirst_ = std::max(0, current - kPagesAround);
  paintedLast_ = std::min(count - 1, current + kPagesAround);
  QPainter painter(printer);
  for (int page = 0; page < count; ++page) {
    if (page > 0) printer->newPage();
    if (page >= paintedFirst_ && page <= paintedLast_) pages_->Paint(page, painter);
  }
}

bool PreviewWindow::CurrentPagePainted() const {
  const int current = Viewer->currentPage() - 1;
  return current < 0 || (current >= paintedFirst_ && current <= paintedLast_);
}

void PreviewWindow::FollowCurrentPage() {
  if (!pages_ || repaintPending_ || CurrentPagePainted()) return;
  // Not while the viewer tells of its own change: once it is done with it. While it lays its
  // pages out anew it passes over other pages (its scene rebuilt, it stands on the last page for
  // a moment) before it is back on the one in view, which was just painted: so the page is asked
  // for again once the viewer is done, and only a page still unpainted is painted. Painting on
  // the passing page would lay the pages out anew, pass over it again, and never end.
  repaintPending_ = true;
  QTimer::singleShot(0, this, [this] {
    if (!repaintPending_) return;
    repaintPending_ = false;
    if (!CurrentPagePainted()) Viewer->updatePreview();
  });
}

ui::ModalResult PreviewWindow::Preview(Report report, ui::PrintSetup& printer, bool dialogOnPrint,
                                       const Progress& progress) {
  Load(std::move(report), printer, dialogOnPrint, progress);
  return ShowLoaded();
}

ui::ModalResult PreviewWindow::ShowLoaded() {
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
    SavePdf(*pages_, PdfPath(chosen));
  } catch (const ui::PrintError& e) {
    ui::MessageDlg(e.what(), ui::DlgType::Error, ui::kOK);
  }
}

}  // namespace report

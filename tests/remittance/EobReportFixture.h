#pragma once
// The EOB and posting reports on an EOB's working tables written row by row: the report window
// created, a full payer and payee header, and the reports read back from their PDF (the text
// layer with pdftotext, the page images with pdftoppm, word positions with pdftotext -bbox).
#include <gtest/gtest.h>

#include <QColor>
#include <QRegularExpression>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ReviewFixture.h"
#include "platform/report/Output.h"
#include "platform/report/PdfPages.h"
#include "remittance/EobReportWindow.h"

namespace eobtest {

// A word of a PDF page and the top of its box, in points from the top of the page.
struct Word {
  std::string text;
  double top = 0;
};

// The words of each page of the PDF, in reading order.
inline std::vector<std::vector<Word>> PageWords(const std::string& pdf) {
  const QString html = QString::fromUtf8(
      pdfpages::Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QString::fromStdString(pdf), QStringLiteral("-")}));
  std::vector<std::vector<Word>> pages;
  static const QRegularExpression page(QStringLiteral("<page |<word [^>]*yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
  for (auto it = page.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      pages.emplace_back();
    } else if (!pages.empty()) {
      QString text = m.captured(2);
      text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&apos;"), QStringLiteral("'"));
      text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
      pages.back().push_back({text.toStdString(), m.captured(1).toDouble()});
    }
  }
  return pages;
}

// The number of pixels of an image whose colour is close to the one given (-1 when it cannot be
// read): red or green text on paper.
inline int PixelsOf(const std::string& png, QColor colour) {
  return pdfpages::PixelsWhere(png, [colour](QRgb c) {
    return std::abs(qRed(c) - colour.red()) < 60 && std::abs(qGreen(c) - colour.green()) < 60 &&
           std::abs(qBlue(c) - colour.blue()) < 60;
  });
}

inline bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class EobReportTest : public ReviewTest {
 protected:
  EobReportTest() {
    window_ = std::make_unique<Tfrm835Rpt>();
    frm835Rpt = window_.get();
    Exec("Update ERA1000 Set PayerAddress1 = '1 MAIN STREET', PayerCity = 'AUSTIN', PayerState = 'TX', "
         "PayerZip = '78701', PayerID = '12345', PayerSecondID = 'PSEC9', PayeeName = 'GOOD CLINIC', "
         "PayeeAddress1 = '9 ELM ROAD', PayeeCity = 'DALLAS', PayeeState = 'TX', PayeeZip = '75201', "
         "PayeeIDQual = 'XX', PayeeID = '1234567893', PaymentAmount = 80, PaymentDate = '2024-02-20', "
         "CheckEFTNumber = 'EFT1001', PaymentMethod = 'ACH'");
  }
  ~EobReportTest() override { frm835Rpt = nullptr; }

  void Exec(const std::string& sql) {
    db::Connection conn(folder);
    conn.Execute(sql);
  }
  void Insert(const std::string& table, const fixtures::Columns& values) {
    db::Connection conn(folder);
    InsertRow(conn, table, values);
  }
  void Plb(const std::string& reference, const std::string& reason, db::Currency amount) {
    Insert("PLB", {{"ReferenceID", reference}, {"FiscalPeriod", db::Date(2024, 12, 31)},
                   {"AdjustmentReasonCode", reason}, {"ProviderAdjustmentID", "PA-" + reference},
                   {"AdjustmentAmount", amount}});
  }
  void AdjustmentCode(const std::string& group, const std::string& reason, const std::string& description) {
    Mapping(group, reason, {{"Description", description}});
  }
  void RemarkCode(const std::string& code, const std::string& description) {
    Insert("REMCODES", {{"InsuranceCode", "ACME1"}, {"Qualifier", "HE"}, {"RemarkCode", code},
                        {"Description", description}, {"ApplyZeroPayment", false}});
  }

  // The report saved as a PDF file (a new one each time).
  std::string Pdf(const report::Report& r) {
    const std::string path = pdfs.file("report" + std::to_string(++pdfCount_) + ".pdf");
    report::SavePdf(r, path);
    return path;
  }
  // The text of each page of the report's PDF.
  std::vector<std::string> Pages(const report::Report& r) { return pdfpages::PageTexts(Pdf(r)); }
  static std::string Joined(const std::vector<std::string>& pages) {
    std::string all;
    for (const std::string& p : pages) all += p + "\f";
    return all;
  }
  // A report built on the EOB's working folder.
  template <class F>
  report::Report Build(F build) {
    db::Connection conn(folder);
    return build(*frm835Rpt, conn);
  }
  report::Report EobReport(const std::vector<int64_t>& claims) {
    return Build([&](Tfrm835Rpt& w, db::Connection& c) { return w.EobReport(c, claims); });
  }
  report::Report EobPrint(const std::vector<int64_t>& claims) {
    return Build([&](Tfrm835Rpt& w, db::Connection& c) { return w.EobPrint(c, claims); });
  }
  report::Report PostingReport(const std::vector<int64_t>& claims) {
    return Build([&](Tfrm835Rpt& w, db::Connection& c) { return w.PostingReport(c, claims); });
  }

  fixtures::TempDir pdfs;
  std::unique_ptr<Tfrm835Rpt> window_;
  int pdfCount_ = 0;
};

}  // namespace eobtest

#pragma once
// Reads a printed PDF back the way a person would look at it: each page turned into an image
// with pdftoppm, and the text layer with pdftotext (both from poppler-utils, installed by
// scripts/install-deps). Header only: the report and claim tests include it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

namespace pdfpages {

// Whether the poppler tools are installed; a test that needs them fails with a clear message.
inline ::testing::AssertionResult ToolsInstalled() {
  for (const char* tool : {"pdftoppm", "pdftotext"})
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      return ::testing::AssertionFailure() << tool << " is missing: run scripts/install-deps";
  return ::testing::AssertionSuccess();
}

inline QByteArray Run(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  return process.readAllStandardOutput();
}

// The pages of the PDF as PNG images in folder (at dpi dots per inch), in page order.
inline std::vector<std::string> PageImages(const std::string& pdf, const std::string& folder, int dpi = 40) {
  const QString prefix = QDir(QString::fromStdString(folder)).filePath(QStringLiteral("page"));
  Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                   QString::fromStdString(pdf), prefix});
  QDir dir(QString::fromStdString(folder));
  std::vector<std::string> images;
  for (const QString& name : dir.entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
    images.push_back(dir.filePath(name).toStdString());
  return images;
}

// The number of dark pixels of an image (-1 when it cannot be read): a blank page has none.
inline int DarkPixels(const std::string& png) {
  QImage image;
  if (!image.load(QString::fromStdString(png))) return -1;
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  int dark = 0;
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* line = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x)
      if (line[x] < 160) ++dark;
  }
  return dark;
}

// The box round the dark pixels of an image, in pixels (empty when it has none or cannot be
// read): where the ink of a page lies.
inline QRect InkBox(const std::string& png) {
  QImage image;
  if (!image.load(QString::fromStdString(png))) return {};
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  int left = gray.width(), top = gray.height(), right = -1, bottom = -1;
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* line = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x)
      if (line[x] < 160) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The number of pixels of an image whose colour passes the test (-1 when it cannot be read).
template <class Test>
inline int PixelsWhere(const std::string& png, Test test) {
  QImage image;
  if (!image.load(QString::fromStdString(png))) return -1;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) count += test(rgb.pixel(x, y)) ? 1 : 0;
  return count;
}

// The number of yellow pixels of an image (-1 when it cannot be read): a highlight on paper.
inline int YellowPixels(const std::string& png) {
  return PixelsWhere(png, [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100; });
}

// The text layer of each page, in page order (pdftotext -layout keeps the columns of a line).
inline std::vector<std::string> PageTexts(const std::string& pdf) {
  const QString text = QString::fromUtf8(
      Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")}));
  std::vector<std::string> pages;
  for (const QString& page : text.split(QChar('\f'))) pages.push_back(page.toStdString());
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

}  // namespace pdfpages

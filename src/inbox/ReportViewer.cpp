// The report view of the inbox: loading the focused row's file, choosing its converter, the
// 997 converter, and the amount format of the clearinghouse reports.
#include "inbox/ReportViewer.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "inbox/ReportInboxWindow.h"
#include "inbox/ReportLines.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "x12/X12Text.h"

using ReportConverter = TfrmPostTransmit::ReportConverter;
using namespace reportlines;

QColor reportcolor::WindowText() { return QGuiApplication::palette().color(QPalette::Text); }

namespace {

// A report kind that a converter turns readable, and the partners whose files of that kind it
// reads (none listed: every partner).
struct KindRule {
  std::string_view ext;
  std::array<std::string_view, 2> partners;
  ReportConverter converter;
};

const KindRule kKindRules[] = {
    {"EBR", {"AVAILITY"}, ReportConverter::ConvertEBR},
    {"IBR", {"AVAILITY", "CLAIMMD"}, ReportConverter::ConvertIBR},
    {"DPR", {"AVAILITY", "CLAIMMD"}, ReportConverter::ConvertDPR},
    {"277CA", {}, ReportConverter::Convert277CA},
    {"27S", {}, ReportConverter::Convert27S},
    {"997", {}, ReportConverter::Convert997},
    {"999", {}, ReportConverter::Convert999},
    {"TA1", {}, ReportConverter::Convert999},
    {"RSP", {"PRACTICEINSIGHT"}, ReportConverter::ConvertRSPpi},
    {"INS", {"PRACTICEINSIGHT"}, ReportConverter::ConvertRSPpi},
};

bool ReadsPartner(const KindRule& rule, const std::string& partner) {
  if (rule.partners[0].empty()) return true;
  return std::any_of(rule.partners.begin(), rule.partners.end(),
                     [&](std::string_view listed) { return !listed.empty() && listed == partner; });
}

const char* const kPdfNotShown =
    "This file is an Adobe PDF. It must be viewed with Adobe Acrobat. Click on the View Menu, then Open PDF "
    "File.";

}  // namespace

TfrmPostTransmit::ReportConverter TfrmPostTransmit::KindConverterFor(const std::string& ext,
                                                                     const std::string& partner) {
  for (const KindRule& rule : kKindRules)
    if (ext == rule.ext && ReadsPartner(rule, partner)) return rule.converter;
  return ReportConverter::None;
}

bool TfrmPostTransmit::IsCareVuExport(const std::string& firstLine) {
  return firstLine.starts_with("OrigCHClaimID") || firstLine.starts_with("\"OrigCHClaimID\",\"");
}

std::vector<std::function<void()>> TfrmPostTransmit::BuiltConverters() {
  std::vector<std::function<void()>> converters(static_cast<std::size_t>(ReportConverter::Count));
  converters[static_cast<std::size_t>(ReportConverter::Convert997)] = [this] { Convert997(); };
  converters[static_cast<std::size_t>(ReportConverter::Convert999)] = [this] { Convert999(); };
  converters[static_cast<std::size_t>(ReportConverter::Convert277CA)] = [this] { Convert277CA(); };
  converters[static_cast<std::size_t>(ReportConverter::Convert27S)] = [this] { Convert27S(); };
  converters[static_cast<std::size_t>(ReportConverter::ConvertEBR)] = [this] { ConvertEBR(); };
  converters[static_cast<std::size_t>(ReportConverter::ConvertIBR)] = [this] { ConvertIBR(); };
  converters[static_cast<std::size_t>(ReportConverter::ConvertDPR)] = [this] { ConvertDPR(); };
  converters[static_cast<std::size_t>(ReportConverter::ConvertRSPpi)] = [this] { ConvertRSPpi(); };
  converters[static_cast<std::size_t>(ReportConverter::ConvertCAREVUCSV)] = [this] { ConvertCAREVUCSV(); };
  return converters;
}

void TfrmPostTransmit::doloadf() {
  reFile->SetTextColor(reportcolor::WindowText());
  reFile->setLineWrapMode(QTextEdit::NoWrap);

  std::string fileName, ext;
  if (HasRow()) {
    fileName = tblReports.FieldByName("FileName").AsString();
    ext = tblReports.FieldByName("EXT").AsString();
  }
  const std::string path = RowFile();

  if (!HasRow()) {
    // An empty catalogue (an archive that was never used, say) has no report to show, and no
    // file that could not be found.
    reFile->Clear();
    reFile->raise();
  } else if (path.empty() || !os::FileExists(path)) {
    reFile->Clear();
    reFile->raise();
    reFile->Add("File could not be found.");
  } else if (ext == "PDF") {
    reFile->Clear();
    reFile->Add(kPdfNotShown);
    reFile->raise();
  } else {
    try {
      reFile->LoadFromFile(path);
      if (const std::function<void()>& convert = Converter(KindConverterFor(ext, gPartner))) convert();
      reFile->raise();
      // A CAREVU claim export is known by the first line the view holds now; a view without
      // lines has none to test, and the file cannot be shown.
      if (gPartner == "CAREVU") {
        if (reFile->Count() == 0) throw std::runtime_error("The file has no first line.");
        if (IsCareVuExport(reFile->Line(0)))
          if (const std::function<void()>& convert = Converter(ReportConverter::ConvertCAREVUCSV)) convert();
      }
    } catch (...) {
      // The view keeps what was written until the failure.
      ui::ShowMessage("An Error Occured in viewing the file " + path);
    }
  }
  setWindowTitle(QString::fromStdString(RowCaption(fileName)));
}

void TfrmPostTransmit::Convert997() {
  Acknowledgment ack(*reportText);
  ack.Convert("\t\t\t997 Functional Acknowledgment", [&](const std::vector<std::string>& e, const Separators&) {
    if (e[0] == "TA1")
      ack.FileStatus(e, "File Status: REJECTED");
    else if (e[0] == "AK5")
      ack.BatchStatus(e, "");
  });
}

std::string TfrmPostTransmit::FormatStrAmt(const std::string& inStr) {
  if (inStr.empty()) return "0.00";
  const std::size_t dot = inStr.find('.');
  if (dot == std::string::npos) return inStr + ".00";
  if (dot + 2 == inStr.size()) return inStr + "0";
  return inStr;
}

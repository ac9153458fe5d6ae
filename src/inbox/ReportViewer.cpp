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
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "x12/X12Text.h"

using ReportConverter = TfrmPostTransmit::ReportConverter;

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

// count characters of s from pos (from 0), fewer where s ends.
std::string Mid(const std::string& s, std::size_t pos, std::size_t count) {
  return pos < s.size() ? s.substr(pos, count) : std::string();
}

// The element of a segment that its report line needs; throws when the segment is shorter.
const std::string& Needed(const std::vector<std::string>& segment, std::size_t index) {
  if (index >= segment.size())
    throw std::runtime_error("The " + segment[0] + " segment has no element " + std::to_string(index) + ".");
  return segment[index];
}

// An element that is shown only when the segment has it.
bool Has(const std::vector<std::string>& segment, std::size_t index) { return index < segment.size(); }

// The status of an AK5 or AK9.
std::string StatusText(const std::string& code) {
  if (code == "A") return "Accepted";
  if (code == "R") return "REJECTED";
  return "Partial Acceptance";
}

// A rejection turns the whole report red; a partial acceptance turns it blue, unless something
// was already rejected.
void SignalAcceptance(ui::RichEdit& view, const std::string& code) {
  if (code == "R")
    view.SetTextColor(reportcolor::Rejected);
  else if (code != "A" && view.TextColor() != reportcolor::Rejected)
    view.SetTextColor(reportcolor::PartlyAccepted);
}

const std::string kRule(81, '=');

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
  return converters;
}

void TfrmPostTransmit::doloadf() {
  reFile->SetTextColor(reportcolor::WindowText());
  reFile->setLineWrapMode(QTextEdit::NoWrap);

  std::string fileName, ext;
  if (tblReports.Active() && !tblReports.IsEmpty()) {
    fileName = tblReports.FieldByName("FileName").AsString();
    ext = tblReports.FieldByName("EXT").AsString();
  }
  const std::string path = RowFile();

  if (path.empty() || !os::FileExists(path)) {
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
  setWindowTitle(QString::fromStdString("Post Transmit... " + fileName));
}

void TfrmPostTransmit::Convert997() {
  std::vector<std::string> lines;
  for (int i = 0, n = reFile->Count(); i < n; ++i) lines.push_back(reFile->Line(i));
  reFile->Clear();
  reFile->Add("");

  // Segments mean nothing until an ISA has given the separators.
  bool inInterchange = false;
  char separator = 0;
  char terminator = 0;  // none: the last element of a segment runs to the end of its line
  std::string reportDate, sender, receiver;
  std::vector<std::string> e;
  for (const std::string& line : lines) {
    if (line.starts_with("ISA")) {
      separator = line[3];  // NUL for a line of just "ISA", which then fails on its date
      // The ISA has a fixed width: its 106th character is the terminator when the line holds
      // exactly the segment.
      terminator = line.size() == 106 ? line[105] : '\0';
      inInterchange = true;
      SplitElements(line, separator, terminator, e);
      const std::string& date = Needed(e, 9);   // YYMMDD
      const std::string& time = Needed(e, 10);  // HHMM
      reFile->Add("\t\t\t997 Functional Acknowledgment");
      reportDate = Mid(date, 2, 2) + "-" + Mid(date, 4, 2) + "-" + Mid(date, 0, 2) + " : " + Mid(time, 0, 2) +
                   ":" + Mid(time, 2, 2);
      continue;
    }
    if (!inInterchange) continue;
    SplitElements(line, separator, terminator, e);
    const std::string& id = e[0];
    if (id == "TA1") {
      const std::string& status = Needed(e, 4);
      reFile->Add("");
      reFile->Add(status == "A"   ? "File Status: Accepted but may contain errors"
                  : status == "R" ? "File Status: REJECTED"
                                  : "File Status: Partial Acceptance");
      reFile->Add("");
      SignalAcceptance(*reFile, status);
    } else if (id == "GS") {
      const std::string& date = Needed(e, 4);  // CCYYMMDD
      sender = Needed(e, 2);
      receiver = Needed(e, 3);
      reportDate = Mid(date, 4, 2) + "-" + Mid(date, 6, 2) + "-" + Mid(date, 0, 4);
    } else if (id == "AK1") {
      const std::string& kind = Needed(e, 1);
      const std::string& control = Needed(e, 2);
      const std::string type = kind == "HC"   ? "837 Claim File"
                               : kind == "HS" ? "270 Eligibility Request"
                               : kind == "HB" ? "271 Eligibility Response"
                                              : "Unknown (" + control + ")";
      reFile->Add("File Control ID: " + control + "\t" + "Transaction Type Received: " + type);
      reFile->Add("Date: " + reportDate + "\t" + "Sender: " + sender + "\t\t" + "Receiver: " + receiver);
      reFile->Add("");
      reFile->Add(kRule);
    } else if (id == "AK2") {
      const std::string& batch = Needed(e, 2);
      reFile->Add("");
      reFile->Add("Batch: " + batch);
    } else if (id == "AK3") {
      reFile->Add("Loop: " + Needed(e, 3) + "\t" + "Segment: " + Needed(e, 1) + "\t" +
                  "Position: " + Needed(e, 2) + "\t" + "Code: " + Needed(e, 4));
    } else if (id == "AK4") {
      std::string text =
          "Element: " + Needed(e, 1) + "\t" + "Ref: " + Needed(e, 2) + "\t" + "Error: " + Needed(e, 3);
      if (Has(e, 4)) text += "\tData: " + e[4];
      reFile->Add(text);
    } else if (id == "AK5") {
      const std::string& status = Needed(e, 1);
      SignalAcceptance(*reFile, status);
      reFile->Add("Batch Status: " + StatusText(status));
      for (std::size_t i = 3; i <= 6 && Has(e, i); ++i) reFile->Add("Error: " + e[i]);
    } else if (id == "AK9") {
      const std::string counts =
          "Sent: " + Needed(e, 2) + "\t" + "Received: " + Needed(e, 3) + "\t\t" + "Accepted: " + Needed(e, 4);
      const std::string& status = e[1];
      if (status != "A") reFile->SetTextColor(reportcolor::Rejected);
      reFile->Add("");
      reFile->Add(kRule);
      reFile->Add(counts);
      reFile->Add("Group Status: " + StatusText(status));
      for (std::size_t i = 5; i <= 9 && Has(e, i); ++i) reFile->Add("Error: " + e[i]);
    }
  }
}

std::string TfrmPostTransmit::FormatStrAmt(const std::string& inStr) {
  if (inStr.empty()) return "0.00";
  const std::size_t dot = inStr.find('.');
  if (dot == std::string::npos) return inStr + ".00";
  if (dot + 2 == inStr.size()) return inStr + "0";
  return inStr;
}

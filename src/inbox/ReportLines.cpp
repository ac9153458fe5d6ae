/*
 * Rewrites an X12 acknowledgment held in a text view as a readable report in that same view.
 * Convert copies the lines out, clears the view and walks the copy. Each ISA sets the separators
 * for the segments after it, Common writes the lines it recognises, and what it declines goes to
 * the caller's handler. Dates and parties from ISA and GS are kept in members until an AK1 prints
 * them, so the report depends on segment order. The view's text colour carries the worst status
 * met so far.
 */
#include "inbox/ReportLines.h"

#include <stdexcept>

#include "inbox/ReportViewer.h"
#include "x12/X12Text.h"

namespace reportlines {

namespace {

// The status of an AK5, IK5 or AK9.
std::string StatusText(const std::string& code) {
  if (code == "A") return "Accepted";
  if (code == "R") return "REJECTED";
  // Any code but "A" and "R" ends here, an empty one included.
  return "Partial Acceptance";
}

// The parentheses matter: braces would make a two-character string of 81 and '='.
const std::string kRule(81, '=');

}  // namespace

std::string Mid(const std::string& s, std::size_t pos, std::size_t count) {
  // substr throws when pos is beyond the end, so a short date yields empty pieces instead:
  // Mid("2024", 4, 2) is "".
  return pos < s.size() ? s.substr(pos, count) : std::string();
}

// The result refers into segment and dies when that vector is refilled. The segment must hold at
// least its identifier, which the error text reads.
const std::string& Needed(const std::vector<std::string>& segment, std::size_t index) {
  if (index >= segment.size())
    throw std::runtime_error("The " + segment[0] + " segment has no element " + std::to_string(index) + ".");
  return segment[index];
}

std::vector<std::string> LinesOf(const ui::TextLines& view) {
  std::vector<std::string> lines;
  for (int i = 0, n = view.Count(); i < n; ++i) lines.push_back(view.Line(i));
  return lines;
}

std::string InterchangeDate(const std::string& yymmdd, const std::string& hhmm) {
  // "240315" and "1330" give "03-15-24 : 13:30".
  return Mid(yymmdd, 2, 2) + "-" + Mid(yymmdd, 4, 2) + "-" + Mid(yymmdd, 0, 2) + " : " + Mid(hhmm, 0, 2) + ":" +
         Mid(hhmm, 2, 2);
}

Separators IsaSeparators(const std::string& line) {
  Separators s;
  s.element = line.size() > 3 ? line[3] : '\0';
  // With 106 characters the last two are at indexes 104 and 105. Otherwise terminator stays '\0'.
  if (line.size() == 106) {
    s.component = line[104];
    s.terminator = line[105];
  } else if (!line.empty()) {
    s.component = line.back();
  }
  return s;
}

std::string InterchangeDate(const std::vector<std::string>& isa) { return InterchangeDate(Needed(isa, 9), Needed(isa, 10)); }

std::string MonthDayYear(const std::string& ccyymmdd) {
  return Mid(ccyymmdd, 4, 2) + "-" + Mid(ccyymmdd, 6, 2) + "-" + Mid(ccyymmdd, 0, 4);
}

void SignalAcceptance(ui::TextLines& view, const std::string& code) {
  // "A" leaves the colour alone, so a later accepted set cannot hide an earlier rejection.
  if (code == "R")
    view.SetTextColor(reportcolor::Rejected);
  else if (code != "A" && view.TextColor() != reportcolor::Rejected)
    view.SetTextColor(reportcolor::PartlyAccepted);
}

void Acknowledgment::Convert(const std::string& title, const Segment& other) {
  // The copy must precede Clear, because the report is written into the view it is read from.
  const std::vector<std::string> lines = LinesOf(view_);
  view_.Clear();
  view_.Add("");
  bool inInterchange = false;
  Separators sep;
  std::vector<std::string> e;
  for (const std::string& line : lines) {
    const std::string_view segment = SegmentOfLine(line);
    if (segment.starts_with("ISA")) {
      sep = IsaSeparators(std::string(segment));
      inInterchange = true;
      SplitElements(segment, sep.element, sep.terminator, e);
      // The interchange's date heads a group until its GS gives the group's own.
      reportDate_ = InterchangeDate(e);
      view_.Add(title);
      continue;
    }
    if (!inInterchange) continue;
    SplitElements(segment, sep.element, sep.terminator, e);
    if (!Common(e)) other(e, sep);
  }
}

bool Acknowledgment::Common(const std::vector<std::string>& e) {
  const std::string& id = e[0];
  if (id == "GS") {
    // Reading the highest element first makes a short GS throw before any member changes.
    const std::string& date = Needed(e, 4);
    sender_ = Needed(e, 2);
    receiver_ = Needed(e, 3);
    reportDate_ = MonthDayYear(date);
  } else if (id == "AK1") {
    const std::string& kind = Needed(e, 1);
    const std::string& control = Needed(e, 2);
    const std::string type = kind == "HC"   ? "837 Claim File"
                             : kind == "HS" ? "270 Eligibility Request"
                             : kind == "HB" ? "271 Eligibility Response"
                                            : "Unknown (" + control + ")";
    view_.Add("File Control ID: " + control + "\t" + "Transaction Type Received: " + type);
    view_.Add("Date: " + reportDate_ + "\t" + "Sender: " + sender_ + "\t\t" + "Receiver: " + receiver_);
    view_.Add("");
    view_.Add(kRule);
  } else if (id == "AK2") {
    // Fetched before the blank line, so a short AK2 adds nothing to the view.
    const std::string& batch = Needed(e, 2);
    view_.Add("");
    view_.Add("Batch: " + batch);
  } else if (id == "AK3") {
    view_.Add("Loop: " + Needed(e, 3) + "\t" + "Segment: " + Needed(e, 1) + "\t" + "Position: " + Needed(e, 2) +
              "\t" + "Code: " + Needed(e, 4));
  } else if (id == "AK4") {
    std::string text = "Element: " + Needed(e, 1) + "\t" + "Ref: " + Needed(e, 2) + "\t" + "Error: " + Needed(e, 3);
    if (Has(e, 4)) text += "\tData: " + e[4];
    view_.Add(text);
  } else if (id == "AK9") {
    const std::string counts =
        "Sent: " + Needed(e, 2) + "\t" + "Received: " + Needed(e, 3) + "\t\t" + "Accepted: " + Needed(e, 4);
    // Needed(e, 4) above has already thrown for a shorter segment, so index 1 exists.
    const std::string& status = e[1];
    // A group that is not wholly accepted is a rejection, whatever its sets said.
    if (status != "A") view_.SetTextColor(reportcolor::Rejected);
    view_.Add("");
    view_.Add(kRule);
    view_.Add(counts);
    view_.Add("Group Status: " + StatusText(status));
    for (std::size_t i = 5; i <= 9 && Has(e, i); ++i) view_.Add("Error: " + e[i]);
  } else {
    return false;
  }
  return true;
}

void Acknowledgment::FileStatus(const std::vector<std::string>& e, const std::string& rejectedText) {
  const std::string& status = Needed(e, 4);
  view_.Add("");
  view_.Add(status == "A"   ? "File Status: Accepted but may contain errors"
            : status == "R" ? rejectedText
                            : "File Status: Partial Acceptance");
  view_.Add("");
  SignalAcceptance(view_, status);
}

void Acknowledgment::BatchStatus(const std::vector<std::string>& e, const std::string& errorLine) {
  const std::string& status = Needed(e, 1);
  SignalAcceptance(view_, status);
  view_.Add("Batch Status: " + StatusText(status));
  if (!errorLine.empty()) view_.Add(errorLine);
  // Stops at the first missing element: AK5*R*5*3*4 has five entries, so elements 3 and 4 each get
  // a line. An element that is present but empty still gets one.
  for (std::size_t i = 3; i <= 6 && Has(e, i); ++i) view_.Add("Error: " + e[i]);
}

}  // namespace reportlines

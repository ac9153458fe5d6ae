// The clearinghouses' own reports as readable text: the batch report (EBR), the batch and claim
// report (IBR) and the claim status report (DPR), records of fields separated by "|", and the
// response of the PRACTICEINSIGHT clearinghouse (RSP, INS), fields separated by "*". Each line
// of the file is one record; its field 0 is the record type.
#include <string>
#include <vector>

#include "inbox/ReportInboxWindow.h"
#include "inbox/ReportLines.h"
#include "inbox/ReportViewer.h"
#include "shell/PracticeContext.h"
#include "shell/TextHelpers.h"

using namespace reportlines;

namespace {

// The fields of one record. A field the record does not have reads as empty text, so a short
// record from a returned file shows empty values instead of failing.
class Record {
 public:
  // The line cut at each separator: every piece before a separator is a field, "NA" standing
  // for an empty one; the text after the last separator is not a field. The record then gets
  // empty fields until it has at least minFields.
  Record(const std::string& line, char separator, std::size_t minFields = 0) {
    std::size_t start = 0;
    for (std::size_t cut; (cut = line.find(separator, start)) != std::string::npos; start = cut + 1) {
      std::string piece = line.substr(start, cut - start);
      fields_.push_back(piece == "NA" ? std::string() : std::move(piece));
    }
    if (fields_.size() < minFields) fields_.resize(minFields);
  }

  const std::string& operator[](std::size_t index) const {
    static const std::string kNone;
    return index < fields_.size() ? fields_[index] : kNone;
  }
  std::size_t Count() const { return fields_.size(); }
  const std::string& Type() const { return (*this)[0]; }

 private:
  std::vector<std::string> fields_;
};

// EBR and IBR records always have this many fields, so every field their lines show is there.
constexpr std::size_t kBatchReportFields = 20;

const std::string kDashes90(90, '-');

// The lines of a report that the view held, and the view cleared for the report.
std::vector<std::string> TakeLines(ui::TextLines& view) {
  std::vector<std::string> lines = LinesOf(view);
  view.Clear();
  return lines;
}

// A report header's customer ID is the practice's Availity customer ID from now on, also when
// the header carries none; the receiver record gets it when the inbox closes.
void TakeCustomerID(const std::string& customerID) { gAvailityCustID = customerID; }

// A message, in lines of 85 characters, each indented by two blanks.
void AddMessage(ui::TextLines& view, const std::string& message) {
  for (const std::string& piece : CutIntoPieces(message, 85)) view.Add("  " + piece);
}

std::string RightPadded(const std::string& text, int width) { return PadString(text, " ", width, false); }

// The status of an IBR claim; nothing for a code the report does not know.
std::string ClaimStatusText(const std::string& code) {
  if (code == "A") return "Accepted";
  if (code == "R") return "REJECTED";
  if (code == "W") return "Warning";
  if (code == "I") return "Informational";
  return "";
}

// The payer summary of an IBR: the payer, then the counts and amounts it has, the payer ID at
// the end of the last line when the report gives no rejected count.
void IbrPayer(ui::TextLines& view, const Record& f) {
  std::vector<std::string> lines = {"", "Payer: " + RightPadded(f[1], 15)};
  if (!f[2].empty()) lines.push_back("   Total Claims Received: " + f[2] + "\tTotal Amount Received: " + f[4]);
  if (!f[3].empty()) lines.push_back("   Claims Accepted: " + f[3] + "\t\tAccepted Amount: " + f[5]);
  if (!f[6].empty())
    lines.push_back("   Claims Rejected: " + f[6] + "\t\tRejected Amount: " + f[7]);
  else
    lines.back() += "\t\t\tPayer ID: " + f[8];
  for (const std::string& line : lines) view.Add(line);
}

// A DPR total charge with two decimals ("125" 125.00, "5.5" 5.50), one blank in front of a
// charge of five characters so that the amounts of 10.00 to 99.99 line up with longer ones.
std::string DprCharges(const std::string& charges) {
  std::string text = charges.empty() ? ".00" : TfrmPostTransmit::FormatStrAmt(charges);
  if (text.size() == 5) text = " " + text;
  return text;
}

// The messages of a DPR claim, written with "\" and one character (for example "\n") between
// them: each message on a line of its own, indented by one blank.
void AddDprMessages(ui::TextLines& view, const std::string& messages) {
  std::size_t start = 0;
  for (std::size_t slash; (slash = messages.find('\\', start)) != std::string::npos;) {
    view.Add(" " + messages.substr(start, slash - start));
    start = std::min(slash + 2, messages.size());
  }
  view.Add(" " + messages.substr(start));
}

void DprClaim(ui::TextLines& view, const Record& f) {
  const bool complete = f.Count() >= 12;
  if (!complete) {
    view.SetTextColor(reportcolor::Rejected);
    view.Add("Bad format in DPR file. There are only " + std::to_string(f.Count()) +
             " elements in this DPR segment. Should be 11 or more.");
  } else if (f[11] == "REJ") {
    view.SetTextColor(reportcolor::Rejected);
  }
  view.Add("Claim Number: \t" + f[2] + "\tTotal Charges: \t" + DprCharges(f[7]) + "\t\tStatus: " +
           (complete ? f[11] : "Unknown"));
  view.Add("Patient Name: \t" + f[5] + "\tAvaility: " + f[1]);
  view.Add("Date of Service:  " + MonthDayYear(f[6]) + "\t\tProcess Date: \t" + MonthDayYear(f[8]));
  view.Add("Payer Claim ID: " + f[12]);
  view.Add("Billing Provider: " + f[13] + "\t\tPayer: " + f[15]);
  view.Add("Rendering Provider: " + f[14]);
  AddDprMessages(view, f[9]);
  view.Add(std::string(87, '-'));
}

}  // namespace

void TfrmPostTransmit::ConvertEBR() {
  const std::vector<std::string> lines = TakeLines(*reportText);
  reportText->Add("");
  for (const std::string& line : lines) {
    const Record f(line, '|', kBatchReportFields);
    const std::string& type = f.Type();
    if (type == "1") {
      reportText->Add("");
      reportText->Add("Batch Received:    " + f[1] + " : " + f[2]);
      reportText->Add("Availity Batch ID: " + f[4] + "   Availity File ID: " + f[7] +
                      "   File Control Number: " + f[5]);
      reportText->Add("Customer ID : " + f[6] + "\tOriginal File Name : " + f[8]);
      TakeCustomerID(f[6]);
    } else if (type == "2") {
      reportText->Add("");
      reportText->Add("Payer: " + f[8] + " " + RightPadded(f[1], 15) + "   Total Claims Received: " + f[2] +
                      "  Claims Accepted: " + f[3]);
    } else if (type == "3") {
      reportText->Add(kDashes90);
      reportText->Add(" Patient:  " + RightPadded(f[1], 38) + "    PCN: " + f[4] +
                      "   Amount: " + FormatStrAmt(f[5]));
      reportText->Add(" Provider: " + f[6] + std::string(32, ' ') + "DOS: " + f[2]);
      std::string other = " Other ID: " + f[7];
      if (!f[8].empty()) other += "  Payer CN: " + f[8];
      if (!f[9].empty()) other += "  Availity: " + f[9];
      reportText->Add(other);
    } else if (type == "3e") {
      reportText->SetTextColor(reportcolor::Rejected);
      reportText->Add(" RMSG: " + f[1] + " " + f[2] + f[3]);
      AddMessage(*reportText, f[4]);
      reportText->Add("  Loop: " + f[5] + "     Segment: " + f[6] + "     Element: " + f[7]);
    } else if (type == "3c") {
      reportText->Add(" MSG: " + f[1] + " Type: " + f[2] + " " + f[3]);
      AddMessage(*reportText, f[4]);
    }
  }
}

void TfrmPostTransmit::ConvertIBR() {
  const std::vector<std::string> lines = TakeLines(*reportText);
  for (const std::string& line : lines) {
    const Record f(line, '|', kBatchReportFields);
    const std::string& type = f.Type();
    if (type == "1") {
      reportText->Add("\r" + std::string(94, '*'));
      reportText->Add("Batch Received:    " + f[1] + " : " + f[2]);
      reportText->Add("Availity Batch ID: " + f[4] + "   File Control Number: " + f[5]);
      reportText->Add("Customer ID : " + f[13] + "\tOriginal File Name : " + f[15]);
      TakeCustomerID(f[13]);
      reportText->Add("   Total Claims Received: " + f[6] + "\tTotal Amount Received: " + f[7]);
      reportText->Add("   Claims Accepted: " + f[8] + "\t\tAccepted Amount: " + f[9]);
      reportText->Add("   Claims Rejected: " + f[10] + "\t\tRejected Amount: " + f[11]);
      if (!f[12].empty()) reportText->Add(f[12]);
    } else if (type == "2") {
      IbrPayer(*reportText, f);
    } else if (type == "3") {
      if (f[11] == "R") reportText->SetTextColor(reportcolor::Rejected);
      reportText->Add(kDashes90);
      reportText->Add(" Patient:  " + RightPadded(f[1], 34) + "\tPCN: " + f[4] +
                      "\tStatus: " + ClaimStatusText(f[11]));
      std::string other = " Other Claim ID: " + f[7];
      if (!f[9].empty()) other += "\t\t\tAvaility Trace: " + f[9];
      reportText->Add(other);
      reportText->Add(" Provider: " + f[6] + "\t\t\tDOS: " + MonthDayYear(f[2]) +
                      "\tAmount: " + FormatStrAmt(f[5]));
    } else if (type == "3e") {
      // An error marked "R" rejects the claim for CLAIMMD; an AVAILITY report says so in the
      // claim's own record.
      if (gPartner == "CLAIMMD" && f[1] == "R") reportText->SetTextColor(reportcolor::Rejected);
      reportText->Add(" RMSG: " + f[1] + " " + f[2] + f[3] + "  Loop: " + f[5] + "     Segment: " + f[6] +
                      "     Element: " + f[7]);
      AddMessage(*reportText, f[4]);
    }
  }
}

void TfrmPostTransmit::ConvertDPR() {
  const std::vector<std::string> lines = TakeLines(*reportText);
  reportText->Add("");
  for (const std::string& line : lines) {
    const Record f(line, '|');
    const std::string& type = f.Type();
    if (type == "DPR") {
      reportText->Add("");
      reportText->Add("Date Received: \t\t" + MonthDayYear(f[1]));
      reportText->Add("Availity Batch ID: \t" + f[2] + "\tFile Control Number: \t" + f[3]);
      if (f.Count() > 6) {
        reportText->Add("Customer ID : " + f[4] + "\tOriginal File Name : " + f[6]);
        TakeCustomerID(f[4]);
      }
      reportText->Add("");
    } else if (type == "CST") {
      DprClaim(*reportText, f);
    } else {
      // Any other line (an empty one, free text) shows what follows its last "|", or all of it.
      const std::size_t bar = line.rfind('|');
      reportText->Add(bar == std::string::npos ? line : line.substr(bar + 1));
    }
  }
}

void TfrmPostTransmit::ConvertRSPpi() {
  const std::vector<std::string> lines = TakeLines(*reportText);
  std::string lastAccount;
  for (const std::string& line : lines) {
    const Record f(line + "*", '*');
    if (f.Type() != "ACK") continue;
    if (f.Count() < 8) {
      reportText->Add(line);
      continue;
    }
    // The acknowledgments of one patient account follow each other under one header.
    if (f[3] != lastAccount) {
      reportText->Add(kDashes90);
      reportText->Add(" Patient Account:  " + f[3] + "\tClaim Number: " + f[2] +
                      "\tPI Claim Number: " + f[1]);
      lastAccount = f[3];
    }
    reportText->Add("\t" + f[5] + "  " + f[8]);
  }
}

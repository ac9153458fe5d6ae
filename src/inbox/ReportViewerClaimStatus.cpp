// The claim-level responses as readable reports: the 277CA claim acknowledgment, with the texts
// of its status codes from the ERA code tables, and the 27S claim response notification.
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "inbox/ReportInboxWindow.h"
#include "inbox/ReportLines.h"
#include "inbox/ReportViewer.h"
#include "platform/ui/Messages.h"
#include "shell/PracticeContext.h"
#include "x12/X12Text.h"

using namespace reportlines;

namespace {

const std::string kDashes(87, '-');

// The name of an NM1 of the 277CA as its report shows a person or an organisation: last name,
// first name; the last name alone in a segment that ends with it; empty without one.
std::string PersonName(const std::vector<std::string>& e) {
  if (e.size() >= 5) return e[3] + ", " + e[4];
  if (e.size() == 4) return e[3];
  return "";
}

// The part of a catalogued file name between its first and its second "." (TMHP names its
// 277CA files after the batch they acknowledge); empty with fewer than two.
std::string BatchOfFileName(const std::string& name) {
  const std::size_t first = name.find('.');
  if (first == std::string::npos) return "";
  const std::size_t second = name.find('.', first + 1);
  if (second == std::string::npos) return "";
  return name.substr(first + 1, second - first - 1);
}

// The Description of code in a code table held open; found is false when no row has the code.
std::string Described(CodeKeyTable& table, const std::string& code, bool& found) {
  found = table.FindKey({db::Value(code)});
  return found ? table.FieldByName("Description").AsString() : "";
}

// Closes the claim status tables however the conversion ends.
struct OpenTables {
  CodeKeyTable& a;
  CodeKeyTable& b;
  ~OpenTables() {
    a.Close();
    b.Close();
  }
};

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string WithoutLeadingZeros(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "" : digits.substr(first);
}

// The title of a claim response and what both reports keep of its ISA: the interchange's date
// and control number; the claims that follow start outside any loop.
template <class Values>
void ReadInterchange(ui::TextLines& view, const std::string& line, const Separators& isa,
                     const std::string& title, Values& v) {
  std::vector<std::string> e;
  SplitElements(line, isa.element, isa.terminator, e);
  view.Add(title);
  v.interchangeDate = InterchangeDate(e);
  v.interchangeNumber = Needed(e, 13);
  v.loop = "1000";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 277CA

namespace {

// What the 277CA report collects while its segments are walked. Nothing is cleared between
// blocks: a claim that does not carry a value shows the one before it.
struct Claim277 {
  std::string interchangeDate, interchangeNumber;
  std::string loop = "1000";
  std::string senderName, senderID, receiverName, receiverID;
  std::string batchID, batchID837;
  std::string providerName, providerID;
  std::string patientName, memberID, account, claim, typeOfBill, dateOfService;
  std::string billedAmount, status, categoryLine, statusCodeLine, stc12Line;
};

void ProviderBlock(ui::TextLines& view, const Claim277& v) {
  view.Add(" Date Time:\t" + v.interchangeDate + "\t\t" + "Interchange: " + v.interchangeNumber + "\t" +
           "Billed Amount: " + v.billedAmount);
  view.Add(" Sender:\t" + v.senderName + "(" + v.senderID + ")" + "\t\t" + "   Receiver: " + "\t" +
           v.receiverName + "(" + v.receiverID + ")");
  view.Add(" Batch ID:\t" + v.batchID + "\t\t\t\t" + "837 Batch ID: " + v.batchID837);
  view.Add(kDashes);
  view.Add(" Provider: " + v.providerName + " (" + v.providerID + ")" + "\t\t");
}

void ClaimBlock(ui::TextLines& view, const Claim277& v) {
  view.Add(kDashes);
  view.Add("  Patient:\t" + v.patientName + "\t\t" + "MemberID:" + "\t" + v.memberID + "\t" + "Account: " +
           v.account);
  view.Add("   Claim:\t" + v.claim + "\t\t" + "DOS: " + v.dateOfService + "\t\t\t\t" + "Status: " + v.status);
  view.Add("   Billed Amount: " + v.billedAmount +
           (v.typeOfBill.empty() ? std::string() : "\t\t" + std::string("Type of Bill: ") + v.typeOfBill));
  for (const std::string* line : {&v.categoryLine, &v.statusCodeLine, &v.stc12Line})
    if (!line->empty()) view.Add(*line);
}

}  // namespace

void TfrmPostTransmit::Convert277CA() {
  reportText->SetTextColor(reportcolor::Black);
  const std::vector<std::string> lines = LinesOf(*reportText);
  try {
    if (!connRepRoot.TableExists(kClaimStatusCategoryCodes) || !connRepRoot.TableExists(kClaimStatusCodes)) {
      if (!UpdateERASupport) throw std::runtime_error("The ERA code tables cannot be downloaded here.");
      UpdateERASupport();
    }
    OpenTables open{tblClaimStatusCatCode, tblClaimStatusCode};
    tblClaimStatusCatCode.Open();
    tblClaimStatusCode.Open();
    reportText->Clear();
    reportText->Add("");
    Write277CA(lines);
  } catch (const std::exception& e) {
    // The clerk still sees the acknowledgment, as it came, and why it is not readable.
    reportText->Clear();
    for (const std::string& line : lines) reportText->Add(line);
    ui::ShowMessage("The 277CA report is shown as it was received: " + std::string(e.what()));
  }
}

void TfrmPostTransmit::Write277CA(const std::vector<std::string>& lines) {
  const std::string fileName =
      tblReports.Active() && !tblReports.IsEmpty() ? tblReports.FieldByName("FileName").AsString() : "";
  Separators sep;
  Claim277 v;
  std::vector<std::string> e, parts;
  auto flush = [&] {
    if (v.loop == "1000" || v.loop == "2200A" || v.loop == "2200B") return;
    if (v.loop == "2100C" || v.loop == "2200C")
      ProviderBlock(*reportText, v);
    else
      ClaimBlock(*reportText, v);
  };
  for (const std::string& line : lines) {
    if (line.starts_with("ISA")) {
      sep = IsaSeparators(line);
      ReadInterchange(*reportText, line, sep, "\t\t277CA Health Care Claim Acknowledgement\n", v);
      continue;
    }
    SplitElements(line, sep.element, sep.terminator, e);
    const std::string& id = e[0];
    if (id == "ST") {
      v.loop = "1000";
    } else if (id == "HL" || id == "SE" || (id == "NM1" && Needed(e, 1) == "QC")) {
      flush();
      if (id == "NM1") {
        v.patientName = PersonName(e);
        v.memberID = Has(e, 9) ? e[9] : "";
        v.loop = "2100D";
      } else {
        v.loop = "1000";
      }
    } else if (id == "NM1") {
      const std::string& who = e[1];
      const std::string idCode = Has(e, 9) ? e[9] : "";
      if (who == "AY" || who == "PR") {
        v.senderName = PersonName(e);
        v.senderID = idCode;
        v.loop = "2100A";
      } else if (who == "41") {
        v.receiverName = PersonName(e);
        v.receiverID = idCode;
        v.loop = "2100B";
      } else if (who == "85") {
        v.providerName = e.size() >= 5 ? e[4] + " " + e[3] : Needed(e, 3);
        v.providerID = idCode;
        v.loop = "2100C";
      }
    } else if (id == "DTP") {
      if (Needed(e, 1) == "472") {
        const std::string& date = Needed(e, 3);
        v.dateOfService = Needed(e, 2) == "RD8" ? date : MonthDayYear(date);
      }
    } else if (id == "TRN") {
      if (v.loop == "2100A") {
        v.loop = "2200A";
      } else if (v.loop == "2100B") {
        v.batchID837 = Needed(e, 2);
        v.batchID = gPartner == "TMHP" ? BatchOfFileName(fileName) : v.batchID837;
        v.loop = "2200B";
      } else if (v.loop == "2100C") {
        v.loop = "2200C";
      } else if (v.loop == "2100D") {
        v.account = Needed(e, 2);
        v.loop = "2200D";
      }
    } else if (id == "STC") {
      if (e.size() < 5) continue;
      v.billedAmount = e[4];
      if (e[3] == "U") {
        v.status = "Rejected";
        reportText->SetTextColor(reportcolor::Rejected);
      } else {
        v.status = e[3] == "WQ" ? "Accepted" : "Unknown";
      }
      // Category, status and entity code; a composite may stop after any of them.
      SplitByChar(e[1], sep.component, parts);
      const std::string& category = parts[0];
      const std::string status = parts.size() > 1 ? parts[1] : "";
      bool found = false;
      const std::string categoryText = Described(tblClaimStatusCatCode, category, found);
      v.categoryLine = found ? "Status Category: " + category + " " + categoryText
                             : "Status Category: Unknown - " + category;
      const std::string statusText = Described(tblClaimStatusCode, status, found);
      v.statusCodeLine =
          found ? "Status Code: " + status + " " + statusText : "Status Code: Unknown - " + status;
      v.stc12Line = Has(e, 12) ? "STC12 Message: " + e[12] : "";
    } else if (id == "REF") {
      const std::string& qualifier = Needed(e, 1);
      if (qualifier == "BT")
        reportText->Add("");
      else if (qualifier == "D9")
        v.claim = Needed(e, 2);
      else if (qualifier == "EJ")
        v.account = Needed(e, 2);
      else if (qualifier == "BLT")
        v.typeOfBill = Needed(e, 2);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// 27S

namespace {

// What the 27S report collects while its segments are walked; nothing is cleared between blocks.
struct Response27S {
  std::string interchangeDate, interchangeNumber;
  std::string loop = "1000";
  std::string sender, receiver, batchID, fileID;
  std::string provider, taxonomy, address1, address2, cityLine;
  std::string patient, memberID, traceNumber, claim, account, icn, splitIcn, dateOfService;
  std::string billedAmount, statusText;
};

void HeaderBlock(ui::TextLines& view, const Response27S& v) {
  view.Add(" Date Time:\t" + v.interchangeDate + "\t\t" + "Interchange: " + v.interchangeNumber);
  view.Add(" Sender:\t" + v.sender + "\t\t" + "   Receiver: " + v.receiver);
  view.Add(" Batch ID:\t" + v.batchID + "\t\t\t" + "     FileID: " + v.fileID);
  view.Add("");
  view.Add(" Provider:\t" + v.provider + "\t\t" + "Taxonomy:" + "\t" + v.taxonomy);
  view.Add("\t\t" + v.address1);
  if (!v.address2.empty()) view.Add("\t" + v.address2);
  view.Add("\t\t" + v.cityLine);
}

void ClaimBlock(ui::TextLines& view, const Response27S& v) {
  view.Add("");
  view.Add(kDashes);
  view.Add("   Patient:\t" + v.patient + "\t\t" + "MemberID:" + "\t" + v.memberID + "\t" + "Account:" + "\t" +
           v.account);
  view.Add("     Claim:\t" + v.claim + "\t\t" + "DOS: " + v.dateOfService + "\t\t" + "      ICN:" + "\t" + v.icn);
  if (v.splitIcn != "000000000000000000000000") view.Add("Split ICN:\t" + v.splitIcn);
  view.Add(" Trace Num:\t" + v.traceNumber + "\t" + "Billed Amount: " + v.billedAmount + "\t" + v.statusText);
}

}  // namespace

std::string TfrmPostTransmit::Amount27S(const std::string& stc04) {
  const bool negative = stc04.starts_with('-');
  const std::string number = stc04.substr(negative ? 1 : 0);
  const std::size_t dot = number.find('.');
  std::string whole, cents;
  if (dot == std::string::npos) {
    // The last two digits are the cents.
    if (!AllDigits(number)) return stc04;
    const std::string digits = std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number;
    whole = digits.substr(0, digits.size() - 2);
    cents = digits.substr(digits.size() - 2);
  } else {
    // Already in dollars: at least two decimals, never cut.
    whole = number.substr(0, dot);
    cents = number.substr(dot + 1);
    if ((whole.empty() && cents.empty()) || (!whole.empty() && !AllDigits(whole)) ||
        (!cents.empty() && !AllDigits(cents)))
      return stc04;
    cents.resize(std::max<std::size_t>(cents.size(), 2), '0');
  }
  whole = WithoutLeadingZeros(whole);
  if (whole.empty()) whole = "0";
  const bool zero = whole == "0" && cents.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + "." + cents;
}

void TfrmPostTransmit::Convert27S() {
  std::vector<std::string> lines = LinesOf(*reportText);
  reportText->Clear();
  reportText->Add("");

  const bool tmhp = gPartner == "TMHP";
  Separators sep;
  Response27S v;
  std::vector<std::string> e;
  for (std::string& line : lines) {
    // TMHP's files end their segments with the line: the carriage return that ended it comes back
    // as the terminator of an ISA that lacks one.
    if (tmhp) line += '\r';
    if (line.starts_with("ISA")) {
      // An ISA that kept its own terminator keeps it although a carriage return follows.
      sep = IsaSeparators(tmhp && line.size() == 107 ? line.substr(0, 106) : line);
      ReadInterchange(*reportText, line, sep, "\t\t27S Health Care Claim Response Notification\n", v);
      continue;
    }
    SplitElements(line, sep.element, sep.terminator, e);
    const std::string& id = e[0];
    if (id == "GS") {
      v.sender = Needed(e, 2);
      v.receiver = Needed(e, 3);
    } else if (id == "BHT") {
      const std::string& reference = Needed(e, 3);
      v.batchID = tmhp ? Mid(reference, 0, 8) : "";
      v.fileID = tmhp ? Mid(reference, 8, 30) : reference;
    } else if (id == "ST") {
      v.loop = "1000";
    } else if (id == "HL") {
      const std::string& level = Needed(e, 1);
      if (level == "2") {
        HeaderBlock(*reportText, v);
        v.loop = "1000";
      } else if (level != "1") {
        ClaimBlock(*reportText, v);
        v.loop = "2000";
      }
    } else if (id == "SE") {
      ClaimBlock(*reportText, v);
      v.loop = "2000";
    } else if (id == "NM1") {
      if (Needed(e, 1) == "QC") v.patient = Has(e, 4) ? e[3] + ", " + e[4] : "";
      if (Has(e, 9)) v.memberID = e[9];
    } else if (id == "TRN") {
      v.traceNumber = Needed(e, 2);
    } else if (id == "STC") {
      if (e.size() >= 5) {
        v.billedAmount = Amount27S(e[4]);
        const std::string& code = e[1];
        v.statusText = code == "PR001" ? "Status: Accepted"
                       : code == "01601"
                           ? "Status: Rejected, BILLING PROVIDER NPI/API TO TPI COMBINATION OR NPI/API INFORMATION IS "
                             "INVALID"
                           : "Status: Unknown - " + code;
      } else if (v.loop != "1000") {
        v.loop = "2220";
      }
      reportText->Add("");
    } else if (id == "REF") {
      const std::string& qualifier = Needed(e, 1);
      if (qualifier == "BT") {
        reportText->Add("");
      } else if (qualifier == "XX") {
        v.provider = Needed(e, 2);
      } else if (qualifier == "EA") {
        v.claim = Needed(e, 2);
      } else if (qualifier == "EJ") {
        v.account = Needed(e, 2);
      } else if (qualifier == "1K") {
        v.icn = Needed(e, 2);
        v.splitIcn = Has(e, 3) ? e[3] : "";
      }
    } else if (id == "PRV") {
      if (Has(e, 3) && e[1] == "BI" && e[2] == "ZZ") v.taxonomy = e[3];
      reportText->Add("");
    } else if (id == "N3") {
      if (v.loop == "1000") {
        v.address1 = Needed(e, 1);
        v.address2 = Has(e, 2) ? e[2] : "";
      }
    } else if (id == "N4") {
      if (Has(e, 3) && v.loop == "1000") v.cityLine = e[1] + ", " + e[2] + " " + e[3];
    } else if (id == "DTP") {
      if (Needed(e, 1) == "150") v.dateOfService = MonthDayYear(Needed(e, 3));
    }
  }
}

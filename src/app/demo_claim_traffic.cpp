#include "app/demo_claim_traffic.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "claims/BatchIndex.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/VerificationReport.h"
#include "platform/db/Currency.h"
#include "platform/db/Date.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "x12/SegEnvelope.h"
#include "x12/SegmentCore.h"
#include "x12/X12Formats.h"
#include "x12/X12Text.h"

namespace demo {
namespace {

using db::Currency;

// A service line of a sent claim as its SV1, DTP*472 and REF*6R gave it.
struct SentLine {
  std::string procedure;
  Currency charge;
  std::string serviceDate;  // CCYYMMDD, the first date of a range
  std::string entryNumber;  // the charge's line item control number
};

struct SentClaim {
  std::string clm01;  // the patient control number: chart, "-", claim number
  Currency charge;
  int clmPosition = 0;  // the CLM's place in its transaction set (ST is 1)
  std::string lastName, firstName;  // the patient's
  std::string memberId;             // the subscriber's
  std::string payerName, payerId;
  std::vector<SentLine> lines;
};

// A sent claim file as the returned files answer it.
struct SentFile {
  std::string path;
  std::string group;  // GS06, which acknowledgments name the file by
  std::string set;    // ST02
  std::string payeeName, payeeNpi;
  std::vector<SentClaim> claims;
};

std::vector<std::string> Elements(const std::string& text, char separator) {
  std::vector<std::string> parts;
  SplitByChar(text, separator, parts);
  return parts;
}

// Reads back the claims, lines and parties of a claim file the 837P builder wrote.
SentFile ReadSentFile(const std::string& path) {
  std::string text;
  if (!os::ReadRegularFile(path, text, false)) throw std::runtime_error("Unable to read " + path);
  SentFile file{path, {}, {}, {}, {}, {}};
  int position = 0;
  std::string subscriberId, patientLast, patientFirst, payerName, payerId;
  for (const std::string& raw : Elements(text, kSegmentTerminator)) {
    std::string segment;
    for (char c : raw)
      if (c != '\r' && c != '\n') segment += c;
    if (segment.empty()) continue;
    const std::vector<std::string> e = Elements(segment, kElementSeparator);
    auto at = [&e](std::size_t i) { return i < e.size() ? e[i] : std::string(); };
    ++position;
    const std::string& id = e[0];
    if (id == "GS") {
      file.group = at(6);
    } else if (id == "ST") {
      file.set = at(2);
      position = 1;
    } else if (id == "NM1" && at(1) == "85") {
      file.payeeName = at(3);
      file.payeeNpi = at(9);
    } else if (id == "NM1" && at(1) == "IL") {
      // The subscriber is the patient unless a patient loop names another.
      patientLast = at(3);
      patientFirst = at(4);
      subscriberId = at(9);
    } else if (id == "NM1" && at(1) == "QC") {
      patientLast = at(3);
      patientFirst = at(4);
    } else if (id == "NM1" && at(1) == "PR") {
      payerName = at(3);
      payerId = at(9);
    } else if (id == "CLM") {
      file.claims.push_back({at(1), Currency::ParseOr0(at(2)), position, patientLast, patientFirst, subscriberId,
                             payerName, payerId, {}});
    } else if (file.claims.empty()) {
      continue;
    } else if (id == "SV1") {
      const std::vector<std::string> code = Elements(at(1), kComponentSeparator);
      file.claims.back().lines.push_back({code.size() > 1 ? code[1] : "", Currency::ParseOr0(at(2)), {}, {}});
    } else if (file.claims.back().lines.empty()) {
      continue;
    } else if (id == "DTP" && at(1) == "472") {
      file.claims.back().lines.back().serviceDate = at(3).substr(0, 8);
    } else if (id == "REF" && at(1) == "6R") {
      file.claims.back().lines.back().entryNumber = at(2);
    }
  }
  if (file.group.empty() || file.set.empty() || file.claims.empty())
    throw std::runtime_error("The claim file " + path + " holds no claim.");
  return file;
}

std::string Amount(Currency value) { return FormatAmount(value, true); }

// One returned interchange in the system's own X12 writing: ISA and GS from the clearinghouse
// to the submitter, the transaction set the body writes (counted from its ST), SE, GE and IEA.
class Interchange {
 public:
  Interchange(int control, const std::string& functional, const std::string& version)
      : control_(control), version_(version) {
    text_ = SegISA("", "", gPartner, gSubmitterID, "0", "T", control, "^", "ZZ", "ZZ");
    text_ += SegGS(functional, gPartner, gSubmitterID, version, control);
  }
  void Set(const std::string& kind, int number) {
    X12Writer().SegmentCount = 0;
    text_ += SegST(number, kind, version_);
    ++sets_;
  }
  void Add(const std::string& id, std::initializer_list<Element> elements) { text_ += WriteSegment(id, elements); }
  void EndSet(int number) { text_ += SegSE(number); }
  // The interchange written whole into the folder under name; returns its path.
  std::string Write(const std::string& folder, const std::string& name) {
    text_ += SegGE(sets_, control_);
    text_ += SegIEA(1, control_);
    const std::string path = folder + name;
    os::WriteFileAtomic(path, text_);
    return path;
  }

 private:
  int control_;
  std::string version_;
  std::string text_;
  int sets_ = 0;
};

std::string Today() { return db::DateTime::Now().Format("yyyymmdd"); }

// The 999 of one claim file: accepted, or its one transaction set rejected for an error in the
// claim's CLM segment (the claim named by its CLM01 in a CTX).
std::string Write999(const SentFile& sent, const SentClaim* rejected, int control, const std::string& folder) {
  Interchange x(control, "FA", "005010X231A1");
  x.Set("999", 1);
  x.Add("AK1", {"HC", sent.group, "005010X222A1"});
  x.Add("AK2", {"837", sent.set, "005010X222A1"});
  if (rejected) {
    x.Add("IK3", {"CLM", std::to_string(rejected->clmPosition), "", "8"});
    x.Add("CTX", {Element::Composite({"CLM01", rejected->clm01})});
    x.Add("IK4", {"5", "1331", "7", "99"});
    x.Add("IK5", {"R", "5"});
    x.Add("AK9", {"R", "1", "1", "0"});
  } else {
    x.Add("IK5", {"A"});
    x.Add("AK9", {"A", "1", "1", "1"});
  }
  x.EndSet(1);
  return x.Write(folder, sent.group + ".999");
}

Currency FileTotal(const SentFile& sent) {
  Currency total;
  for (const SentClaim& claim : sent.claims) total += claim.charge;
  return total;
}

// The 277CA of a claim file: every claim accepted for adjudication.
std::string Write277(const SentFile& sent, int control, const std::string& folder) {
  const std::string today = Today();
  const std::string total = Amount(FileTotal(sent));
  const std::string count = std::to_string(sent.claims.size());
  Interchange x(control, "HN", "005010X214");
  x.Set("277", 1);
  x.Add("BHT", {"0085", "08", sent.group, today, "1200", "TH"});
  x.Add("HL", {"1", "", "20", "1"});
  x.Add("NM1", {"PR", "2", gPartner, "", "", "", "", "46", gPartner});
  x.Add("TRN", {"1", sent.group});
  x.Add("DTP", {"050", "D8", today});
  x.Add("DTP", {"009", "D8", today});
  x.Add("HL", {"2", "1", "21", "1"});
  x.Add("NM1", {"41", "2", gPartner, "", "", "", "", "46", gSubmitterID});
  x.Add("TRN", {"2", sent.group});
  x.Add("STC", {Element::Composite({"A1", "19", "PR"}), today, "WQ", total});
  x.Add("QTY", {"90", count});
  x.Add("AMT", {"YU", total});
  x.Add("HL", {"3", "2", "19", "1"});
  x.Add("NM1", {"85", "2", sent.payeeName, "", "", "", "", "XX", sent.payeeNpi});
  x.Add("TRN", {"1", "0"});
  x.Add("QTY", {"QA", count});
  x.Add("AMT", {"YU", total});
  int hl = 3;
  for (const SentClaim& claim : sent.claims) {
    x.Add("HL", {std::to_string(++hl), "3", "PT"});
    x.Add("NM1", {"QC", "1", claim.lastName, claim.firstName, "", "", "", "MI", claim.memberId});
    x.Add("TRN", {"2", claim.clm01});
    x.Add("STC", {Element::Composite({"A2", "20", "PR"}), today, "WQ", Amount(claim.charge)});
    x.Add("REF", {"1K", "DEMO" + claim.clm01});
    x.Add("DTP", {"472", "D8", claim.lines.empty() ? today : claim.lines.front().serviceDate});
  }
  x.EndSet(1);
  return x.Write(folder, sent.group + ".277");
}

// What the payer pays of a line: 80% of its charge, to the cent (exact: in ten-thousandths).
Currency Paid(Currency charge) { return Currency::FromTicks(charge.Ticks() * 4 / 5).RoundTo(2); }

// The 835 paying every claim of the file as processed by the primary payer: one transaction set,
// one check, a payer.
std::string Write835(const SentFile& sent, int control, const std::string& folder) {
  const std::string today = Today();
  std::vector<std::string> payers;
  for (const SentClaim& claim : sent.claims)
    if (std::find(payers.begin(), payers.end(), claim.payerId) == payers.end()) payers.push_back(claim.payerId);
  Interchange x(control, "HP", "005010X221A1");
  int set = 0;
  for (const std::string& payer : payers) {
    std::vector<const SentClaim*> claims;
    Currency total;
    for (const SentClaim& claim : sent.claims) {
      if (claim.payerId != payer) continue;
      claims.push_back(&claim);
      for (const SentLine& line : claim.lines) total += Paid(line.charge);
    }
    x.Set("835", ++set);
    x.Add("BPR", {"I", Amount(total), "C", "CHK", "", "", "", "", "", "", "", "", "", "", "", today});
    // The check is named after the claim file, so that a demo made again brings checks of its own.
    x.Add("TRN", {"1", "DEMO" + sent.group + "-" + std::to_string(set), "1" + payer});
    x.Add("DTM", {"405", today});
    x.Add("N1", {"PR", claims.front()->payerName, "XV", payer});
    x.Add("N1", {"PE", sent.payeeName, "XX", sent.payeeNpi});
    x.Add("LX", {"1"});
    for (const SentClaim* claim : claims) {
      Currency paid;
      for (const SentLine& line : claim->lines) paid += Paid(line.charge);
      x.Add("CLP", {claim->clm01, "1", Amount(claim->charge), Amount(paid), "0", "12", "DEMO" + claim->clm01});
      x.Add("NM1", {"QC", "1", claim->lastName, claim->firstName, "", "", "", "MI", claim->memberId});
      for (const SentLine& line : claim->lines) {
        const Currency linePaid = Paid(line.charge);
        x.Add("SVC", {Element::Composite({"HC", line.procedure}), Amount(line.charge), Amount(linePaid)});
        x.Add("DTM", {"472", line.serviceDate});
        if (linePaid != line.charge) x.Add("CAS", {"CO", "45", Amount(line.charge - linePaid)});
        x.Add("REF", {"6R", line.entryNumber});
      }
    }
    x.EndSet(set);
  }
  return x.Write(folder, "DEMO" + sent.group + ".835");
}

// The claims from..to of the receiver, built as the Electronic Claims dialog builds a primary
// professional file, recorded in the batch index and marked billed; returns the file's path.
std::string SendClaims(Tfrm837Claims& dialog, int64_t from, int64_t to) {
  std::vector<std::string> filters(11);
  filters[2] = std::to_string(from);
  filters[3] = std::to_string(to);
  const std::string path = frm837p->BuildAnsiFile(filters, gPartner, "P", false, false);
  if (path.empty())
    throw std::runtime_error("The demo's claims " + std::to_string(from) + " to " + std::to_string(to) +
                             " could not be built:\n" + frm837p->errString);
  batchindex::AddBatchIndex(*frm837p, path);
  dialog.SetBillStatus1(frm837p->FileClaims);
  return path;
}

// The windows a claim build reports to, for as long as the traffic runs.
struct BuildWindows {
  BuildWindows() {
    frm837 = new Tfrm837;
    frm837->FormCreate();
    frmProgress = new TfrmProgress;
    frmOutput = new TfrmOutput;
    frmReports = new TfrmReports;
    frm837p = new Tfrm837p;
  }
  ~BuildWindows() {
    delete frm837p;
    frm837p = nullptr;
    delete frmReports;
    frmReports = nullptr;
    delete frmOutput;
    frmOutput = nullptr;
    delete frmProgress;
    frmProgress = nullptr;
    delete frm837;
    frm837 = nullptr;
  }
  BuildWindows(const BuildWindows&) = delete;
  BuildWindows& operator=(const BuildWindows&) = delete;
};

}  // namespace

ClaimTraffic SendDemoClaims() {
  // Nobody answers a question here: one would end the run with its text.
  ui::ScriptedAnswerer answers;
  TfrmPracticeManagement module;
  frmPracticeManagement = &module;
  struct Forget {
    ~Forget() { frmPracticeManagement = nullptr; }
  } forget;
  module.FormCreate();
  if (ui::Terminated() || gPartner.empty())
    throw std::runtime_error("The demo practice cannot be opened: " +
                             (answers.Texts().empty() ? std::string("no receiver") : answers.Texts().back()));
  CompleteFolders();

  ClaimTraffic traffic;
  traffic.workDir = gWorkDir;
  {
    BuildWindows windows;
    Tfrm837Claims dialog;
    // The demo's receiver is in test mode: its claims are marked as a production receiver's.
    dialog.cbProduction->setChecked(true);
    traffic.sentFiles.push_back(SendClaims(dialog, 1, 3));
    traffic.sentFiles.push_back(SendClaims(dialog, 4, 4));
  }
  if (!answers.Texts().empty()) throw std::runtime_error(answers.Texts().front());

  const SentFile accepted = ReadSentFile(traffic.sentFiles[0]);
  const SentFile rejected = ReadSentFile(traffic.sentFiles[1]);
  const int control = std::stoi(accepted.group);
  traffic.returnedFiles = {
      Write999(accepted, nullptr, control + 101, gWorkDir),
      Write999(rejected, &rejected.claims.front(), control + 102, gWorkDir),
      Write277(accepted, control + 103, gWorkDir),
      Write835(accepted, control + 104, gWorkDir),
  };
  return traffic;
}

}  // namespace demo

// Acknowledgment rejections: a TA1, 997 or 999 that rejects an interchange, a transaction set
// or a claim of a claim file the practice sent sets "Claim Status 1" of those claims ('1' to
// send them again, '3' for a claim an error points into). The sent claim file is found in the
// receiver data folder by its control number, under the name the send flow recorded for it in
// BatchIndex (partners that name claim files otherwise) or else as the number + ".837", and
// mapped claim by claim, so that the positions of the acknowledgment's errors name claims.
//
// These are methods of the practice database module, which owns the claim map and the claim
// writes; they live with the report inbox because they read X12 with the X12 text utilities,
// which the module's own library does not reach.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "claims/BatchIndex.h"
#include "inbox/RejectionRuns.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "shell/LockedWrites.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "x12/ClaimMap.h"
#include "x12/X12Text.h"

namespace {

using rejectionruns::ReadWhole;
using rejectionruns::Reporting;

// The claim map's entries as lines of the inbox's report view.
void AddMapToReportView(const std::vector<std::string>& map) {
  if (!frmPostTransmit || !frmPostTransmit->reFile) return;
  for (const std::string& entry : map) frmPostTransmit->reFile->Add(entry);
}

// A claim to be given a status: its number and chart.
struct ClaimRef {
  int64_t claim = 0;
  std::string chart;
  bool operator==(const ClaimRef&) const = default;
};

std::optional<ClaimRef> ClaimOf(const claimmap::Entry& entry) {
  int64_t claim = 0;
  if (!claimmap::WholeNumber(entry.claimNumber, claim)) return std::nullopt;
  return ClaimRef{claim, entry.chartNumber};
}

// The claim a CTX segment's CLM01 part names ("CLM01:SMITHJO0-12"), when it names one.
std::optional<ClaimRef> ClaimOfContext(const std::string& ctx01, char component) {
  std::vector<std::string> parts;
  SplitByChar(ctx01, component, parts);
  if (parts.size() < 2 || parts[0] != "CLM01") return std::nullopt;
  const std::string& value = parts[1];
  const std::size_t dash = value.find('-');
  int64_t claim = 0;
  if (dash == std::string::npos || !claimmap::WholeNumber(value.substr(dash + 1), claim) || claim == 0)
    return std::nullopt;
  ClaimRef ref{claim, claimmap::ChartOf(value)};
  if (ref.chart.empty()) return std::nullopt;
  return ref;
}

// A file cut short (its interchange never closed) changes no claim at all.
std::string NotEnded(const std::string& path) {
  return "The acknowledgment " + path.substr(ExtractPathOf(path).size()) +
         " is incomplete: it does not end with an IEA segment. No claim is marked for it.";
}

// Why the segments that name claim files changed no claim, each reason once: "incomplete" when
// something is missing or miscounted, "damaged" when an envelope's trailer names another.
std::string PassedOver(const std::string& path, const std::vector<claimmap::Flaw>& flaws) {
  const bool damaged = std::any_of(flaws.begin(), flaws.end(), [](const claimmap::Flaw& f) { return f.damaged; });
  std::string text = "The acknowledgment " + path.substr(ExtractPathOf(path).size()) +
                     (damaged ? " is damaged: " : " is incomplete: ");
  for (std::size_t i = 0; i < flaws.size(); ++i) text += (i > 0 ? "; " : "") + flaws[i].text;
  return text + (flaws.size() == 1 ? ". No claim is marked for it." : ". No claim is marked for them.");
}

}  // namespace

void TfrmPracticeManagement::SetClaimMap(std::vector<claimmap::Entry> entries) {
  claimMap_ = std::move(entries);
  ANSIFileMap.clear();
  for (const claimmap::Entry& entry : claimMap_) ANSIFileMap.push_back(claimmap::EntryText(entry));
}

void TfrmPracticeManagement::MarkClaimMapEntry(std::size_t index) {
  claimMap_[index].marked = true;
  ANSIFileMap[index] = claimmap::EntryText(claimMap_[index]);
}

bool TfrmPracticeManagement::MapClaimFile(const std::string& path, bool say) {
  // The map of an earlier file never stands in for this one.
  SetClaimMap({});
  try {
    SetClaimMap(claimmap::MapClaimText(ReadWhole(path)));
    return true;
  } catch (const std::exception& e) {
    if (say) ui::ShowMessage(e.what());
    return false;
  }
}

namespace {

// The sent claim file of a control number in the receiver data folder: the first that exists of
// the files BatchIndex records for the number (intake stores them under their names in upper
// case; names are matched without regard to case), then the number + ".837"; when none exists,
// the first of them, so that the message names the file the partner's name gave.
std::string SentClaimFile(const std::string& controlNumber) {
  std::vector<std::string> candidates;
  for (const std::string& name : batchindex::SentFileNames(controlNumber))
    candidates.push_back(os::MatchFileCase(gReportDir + os::UpperAscii(name)));
  candidates.push_back(gReportDir + controlNumber + ".837");
  for (const std::string& path : candidates)
    if (os::FileExists(path)) return path;
  return candidates.front();
}

}  // namespace

bool TfrmPracticeManagement::MapSentClaimFile(const std::string& controlNumber, bool say) {
  if (!claimmap::IsControlNumber(controlNumber)) {
    SetClaimMap({});
    if (say)
      ui::ShowMessage("The acknowledgment names the sent claim file \"" + controlNumber +
                      "\", which is not a control number (1 to 9 digits); no claim is marked for it.");
    return false;
  }
  return MapClaimFile(SentClaimFile(controlNumber), say);
}

void TfrmPracticeManagement::MapANSI837(const std::string& filename) { MapClaimFile(filename); }

void TfrmPracticeManagement::LeftUnmarked(int64_t claim) {
  if (std::find(unmarked_.begin(), unmarked_.end(), claim) == unmarked_.end()) unmarked_.push_back(claim);
}

RejectionRun TfrmPracticeManagement::RunRejections(const std::function<void()>& run) {
  unmarked_.clear();
  RejectionRun result;
  result.ran = Reporting(run);
  result.unmarked = std::move(unmarked_);
  unmarked_.clear();
  return result;
}

void TfrmPracticeManagement::SetClaimStatus1(int64_t claim, const std::string& chartNumber,
                                             const char* status) {
  const std::string locked =
      "Claim " + std::to_string(claim) + " Record locked. Another user is editing this claim. ";
  const bool written = WriteRetryingLocks(
      [&] {
        updtJustClaimStatusWChart.ClearParams();
        updtJustClaimStatusWChart.ParamByName("stat").SetString(status);
        updtJustClaimStatusWChart.ParamByName("clm").SetInteger(claim);
        updtJustClaimStatusWChart.ParamByName("chart").SetString(chartNumber);
        updtJustClaimStatusWChart.ExecSQL();
      },
      locked + "Click OK to try again.", locked + "Claim Status not set.");
  if (!written) LeftUnmarked(claim);
}

void TfrmPracticeManagement::ProcessAcknowledgment(const std::string& path, AckKind kind, AckStep step) {
  const bool is999 = kind == AckKind::k999;
  const std::string errorSegment = is999 ? "IK3" : "AK3";
  const std::string setResponse = is999 ? "IK5" : "AK5";
  const std::vector<std::string> lines = claimmap::TextLines(ReadWhole(path));
  // Only whole transaction sets of whole functional groups of whole interchanges, in a file that
  // ends properly, change claims.
  const claimmap::Closing closing = claimmap::ReadClosing(lines);
  std::vector<claimmap::Flaw> passedOver;
  // A claim file that cannot be found is said once, by the step the inbox runs first.
  const bool sayMissing = step == AckStep::Batch;

  claimmap::Separators separators;
  bool interchange = false;              // an ISA has given the separators
  bool groupMapped = false;              // the functional group is of claims, and its file is mapped
  std::optional<std::string> set;        // ST02 of the 837 set the current AK2 answers
  std::vector<ClaimRef> named;           // the claims the set's CTX segments name
  auto newGroup = [&] {
    groupMapped = false;
    set.reset();
    named.clear();
  };
  // The claims done (those the set's CTX segments name), then the chosen claims of the map in the
  // current set (of the whole map outside a set), each claim once.
  auto setStatus = [&](const char* status, const std::function<bool(const claimmap::Entry&)>& chosen,
                       std::vector<ClaimRef> done) {
    for (const ClaimRef& ref : done) SetClaimStatus1(ref.claim, ref.chart, status);
    for (const claimmap::Entry& entry : claimMap_) {
      if (set && entry.transactionSet != *set) continue;
      const std::optional<ClaimRef> ref = ClaimOf(entry);
      if (!ref || !chosen(entry) || std::find(done.begin(), done.end(), *ref) != done.end()) continue;
      done.push_back(*ref);
      SetClaimStatus1(ref->claim, ref->chart, status);
    }
  };

  std::vector<std::string> e;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view segment = SegmentOfLine(lines[i]);
    if (claimmap::ReadSeparators(segment, separators)) {
      interchange = true;
      newGroup();
      continue;
    }
    if (!interchange || segment.empty()) continue;
    SplitElements(segment, separators.element, separators.terminator, e);
    auto element = [&e](std::size_t index) { return index < e.size() ? e[index] : std::string(); };
    const std::string& id = e[0];

    const bool namesClaimFile = (id == "AK1" && element(1) == "HC") || (id == "TA1" && element(4) == "R");
    if (namesClaimFile && !closing.ended) throw std::runtime_error(NotEnded(path));
    // A TA1 answers its interchange; everything else counts only inside a whole set.
    if (const std::optional<claimmap::Flaw> flaw = closing.FlawAt(i, id == "TA1")) {
      if (namesClaimFile && std::find(passedOver.begin(), passedOver.end(), *flaw) == passedOver.end())
        passedOver.push_back(*flaw);
      newGroup();
      continue;
    }

    if (id == "TA1") {
      if (step != AckStep::Batch || element(4) != "R") continue;
      // The whole interchange is rejected, whether or not a group of it is answered.
      newGroup();
      if (MapSentClaimFile(element(1), sayMissing))
        setStatus(ClaimStatus::ReadyToSend, [](const auto&) { return true; }, {});
    } else if (id == "AK1") {
      newGroup();
      groupMapped = element(1) == "HC" && MapSentClaimFile(element(2), sayMissing);
    } else if (id == "AK2") {
      named.clear();
      set.reset();
      if (groupMapped && element(1) == "837") set = element(2);
    } else if (!set) {
      // Outside the answer to a transaction set of a mapped claim file nothing is marked.
    } else if (id == setResponse) {
      if (e.size() < 2) continue;
      if (step == AckStep::Batch) {
        if (e[1] == "R") setStatus(ClaimStatus::ReadyToSend, [](const auto&) { return true; }, {});
      } else if (e[1] != "A") {
        setStatus(ClaimStatus::Rejected, [](const claimmap::Entry& entry) { return entry.marked; }, named);
      }
    } else if (step == AckStep::Claim && id == errorSegment) {
      int64_t position = 0;
      if (!claimmap::WholeNumber(element(2), position)) continue;
      for (std::size_t i = 0; i < claimMap_.size(); ++i) {
        const claimmap::Entry& entry = claimMap_[i];
        if (entry.transactionSet == *set && !entry.marked && entry.firstPosition <= position &&
            position <= entry.lastPosition)
          MarkClaimMapEntry(i);
      }
    } else if (step == AckStep::Claim && is999 && id == "CTX") {
      const std::optional<ClaimRef> ref = ClaimOfContext(element(1), separators.component);
      if (ref && std::find(named.begin(), named.end(), *ref) == named.end()) named.push_back(*ref);
    }
  }
  // Said once, by the step the inbox runs first.
  if (step == AckStep::Batch && !passedOver.empty()) ui::ShowMessage(PassedOver(path, passedOver));
}

RejectionRun TfrmPracticeManagement::Process997BatchRej(const std::string& in997) {
  return RunRejections([&] { ProcessAcknowledgment(in997, AckKind::k997, AckStep::Batch); });
}

RejectionRun TfrmPracticeManagement::Process999BatchRej(const std::string& in999) {
  return RunRejections([&] { ProcessAcknowledgment(in999, AckKind::k999, AckStep::Batch); });
}

RejectionRun TfrmPracticeManagement::Process997ClaimRej(const std::string& in997) {
  return RunRejections([&] { ProcessAcknowledgment(in997, AckKind::k997, AckStep::Claim); });
}

RejectionRun TfrmPracticeManagement::Process999ClaimRej(const std::string& in999) {
  const RejectionRun ran =
      RunRejections([&] { ProcessAcknowledgment(in999, AckKind::k999, AckStep::Claim); });
  // The claims of the file as the acknowledgment left them, also after an error.
  AddMapToReportView(ANSIFileMap);
  return ran;
}

void TfrmPracticeManagement::List837Claims(const std::string& in997) {
  Reporting([&] {
    const std::vector<std::string> lines = claimmap::TextLines(ReadWhole(in997));
    claimmap::Separators separators;
    bool interchange = false;
    std::vector<std::string> e;
    for (const std::string& line : lines) {
      const std::string_view segment = SegmentOfLine(line);
      if (claimmap::ReadSeparators(segment, separators)) {
        interchange = true;
        continue;
      }
      if (!interchange) continue;
      SplitElements(segment, separators.element, separators.terminator, e);
      if (e[0] != "AK1" || e.size() < 3 || e[1] != "HC") continue;
      if (!MapSentClaimFile(e[2])) continue;
      AddMapToReportView(ANSIFileMap);
    }
  });
}

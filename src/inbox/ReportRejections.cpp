// Clearinghouse report rejections: the IBR, EBR and DPR reports and the CAREVU response report
// list the claims of a batch with their status and messages. Every claim they list gets the
// messages in front of its Comment, so that the clerk sees in Medisoft why it came back; those
// they reject get "Claim Status 1" '3'. The CAREVU report goes through the scratch table
// Rejectionstmp in the receiver data folder first and is applied to the claims in a second step.
//
// These are methods of the practice database module, which owns the claim writes and the
// scratch table; they live with the report inbox beside the acknowledgment rejections.
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "inbox/RejectionRuns.h"
#include "inbox/ReportRejectionReaders.h"
#include "platform/db/Errors.h"
#include "platform/db/SharedWrites.h"
#include "platform/os/Pump.h"
#include "platform/os/Strings.h"
#include "shell/LockedWrites.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "x12/ClaimMap.h"

namespace {

using rejectionruns::ReadWhole;
using rejectionruns::Reporting;

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

void TfrmPracticeManagement::WriteClaimRejection(int64_t claim, const std::string* chart, bool rejected,
                                                 const std::string& prefix) {
  db::Query& status = chart ? updtJustClaimStatusWChart : updtJustClaimStatus;
  db::Query& comment = chart ? qryClaimCommentwChart : qryClaimComment;
  db::Query& write = chart ? updtClaimCommentWChart : updtClaimComment;
  auto find = [&](db::Query& q) {
    q.ClearParams();
    q.ParamByName("clm").SetInteger(claim);
    if (chart) q.ParamByName("chart").SetString(*chart);
  };
  const std::string locked =
      "Claim " + std::to_string(claim) + " Record locked. Another user is editing this claim. ";
  const bool written = WriteRetryingLocks(
      [&] {
        // The old Comment is read in the same change that writes the new one, so that a Comment
        // another workstation writes meanwhile is kept, not overwritten.
        db::WaitingTransaction change(connMedisoftPM);
        if (rejected) {
          find(status);
          status.ParamByName("stat").SetString(ClaimStatus::Rejected);
          status.ExecSQL();
        }
        find(comment);
        comment.Open();
        const std::string old = comment.Eof() ? std::string() : comment.FieldByName("Comment").AsString();
        comment.Close();
        find(write);
        write.ParamByName("comm").SetString(prefix + old);
        write.ParamByName("usr").SetString(gUserCode);
        write.ExecSQL();
        change.Commit();
      },
      locked + "Click OK to try again.",
      locked + (rejected ? "Claim Status and Comment not set." : "Comment not set."));
  if (!written) LeftUnmarked(claim);
}

void TfrmPracticeManagement::WriteReportClaims(const std::vector<rejections::ReportClaim>& claims) {
  for (const rejections::ReportClaim& c : claims)
    WriteClaimRejection(c.claimNumber, &c.chartNumber, c.rejected, c.commentPrefix);
}

RejectionRun TfrmPracticeManagement::ProcessRejectsIBR(const std::string& filename) {
  return RunRejections([&] {
    WriteReportClaims(rejections::ReadIbr(ReadWhole(filename), FileNameOf(filename), gPartner == "CLAIMMD"));
  });
}

RejectionRun TfrmPracticeManagement::ProcessRejectsEBR(const std::string& filename) {
  return RunRejections(
      [&] { WriteReportClaims(rejections::ReadEbr(ReadWhole(filename), FileNameOf(filename))); });
}

RejectionRun TfrmPracticeManagement::ProcessRejectsDPR(const std::string& filename) {
  return RunRejections(
      [&] { WriteReportClaims(rejections::ReadDpr(ReadWhole(filename), FileNameOf(filename))); });
}

bool TfrmPracticeManagement::HoldRejectionsTable() {
  if (!rejectionsHold_) rejectionsHold_ = std::make_unique<os::InstanceLock>("Rejectionstmp", connPostTransmit.ConnectPath);
  const std::string busy = "Another workstation is reading a report into Rejectionstmp. ";
  return WriteRetryingLocks(
      [&] {
        // Another workstation's fill and apply is short: wait for it as a write to the folder
        // waits, keeping the windows responsive, before the clerk is asked.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(connPostTransmit.BusyTimeoutMs);
        while (!rejectionsHold_->Acquire()) {
          // A lock file that cannot be made is no other workstation: waiting would not help.
          if (!rejectionsHold_->Error().empty()) throw std::runtime_error(rejectionsHold_->Error());
          if (std::chrono::steady_clock::now() >= until) throw db::LockConflict("Rejectionstmp is in use");
          os::PumpMessages();
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      },
      busy + "Click OK to try again.", busy + "The report's rejections were not read.");
}

void TfrmPracticeManagement::ReleaseRejectionsTable() {
  if (rejectionsHold_) rejectionsHold_->Release();
}

bool TfrmPracticeManagement::ProcessRejectsCareVu(const std::string& filename) {
  // The rows of a report read before and never applied go, and with them this workstation's hold.
  tblRejections.Close();
  ReleaseRejectionsTable();
  bool held = false;
  const bool ran = Reporting([&] {
    const std::vector<rejections::ScratchRow> rows = rejections::ReadCareVuReport(ReadWhole(filename), filename);
    held = HoldRejectionsTable();
    if (!held) return;
    try {
      EnsureRejectionsTable();
      db::UnderWriteLock(connPostTransmit, [&] {
        connPostTransmit.ZapTable("Rejectionstmp");
        // Held by this workstation alone: no record locks needed.
        tblRejections.RecordLocks = false;
        tblRejections.IndexName = "CLAIMNUMBER";
        tblRejections.Open();
        for (const rejections::ScratchRow& row : rows) {
          tblRejections.Append();
          tblRejections.FieldByName("ClaimNumber").SetString(row.claimNumber);
          tblRejections.FieldByName("Message").SetString(row.message);
          tblRejections.FieldByName("Rejected").SetBoolean(row.rejected);
          tblRejections.FieldByName("SecondId").SetString(row.secondId);
          tblRejections.Post();
        }
      });
      tblRejections.Refresh();
    } catch (...) {
      tblRejections.Close();
      ReleaseRejectionsTable();
      throw;
    }
    os::PumpMessages();
  });
  return ran && held;
}

RejectionRun TfrmPracticeManagement::CheckRejects() {
  if (!tblRejections.Active()) return {};
  const RejectionRun ran = RunRejections([&] {
    struct Row {
      std::string claimNumber, rejected, message, secondId;
    };
    std::vector<Row> rows;
    for (tblRejections.First(); !tblRejections.Eof(); tblRejections.Next())
      rows.push_back({tblRejections.FieldByName("ClaimNumber").AsString(),
                      tblRejections.FieldByName("Rejected").AsBoolean() ? ClaimStatus::Rejected : "",
                      tblRejections.FieldByName("Message").AsString(), tblRejections.FieldByName("SecondId").AsString()});
    for (const Row& row : rows) UpdateClaimMemoStatus(row.claimNumber, row.rejected, row.message, row.secondId);
  });
  tblRejections.Close();
  ReleaseRejectionsTable();
  return ran;
}

void TfrmPracticeManagement::UpdateClaimMemoStatus(const std::string& cNumber, const std::string& cStatus,
                                                   const std::string& mMemo, const std::string&) {
  int64_t claim = 0;
  if (!claimmap::WholeNumber(os::Trim(cNumber), claim) || claim == 0) return;
  WriteClaimRejection(claim, nullptr, cStatus == ClaimStatus::Rejected, mMemo);
}

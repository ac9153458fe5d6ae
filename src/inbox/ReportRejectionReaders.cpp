#include "inbox/ReportRejectionReaders.h"

#include <algorithm>
#include <initializer_list>

#include "platform/os/Strings.h"
#include "x12/ClaimMap.h"

namespace rejections {
namespace {

// The field of a record; a field beyond its end reads as empty.
std::string Field(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? fields[index] : std::string();
}

// A claim number field read as a whole number; empty or anything else gives 0.
int64_t ClaimNumberOf(const std::string& field) {
  int64_t number = 0;
  return claimmap::WholeNumber(os::Trim(field), number) ? number : 0;
}

// The claim of a report: the claim a record names and the message lines gathered for it.
struct OpenClaim {
  int64_t number = 0;
  std::string chart;
  bool rejected = false;
  std::vector<std::string> block;
};

// The IBR and EBR Comment: every block line followed by CR LF, then a line feed.
std::string BlockComment(const std::vector<std::string>& block) {
  std::string text;
  for (const std::string& line : block) text += line + "\r\n";
  return text + "\n";
}

enum class BatchReport { Ibr, Ebr };

std::vector<ReportClaim> ReadBatchReport(std::string_view text, const std::string& fileName, BatchReport kind,
                                         bool rejectingSeverity) {
  std::vector<ReportClaim> claims;
  OpenClaim current;
  auto close = [&] {
    // A claim without chart or number names no Medisoft claim; "3e" records before the first
    // "3" belong to none.
    if (current.chart.empty() || current.number <= 0 || current.block.empty()) return;
    claims.push_back({current.number, current.chart, current.rejected, BlockComment(current.block)});
  };
  for (const std::string& line : claimmap::TextLines(text)) {
    const std::vector<std::string> fields = SplitBarRecord(line);
    const std::string type = Field(fields, 0);
    if (type == "3") {
      close();
      current = {ClaimNumberOf(Field(fields, 7)), claimmap::ChartOf(Field(fields, 4)),
                 kind == BatchReport::Ibr && Field(fields, 11) == "R", {"file: " + fileName}};
    } else if (type == "3e") {
      if (kind == BatchReport::Ebr || (rejectingSeverity && Field(fields, 1) == "R")) current.rejected = true;
      current.block.push_back(kind == BatchReport::Ebr ? Field(fields, 4) + "\n\n" : Field(fields, 4));
    }
  }
  close();
  return claims;
}

bool ContainsAny(const std::string& line, std::initializer_list<const char*> texts) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const char* t) { return line.find(t) != std::string::npos; });
}
bool Contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// count characters of s from pos (from 0), fewer where s ends.
std::string Mid(const std::string& s, std::size_t pos, std::size_t count) {
  return pos < s.size() ? s.substr(pos, count) : std::string();
}

std::string WithoutLeadingBlanks(const std::string& s) {
  const std::size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Lines of the printed layout that are never part of a claim's messages: headers, totals, rules
// and the messages of the batch as a whole.
bool IsLayoutLine(const std::string& line) {
  return ContainsAny(line, {"SUBMITTER    ID:", "FILE ID:", "PROVIDER     ID:", "BATCH ID:", "TOTAL  CLAIMS:",
                            "CLAIM REJECTS:", "R MSG-284", "R MSG-283", "R MSG-184", "R MSG-183", "R MSG-101",
                            "-----------------", "(PAYER ID:", "PROVIDER NAME:"});
}

}  // namespace

std::vector<std::string> SplitBarRecord(std::string_view line) {
  std::vector<std::string> fields;
  for (std::size_t start = 0, bar; (bar = line.find('|', start)) != std::string_view::npos; start = bar + 1) {
    const std::string_view piece = line.substr(start, bar - start);
    fields.emplace_back(piece == "NA" ? std::string_view() : piece);
  }
  return fields;
}

std::vector<ReportClaim> ReadIbr(std::string_view text, const std::string& fileName, bool rejectingSeverity) {
  return ReadBatchReport(text, fileName, BatchReport::Ibr, rejectingSeverity);
}

std::vector<ReportClaim> ReadEbr(std::string_view text, const std::string& fileName) {
  return ReadBatchReport(text, fileName, BatchReport::Ebr, false);
}

std::vector<ReportClaim> ReadDpr(std::string_view text, const std::string& fileName) {
  std::vector<ReportClaim> claims;
  for (const std::string& line : claimmap::TextLines(text)) {
    const std::vector<std::string> fields = SplitBarRecord(line);
    if (Field(fields, 0) != "CST") continue;
    ReportClaim claim{ClaimNumberOf(Field(fields, 16)), claimmap::ChartOf(Field(fields, 2)),
                      Field(fields, 11) == "REJ", "file: " + fileName + "\n" + Field(fields, 9) + "\n"};
    if (claim.claimNumber > 0 && !claim.chartNumber.empty()) claims.push_back(std::move(claim));
  }
  return claims;
}

std::vector<ScratchRow> ReadCareVuReport(std::string_view text, const std::string& reportPath) {
  std::vector<ScratchRow> rows;
  bool inBlock = false, inMessage = false, rejected = false;
  std::string pending;                // the message being continued over several lines
  std::vector<std::string> messages;  // the block's messages
  // Kept from block to block: a block that does not print them carries those of the one before.
  std::string claimNumber, secondId, responseDate;

  for (const std::string& original : claimmap::TextLines(text)) {
    const std::string line = os::UpperAscii(original);

    if ((Contains(line, "PATIENT") && Contains(line, "PCN")) || Contains(line, "END OF REPORT")) {
      const bool listed = std::any_of(rows.begin(), rows.end(),
                                      [&](const ScratchRow& row) { return row.claimNumber == claimNumber; });
      if (inBlock && !claimNumber.empty() && !listed) {
        std::string message;
        for (const std::string& part : {responseDate, " RESPONSE FILE: " + reportPath}) message += part + "\r\n";
        for (const std::string& part : messages) message += part + "\r\n";
        message += pending + "\r\n" + "\r\n";
        rows.push_back({claimNumber, message, rejected, secondId});
      }
      pending.clear();
      messages.clear();
      inMessage = false;
      inBlock = true;
      rejected = Contains(line, "PATIENT") && Contains(line, "PCN") && Contains(line, "REJECTED");
    }

    if (const std::size_t other = line.find("OTHER"); other != std::string::npos && Contains(line, "REPRICED"))
      claimNumber = Mid(line, other + 7, 15);
    claimNumber = os::Trim(claimNumber);

    if (const std::size_t id = line.find("MEDRECNO:");
        id != std::string::npos && Contains(line, "FIRST DOS:") && Contains(line, "CHARGES:"))
      secondId = os::Trim(Mid(line, id + 9, 15));

    if (inBlock && !IsLayoutLine(line) &&
        (inMessage || ContainsAny(line, {"R MSG", "R MESSAGE", "I MSG", "I MESSAGE", "A MSG", "A MESSAGE", "MESSAGE:",
                                         "REPRICED :"}))) {
      if (Contains(line, "REPRICED :")) {
        // The repricing line belongs to the claim's header, not to its messages.
      } else if (ContainsAny(line, {"R MSG", "R MESSAGE", "I MSG", "I MESSAGE", "E MSG", "E MESSAGE", "A MSG",
                                    "A MESSAGE", "MESSAGE:"})) {
        if (inMessage) messages.push_back(pending);
        pending.clear();
        messages.push_back(os::Trim(line));
      } else if (inMessage) {
        pending += WithoutLeadingBlanks(line);
      }
      inMessage = true;
    }

    if (Contains(line, "RESPONSE DATE: ")) responseDate = " " + line.substr(0, line.find("DATE") + 16) + " ";
  }
  return rows;
}

}  // namespace rejections

#pragma once
// The readers of the clearinghouse reports that list a batch's claims with their status and
// messages: the "|"-separated IBR, EBR and DPR reports and the printed response report of CAREVU.
// Each turns the report's text into what is to be written into the Medisoft claims. Pure text
// work, safe on any bytes: short records, missing fields and unreadable numbers are passed over,
// and nothing here touches disk or database.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rejections {

// The fields of a "|"-separated record: each piece before a "|" is one field, a field that reads
// "NA" is empty, and the text after the last "|" is not a field.
std::vector<std::string> SplitBarRecord(std::string_view line);

// One claim a report names: the claim it is written into (number and chart), whether the report
// rejects it ("Claim Status 1" '3') and the text that goes in front of its Comment.
struct ReportClaim {
  int64_t claimNumber = 0;
  std::string chartNumber;
  bool rejected = false;
  std::string commentPrefix;
  bool operator==(const ReportClaim&) const = default;
};

// The claims of a report, in report order. A claim is listed only with a chart and a claim number
// above 0; a claim the report lists twice is listed twice. fileName is the report's name without
// folder, which every Comment names.
//
// IBR: each "3" record is a claim (chart from field 4, number field 7), rejected when its field 11
// is "R" or, with rejectingSeverity (the CLAIMMD reports), when one of its "3e" records has field 1
// "R"; the Comment gets "file: " and the name, then the field 4 of each "3e" record, each line
// ending with CR LF, then a line feed.
std::vector<ReportClaim> ReadIbr(std::string_view text, const std::string& fileName, bool rejectingSeverity);
// EBR: as IBR, except that a claim is rejected when it has a "3e" record at all, and each message
// line of the Comment is field 4 followed by two line feeds.
std::vector<ReportClaim> ReadEbr(std::string_view text, const std::string& fileName);
// DPR: each "CST" record is a claim (chart from field 2, number field 16), rejected when field 11
// is "REJ"; the Comment gets "file: ", the name, a line feed, the status message (field 9) and a
// line feed.
std::vector<ReportClaim> ReadDpr(std::string_view text, const std::string& fileName);

// One row of the scratch table Rejectionstmp: a claim of a CAREVU response report.
struct ScratchRow {
  std::string claimNumber;  // as the report prints it
  std::string message;      // the text to put in front of the claim's Comment
  bool rejected = false;    // the claim's block header says REJECTED
  std::string secondId;     // the medical record number printed in the claim's block
  bool operator==(const ScratchRow&) const = default;
};

// The claims of a CAREVU printed response report, one row per claim number (the first block of a
// number wins), in report order. A block runs from a line naming PATIENT and PCN to the next such
// line or to END OF REPORT; a block that no later line closes is not read. reportPath is named in
// each message.
std::vector<ScratchRow> ReadCareVuReport(std::string_view text, const std::string& reportPath);

}  // namespace rejections

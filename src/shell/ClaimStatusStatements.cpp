// The practice database module's claim status and comment writes: those rejection processing
// runs for the claims an acknowledgment or a clearinghouse report rejects, and those that mark
// the claims of a sent claim file as billed.
#include <string>
#include <vector>

#include "shell/PracticeManagement.h"

namespace {

const std::vector<std::string> kByClaim = {"\"Claim Number\" = :clm"};
const std::vector<std::string> kByClaimAndChart = {"\"Claim Number\" = :clm",
                                                   "and \"Chart Number\" = :chart"};

std::vector<std::string> Where(std::vector<std::string> lines, const std::vector<std::string>& condition) {
  lines.push_back("Where");
  lines.insert(lines.end(), condition.begin(), condition.end());
  return lines;
}

// A write of one claim's row followed by the user stamp of the same row, as one script.
std::vector<std::string> ThenStampUser(std::vector<std::string> lines, const std::vector<std::string>& condition) {
  lines.back() += ";";
  for (const std::string& line : UserStampStatement("MWCLA", condition)) lines.push_back(line);
  return lines;
}

std::vector<std::string> CommentScript(const std::vector<std::string>& condition) {
  return ThenStampUser(Where({"Update MWCLA", "Set \"Comment\" = :comm"}, condition), condition);
}

// The columns of one insurer's side of a claim (n = "1" primary, "2" secondary).
struct BillingSide {
  std::string n, billingDate, submissionCount;
};
const BillingSide kPrimary{"1", "Primary Billing Date", "Primary Submission Count"};
const BillingSide kSecondary{"2", "Secondary Billing Date", "Secondary Submission Cnt"};

// The claim is sent to this insurer: status, batch, billing date and one more submission.
std::vector<std::string> ClaimStatusScript(const BillingSide& side) {
  const std::string count = "\"" + side.submissionCount + "\"";
  return ThenStampUser({"Update", "MWCLA Set \"Claim Status " + side.n + "\" = :insstat,",
                        "\"Batch Number " + side.n + "\" = :batch,", "\"" + side.billingDate + "\" = :dat,",
                        count + " = " + count + " + 1", "Where \"Claim Number\" = :clm"},
                       kByClaim);
}

std::vector<std::string> InitialBillingDate(const BillingSide& side) {
  const std::string column = "\"Initial Billing Date " + side.n + "\"";
  return {"Update MWCLA", "Set " + column + " = :dat", "Where", "\"Claim Number\" = :clm", "and",
          column + " is Null"};
}

// The charges the insurer is responsible for and has not paid are billed to it.
std::vector<std::string> BilledToInsured(const BillingSide& side) {
  return {"Update MWTRN",
          "Set \"Billed To Insured " + side.n + "\" = True",
          "Where",
          "\"Claim Number\" = :clm and",
          "\"Transaction Type\" <= 'D' and",
          "\"Insurance " + side.n + " Responsible\" = True and",
          "\"Insurance " + side.n + " Paid\" = False"};
}

std::vector<std::string> LastBatch(const BillingSide& side) {
  return {"Select", "Max(\"Batch Number " + side.n + "\") Batch" + side.n, "From MWCLA"};
}

}  // namespace

void TfrmPracticeManagement::SetClaimStatusStatements() {
  for (db::Query* q : {&updtJustClaimStatus, &updtJustClaimStatusWChart, &qryClaimComment, &updtClaimComment,
                       &updtClaimCommentWChart})
    q->SetConnection(&connMedisoftPM);
  updtJustClaimStatus.SQL.Assign(Where({"Update MWCLA", "Set \"Claim Status 1\" = :stat"}, kByClaim));
  updtJustClaimStatusWChart.SQL.Assign(
      Where({"Update MWCLA", "Set \"Claim Status 1\" = :stat"}, kByClaimAndChart));
  qryClaimComment.SQL.Assign(
      Where({"Select", "\"Chart Number\",", "\"Claim Number\",", "\"Comment\"", "From MWCLA"}, kByClaim));
  updtClaimComment.SQL.Assign(CommentScript(kByClaim));
  updtClaimCommentWChart.SQL.Assign(CommentScript(kByClaimAndChart));
}

void TfrmPracticeManagement::SetBillStatusStatements() {
  for (db::Query* q : {&updtClmNull, &qryLastBatch1, &qryLastBatch2, &updtInitBillDate1, &updtInitBillDate2,
                       &updtClaimStatus, &updtClaimStatus2, &updtTrnDate1, &updtTrnDate2})
    q->SetConnection(&connMedisoftPM);
  updtClmNull.SQL.Assign(
      {"Update MWCLA", "Set \"Primary Submission Count\" = 0", "Where", "\"Primary Submission Count\" is Null"});
  qryLastBatch1.SQL.Assign(LastBatch(kPrimary));
  qryLastBatch2.SQL.Assign(LastBatch(kSecondary));
  updtInitBillDate1.SQL.Assign(InitialBillingDate(kPrimary));
  updtInitBillDate2.SQL.Assign(InitialBillingDate(kSecondary));
  updtClaimStatus.SQL.Assign(ClaimStatusScript(kPrimary));
  updtClaimStatus2.SQL.Assign(ClaimStatusScript(kSecondary));
  updtTrnDate1.SQL.Assign(BilledToInsured(kPrimary));
  updtTrnDate2.SQL.Assign(BilledToInsured(kSecondary));
}

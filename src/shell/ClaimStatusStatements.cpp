// The practice database module's claim status and comment writes, which rejection processing
// runs for the claims an acknowledgment or a clearinghouse report rejects.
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

// The comment write, then the user stamp of the same row, as one script.
std::vector<std::string> CommentScript(const std::vector<std::string>& condition) {
  std::vector<std::string> lines = Where({"Update MWCLA", "Set \"Comment\" = :comm"}, condition);
  lines.back() += ";";
  for (const std::string& line : UserStampStatement("MWCLA", condition)) lines.push_back(line);
  return lines;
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

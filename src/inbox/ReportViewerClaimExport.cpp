// The claim export of the CAREVU clearinghouse as a submission summary: the number of claims
// of each payer. The export comes tab-separated, or comma-separated with every field quoted.
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

#include "inbox/ReportInboxWindow.h"
#include "inbox/ReportLines.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/TextHelpers.h"

using namespace reportlines;

namespace {

// A quoted export line as a tab-separated one: "a","b","c" becomes a<tab>b<tab>c. The first and
// the last character go whatever they are, so a last field without its closing quote loses its
// last character.
std::string Unquoted(const std::string& line) {
  QString text = QString::fromStdString(line);
  text.replace(QStringLiteral("\",\""), QStringLiteral("\t"));
  return text.mid(1, text.size() - 2).toStdString();
}

const std::string kEquals(74, '=');

}  // namespace

ui::MemData TfrmPostTransmit::ClaimExportTable() {
  return ui::MemData({{"OrigCHClaimID", 55},      {"Claim ID", 55},           {"CH Claim", 55},
                      {"Repriced Claim ID", 55},  {"Submitter", 25},          {"Primary ID", 25},
                      {"FileID", 25},             {"BatchID", 50},            {"Payer ICN", 55},
                      {"SndrID", 25},             {"Sender Name", 75},        {"PayerID", 25},
                      {"ClmOfc", 75},             {"Payer Name", 75},         {"Resp Dt", 15},
                      {"Status", 25},             {"Rcd", 55},                {"Fld", 55},
                      {"Seq", 55},                {"Message Text", 255},      {"MsgID", 55},
                      {"CH", 55},                 {"ProcDT", 55},             {"Time", 10},
                      {"1st DOS", 15},            {"Clm Amt", 25},            {"AccountID", 25},
                      {"Patient Last name", 55},  {"Pt First", 55},           {"InsuredID", 55},
                      {"Ins Last name", 55},      {"Ins First", 55},          {"ProviderID", 55},
                      {"Provider Last name", 55}, {"Prov First", 55},         {"I", 55},
                      {"CH File ID", 55},         {"Submitted Date", 15}},
                     {"PayerID", "OrigCHClaimID"});
}

void TfrmPostTransmit::ConvertCAREVUCSV() {
  std::vector<std::string> lines = LinesOf(*reportText);
  // An export of its header alone has no claim to summarise.
  if (lines.size() == 1) throw std::runtime_error("The claim export has no line after its header.");
  if (lines.size() > 1 && lines[1].starts_with('"'))
    for (std::string& line : lines)
      if (!line.empty()) line = Unquoted(line);

  const std::string folder = gWorkDir + "Other" + PathDelim;
  os::ForceDirectories(folder);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  os::WriteFileAtomic(folder + "tmpcsv.csv", text);

  dxMemData1.Clear();
  dxMemData1.LoadFromTextFile(folder + "tmpcsv.csv");
  // Every line after the header should be one claim; a line of another number of values was
  // not loaded, and the clerk should know that the summary leaves it out.
  if (reportText->Count() != dxMemData1.RecordCount() + 1)
    ui::ShowMessage("Record Count failed double check");

  reportText->Clear();
  reportText->Add(std::string(28, ' ') + "Submission Summary");
  reportText->Add(kEquals);
  reportText->Add(std::string(16, ' ') + "---Submitted---      ---Rejected---       ---Accepted---");
  reportText->Add("Payer ID      Count       Amount   Count       Amount   Count       Amount");
  reportText->Add(kEquals);
  // The records are in payer order, so each payer's claims follow each other.
  for (int i = 0, n = dxMemData1.RecordCount(); i < n;) {
    const std::string payer = dxMemData1.Value(i, "PayerID");
    int count = 0;
    for (; i < n && dxMemData1.Value(i, "PayerID") == payer; ++i) ++count;
    reportText->Add("  " + PadString(payer, " ", 9, false) + PadString(std::to_string(count), " ", 5, true));
  }
}

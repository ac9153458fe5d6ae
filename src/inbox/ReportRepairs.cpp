// Repairs of the catalogue's X12 files and the move of legacy 835 files into the EOB catalogue.
#include <QCoreApplication>
#include <exception>
#include <string>
#include <vector>

#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/WebParser.h"
#include "x12/X12Normalize.h"

namespace {

// The kinds of X12 files the rewriters take on.
bool IsX12Kind(const std::string& ext) {
  return os::OneOf(ext, {"997", "837", "835", "277", "TA1", "270", "271", "277CA"});
}

// A row of the work query as the conversion uses it.
struct WorkRow {
  std::string fileName;
  bool printed = false, processed = false, applied = false;
};

// The rows of the work query with the condition, read whole before any of them is changed.
// from: the first day of the rows taken; none when limit is below 1.
std::vector<WorkRow> WorkRows(db::Connection& connection, const std::string& where, int limit) {
  db::Query qryReportsx(&connection);
  qryReportsx.SQL.Assign(catalogue::WorkStatement(limit < 1 ? where : where + " and Date >= :from"));
  if (limit >= 1) qryReportsx.ParamByName("from").SetDate(db::Date::Today().AddDays(-limit));
  qryReportsx.Open();
  std::vector<WorkRow> rows;
  for (qryReportsx.First(); !qryReportsx.Eof(); qryReportsx.Next())
    rows.push_back({qryReportsx.FieldByName("FileName").AsString(), qryReportsx.FieldByName("Printed").AsBoolean(),
                    qryReportsx.FieldByName("Processed").AsBoolean(), qryReportsx.FieldByName("Applied").AsBoolean()});
  qryReportsx.Close();
  return rows;
}

// The name holds a control number, ".", a kind of three characters and another "." : the kind.
std::string KindInName(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos || dot + 4 >= name.size() || name[dot + 4] != '.') return {};
  return name.substr(dot + 1, 3);
}

void Caption(TfrmPostTransmit& inbox, const std::string& text) {
  inbox.setWindowTitle(QString::fromStdString(text));
  QCoreApplication::processEvents();
}

// Moves the 835 file of a row into the EOB catalogue through remittance intake. The row goes
// when its file has left the receiver data folder; a file that intake did not take stays with
// its row, and the clerk is told.
void ConvertRemittanceFile(TfrmPostTransmit& inbox, const std::string& name, const std::string& eraFolder) {
  const std::string file = inbox.FileOf(name);
  if (file.empty()) {
    ui::ShowMessage("The 835 file " + name + " is not converted: its name is not a file name of " + gReportDir + ".");
    return;
  }
  if (!os::FileExists(file)) {
    ui::ShowMessage("The 835 file " + file + " was not found: its row stays.");
    return;
  }
  bool stored = false;
  try {
    inbox.reFile->LoadFromFile(file);
    const std::string isa = inbox.reFile->Line(0);
    if (!isa.starts_with("ISA") || isa.size() < 6)
      throw std::runtime_error("The 835 file " + name + " does not begin with an ISA segment.");
    Caption(inbox, "Adding file " + name);
    if (!inbox.AddRemittance) throw std::runtime_error("The 835 viewer is not ready: " + name + " stays.");
    inbox.AddRemittance(file, eraFolder, isa[3], isa[isa.size() - 2], isa.back());
    stored = true;
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
  }
  // Remittance intake moves the file; one it left in place goes once its copy is there.
  if (stored && os::FileExists(file) && os::FileExists(eraFolder + name) && !os::DeleteFile(file))
    ui::ShowMessage("The file " + file + " could not be deleted: " + os::LastFileError());
  if (!os::FileExists(file)) ui::ShowingErrors([&] { catalogue::Remove(inbox.connPostTransmit, name); });
}

// Carries the marks of a row of an 835 kept as XML over to its EOB; the XML file and its row go
// only when an EOB took them.
void ConvertRemittanceXml(TfrmPostTransmit& inbox, const WorkRow& row) {
  const std::string file = inbox.FileOf(row.fileName);
  Caption(inbox, "Updating status for file " + row.fileName);
  if (file.empty()) return;
  ui::ShowingErrors([&] {
    inbox.reFile->LoadFromFile(file);
    const std::string text = inbox.reFile->Text();
    TfrmPostTransmit::ConvertedEob eob;
    eob.printed = row.printed;
    eob.applied = row.applied;
    eob.recorded = row.processed;
    eob.archived = row.applied;
    eob.interchangeControl = GetTagValue(text, "ISA13");
    eob.transactionSetControl = GetTagValue(text, "ST02");
    eob.paymentDate = db::Date::ParseYmd(GetTagValue(text, "BPR16")).value_or(db::Date::Today());
    eob.paymentAmount = db::Currency::ParseOr0(GetTagValue(text, "BPR02"));
    if (!inbox.ConvertEobStatus) throw std::runtime_error("The 835 viewer is not ready: " + row.fileName + " stays.");
    if (inbox.ConvertEobStatus(eob) < 1) return;
    if (!os::DeleteFile(file))
      throw std::runtime_error("The file " + file + " could not be deleted: " + os::LastFileError());
    catalogue::Remove(inbox.connPostTransmit, row.fileName);
  });
}

// Rewrites the focused row's file and shows it again; a rewriter that fails leaves the file as
// it was and says why.
void RewriteRowFile(TfrmPostTransmit& inbox, std::string (*rewrite)(const std::string&)) {
  const std::string file = inbox.RowFile();
  if (file.empty()) return;
  ui::ShowingErrors([&] {
    rewrite(file);
    inbox.reFile->Clear();
    inbox.reFile->LoadFromFile(file);
  });
}

}  // namespace

void TfrmPostTransmit::BindEobStatus(db::Query& updtConv, const ConvertedEob& eob) {
  updtConv.ClearParams();
  updtConv.ParamByName("prn").SetBoolean(eob.printed);
  updtConv.ParamByName("app").SetBoolean(eob.applied);
  updtConv.ParamByName("rec").SetBoolean(eob.recorded);
  updtConv.ParamByName("arch").SetBoolean(eob.archived);
  updtConv.ParamByName("ic").SetString(eob.interchangeControl);
  updtConv.ParamByName("tsc").SetString(eob.transactionSetControl);
  updtConv.ParamByName("dat").SetDate(eob.paymentDate);
  updtConv.ParamByName("pay").SetCurrency(eob.paymentAmount);
}

void TfrmPostTransmit::FixFileExtensions1Click() {
  DisableButts(false);
  ui::ShowingErrors([this] {
    struct NoExt {
      std::string fileName;
      int type;
    };
    std::vector<NoExt> rows;
    db::Query qryNoExt(&connPostTransmit);
    qryNoExt.SQL.Assign(catalogue::NoExtStatement());
    qryNoExt.Open();
    for (qryNoExt.First(); !qryNoExt.Eof(); qryNoExt.Next())
      rows.push_back({qryNoExt.FieldByName("FileName").AsString(),
                      static_cast<int>(qryNoExt.FieldByName("Type").AsInteger())});
    qryNoExt.Close();

    db::Query updtFileExt(&connPostTransmit);
    updtFileExt.SQL.Assign(catalogue::FileExtStatement());
    for (const NoExt& row : rows) {
      const std::string kind = KindInName(row.fileName);
      if (kind.empty()) continue;
      updtFileExt.ClearParams();
      updtFileExt.ParamByName("ex").SetString(kind);
      updtFileExt.ParamByName("typ").SetInteger(kind == "835" ? 5 : row.type);
      updtFileExt.ParamByName("fil").SetString(row.fileName);
      updtFileExt.ExecSQL();
      const std::string file = FileOf(row.fileName);
      if (kind == "835" && !file.empty()) NormalizeANSIFile(StripCRLF(file));
    }
  });
  Refresh1Click();
  DisableButts(true);
}

void TfrmPostTransmit::StripCRLF1Click() {
  if (ui::MessageDlg("Are you sure?", ui::DlgType::Information, ui::kYesNo) != ui::Button::Yes) return;
  DisableButts(false);
  if (HasRow()) {
    const std::string ext = tblReports.FieldByName("EXT").AsString();
    if (IsX12Kind(ext) || (ext.empty() && reFile->Line(0).starts_with("ISA"))) RewriteRowFile(*this, &StripCRLF);
  }
  DisableButts(true);
}

void TfrmPostTransmit::NormalizeANSIFile1Click() {
  DisableButts(false);
  if (HasRow() && IsX12Kind(tblReports.FieldByName("EXT").AsString())) RewriteRowFile(*this, &NormalizeANSIFile);
  DisableButts(true);
}

void TfrmPostTransmit::AddSegmentPositions1Click() {
  const std::string first = reFile->Line(0);
  // Without an ISA the view holds no X12 file whose separator could be known.
  if (!first.starts_with("ISA") || first.size() < 4) return;
  const std::string separator(1, first[3]);
  std::string text;
  int set = 0, position = 0;
  for (int i = 0; i < reFile->Count(); ++i) {
    std::string line = reFile->Line(i);
    if (line.starts_with("ST" + separator)) {
      ++set;
      position = 1;
    } else {
      ++position;
    }
    bool envelope = false;
    for (const char* id : {"ISA", "GS", "IEA", "GE"}) envelope = envelope || line.starts_with(id + separator);
    if (!envelope) line += "  " + std::to_string(set) + "-" + std::to_string(position);
    text += line + "\n";
  }
  reFile->SetText(text);
}

void TfrmPostTransmit::ConvertLegacy835s(int limit) {
  const std::string eraFolder = gReportDir + "835" + PathDelim;
  DisableButts(false);
  const bool indexed = ui::ShowingErrors([&] {
    if (!IndexEobs) throw std::runtime_error("The 835 viewer is not ready: no 835 is converted.");
    IndexEobs(eraFolder);
  });
  if (indexed) {
    std::vector<WorkRow> rows;
    if (ui::ShowingErrors([&] { rows = WorkRows(connPostTransmit, "Where Type = 5 and EXT = '835'", limit); }))
      for (const WorkRow& row : rows) ConvertRemittanceFile(*this, row.fileName, eraFolder);

    chkDisplayReport->setChecked(false);
    rows.clear();
    if (ui::ShowingErrors([&] { rows = WorkRows(connPostTransmit, "Where Type = 9 and EXT = 'XML'", limit); }))
      for (const WorkRow& row : rows) ConvertRemittanceXml(*this, row);
  }
  Refresh1Click();
  AllReports1Click();
  chkDisplayReport->setChecked(true);
  DisableButts(true);
  if (indexed) ui::ShowMessage("Conversion Complete.");
}

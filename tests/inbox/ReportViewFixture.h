#pragma once
// The report view of the inbox as the clerk meets it: the inbox with its catalogues, a
// catalogued file in the main or the archive folder, the view of one row as the grid's focus
// shows it, and the report read back line by line with its colour signal by meaning.
#include <filesystem>
#include <string>
#include <vector>

#include "IntakeFixture.h"
#include "X12Files.h"
#include "inbox/ReportCatalogue.h"
#include "inbox/ReportViewer.h"

namespace reportviewtest {

using namespace intaketest;
using Kind = TfrmPostTransmit::ReportConverter;

inline const std::string kRule(81, '=');

inline std::vector<std::string> LinesOf(const ui::RichEdit& view) {
  std::vector<std::string> lines;
  for (int i = 0; i < view.Count(); ++i) lines.push_back(view.Line(i));
  return lines;
}

inline std::vector<std::string> LinesOf(const std::string& text) {
  ui::RichEdit view;
  view.SetText(text);
  return LinesOf(view);
}

// The lines of several parts of a report, in order.
inline std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The colour signal by its meaning, so that a failure reads as one.
inline std::string Signal(const QColor& colour) {
  if (colour == reportcolor::Rejected) return "rejected (red)";
  if (colour == reportcolor::PartlyAccepted) return "partly accepted (blue)";
  if (colour == reportcolor::WindowText()) return "window text";
  if (colour == reportcolor::Black) return "black";
  return colour.name().toStdString();
}

inline std::string FixtureFile(const std::string& name) {
  return fs::path(__FILE__).parent_path().parent_path().string() + "/fixtures/x12/" + name;
}

// The inbox with its catalogues made, a catalogued file in the main or the archive folder, and
// the view of one row as the grid's focus shows it.
class ReportView : public IntakeTest {
 protected:
  ReportView() { inbox->FormCreate(); }
  ~ReportView() override { inbox->tblReports.Close(); }

  static std::string FolderOf(bool archive) { return archive ? gReportDir + "Archive/" : gReportDir; }

  // A row of the catalogue of the folder; the file in it with the content unless the content
  // is null. Not printed, not processed.
  void Catalogued(const std::string& name, const std::string& ext, const char* content,
                  bool archive = false) {
    const std::string folder = FolderOf(archive);
    if (content) os::WriteFileAtomic(folder + name, content);
    db::Connection connection(folder);
    catalogue::Upgrade(connection);
    catalogue::Row row;
    row.fileName = name;
    row.kind = ext;
    row.type = catalogue::TypeOf(ext);
    row.date = db::Date(2024, 3, 7);
    row.processed = false;
    catalogue::Replace(connection, row);
  }

  // Focuses the row in the view of the folder (the archive view disables the archive command)
  // and shows it.
  void View(const std::string& name, bool archive = false) {
    inbox->tblReports.Close();
    inbox->connPostTransmit.Disconnect();
    inbox->connPostTransmit.SetConnectPath(FolderOf(archive));
    inbox->ArchiveReports1->setEnabled(!archive);
    inbox->tblReports.Open();
    ASSERT_TRUE(inbox->tblReports.FindKey({name})) << name;
    inbox->doloadf();
  }

  std::vector<std::string> Shown() const { return LinesOf(*inbox->reFile); }
  std::string Caption() const { return inbox->windowTitle().toStdString(); }
  std::string Colour() const { return Signal(inbox->reFile->TextColor()); }

  // Every converter records that it was reached and leaves the view as it found it.
  void RecordConverters() {
    for (int k = 1; k < static_cast<int>(Kind::Count); ++k) {
      const Kind kind = static_cast<Kind>(k);
      inbox->Converter(kind) = [this, kind] { reached.push_back(kind); };
    }
  }
  std::vector<Kind> reached;
};

}  // namespace reportviewtest

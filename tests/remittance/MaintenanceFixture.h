#pragma once
// The 835 viewer over a catalogue of a few EOBs, for the archive and maintenance commands: EOBs
// taken in through the viewer, the viewer shown while a test's commands run, and another
// workstation (a process of its own) holding an EOB's catalogue row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "fixtures/ChildProcess.h"

namespace eobtest {

class MaintenanceTest : public ViewerTest {
 protected:
  MaintenanceTest() { CreateWindows(); }

  void TakeIn(const std::string& name, const std::vector<SetSpec>& sets, const std::string& control = "000000001") {
    frm835View->AddFile(work.write(name, Text(Interchange(control, sets))), EraFolder(), '*', ':', '~');
  }
  // Runs body while the viewer shows the catalogue (or the archive); every answer it queued is taken.
  void WhileViewing(const std::function<void()>& body, bool archive = false) {
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      body();
      EXPECT_EQ(answers.Pending(), 0u) << "an answer was not asked for";
    });
    frm835View->ViewReports(EraFolder(), work.dir() + "export", archive);
  }
  ui::LayoutGrid& Grid() { return *frm835View->grdReports; }
  void Focus(int64_t id) {
    for (int row = 0; row < Grid().RowCount(); ++row) {
      if (Grid().Text(row, "ID") == std::to_string(id)) return Grid().FocusRow(row);
    }
    FAIL() << "the grid does not list EOB " << id;
  }
  // The column of the EOB in a table of the ERA folder; "<none>" when the table has no such row.
  std::string Value(int64_t id, const std::string& column, const std::string& table = "EOBS") {
    db::Connection conn(EraFolder());
    if (!conn.TableExists(table)) return "<none>";
    for (const auto& row : Catalogue(EraFolder(), {"ID", column}, table))
      if (row[0] == std::to_string(id)) return row[1];
    return "<none>";
  }
  std::vector<std::string> Ids(const std::string& table = "EOBS") {
    std::vector<std::string> out;
    db::Connection conn(EraFolder());
    if (!conn.TableExists(table)) return out;
    for (const auto& row : Catalogue(EraFolder(), {"ID"}, table)) out.push_back(row[0]);
    return out;
  }
  void Sql(const std::string& statement) { db::Connection(EraFolder()).Execute(statement); }

  // Another workstation holding the EOB's catalogue row (as its Apply does) until the peer ends.
  std::unique_ptr<fixtures::ChildProcess> Hold(int64_t id) {
    auto peer = std::make_unique<fixtures::ChildProcess>(std::vector<std::string>{
        DB_LOCK_PEER, db::Connection(EraFolder()).DatabaseFile(), "hold", "EOBS", "ID", std::to_string(id)});
    EXPECT_EQ(peer->ReadLine(), "HOLDING");
    return peer;
  }
};

}  // namespace eobtest

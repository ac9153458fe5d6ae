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

namespace eobtest {

class MaintenanceTest : public ViewerTest {
 protected:
  MaintenanceTest() { CreateWindows(); }

  void TakeIn(const std::string& name, const std::vector<SetSpec>& sets, const std::string& control = "000000001") {
    frm835View->AddFile(work.write(name, Text(Interchange(control, sets))), EraFolder(), '*', ':', '~');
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

};

}  // namespace eobtest

#pragma once
// The 835 reader on a practice of its own: the viewer and its windows, the ERA code tables in
// the code tables folder, a carrier with its default posting codes, 835 files stored in the ERA
// folder, and the working tables read back as listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewerFixture.h"
#include "platform/db/Query.h"
#include "remittance/EraCodeTables.h"
#include "remittance/WorkingTables.h"

namespace eobtest {

// The rows of a table of a folder's database, in the order they were written, each row its
// columns in table order as "Name=value" joined by "|"; a null value is left out.
inline std::vector<std::string> Rows(db::Connection& conn, const std::string& table) {
  db::Query q(&conn);
  q.SQL.Add("Select * From " + table + " Order By rowid");
  q.Open();
  std::vector<std::string> rows;
  for (; !q.Eof(); q.Next()) {
    std::string row;
    for (int i = 0; i < q.FieldCount(); ++i) {
      const db::Field f = q.Fields(i);
      if (f.IsNull()) continue;
      row += (row.empty() ? "" : "|") + f.Name() + "=" + f.AsString();
    }
    rows.push_back(row);
  }
  return rows;
}

// Every working table of the folder with its rows: a line with the table's name and its row
// count, then a line per row.
inline std::string Listing(const std::string& folder) {
  db::Connection conn(folder);
  std::string out;
  for (const std::string& table : working::TableNames()) {
    const std::vector<std::string> rows = Rows(conn, table);
    out += table + " (" + std::to_string(rows.size()) + ")\n";
    for (const std::string& r : rows) out += "  " + r + "\n";
  }
  return out;
}

class ReaderTest : public ViewerTest {
 protected:
  ReaderTest() {
    gReportRoot = root.dir();
    db::Connection codes(gReportRoot);
    codetables::StoreTables(codes, codetables::SampleTables(), false);
    carrier = practice.AddCarrier({{"Code", "ACME1"},
                                   {"Name", "ACME INSURANCE"},
                                   {"Default Payment Code", "INSPAY"},
                                   {"Default Write Off Code", "INSWO"},
                                   {"Default Deductible Code", "DEDUCT"}});
    CreateWindows();
  }

  // Stores the text in the ERA folder under name, as the intake leaves a file.
  std::string Store(const std::string& name, const std::string& text) {
    os::ForceDirectories(EraFolder());
    const std::string path = EraFolder() + name;
    os::WriteFileAtomic(path, text);
    return path;
  }

  // The EOB preparation of the viewer for the EOB id of the stored file name.
  bool Prepare(const std::string& name, const std::string& st02 = "0001",
               const std::string& isa13 = "000000001", const std::string& ins = "ACME1", int64_t id = 1) {
    return frm835View->PrepareEob(id, name, isa13, st02, ins);
  }

  std::string Folder(int64_t id = 1) const { return frm835View->EobWorkingFolder(id); }

  std::vector<std::string> WorkingRows(const std::string& table, int64_t id = 1) {
    db::Connection conn(Folder(id));
    return Rows(conn, table);
  }
  std::vector<std::string> SetupRows(const std::string& table) {
    db::Connection conn(TablesFolder());
    return Rows(conn, table);
  }

  fixtures::TempDir root;
  std::string carrier;
};

}  // namespace eobtest

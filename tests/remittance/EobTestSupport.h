#pragma once
// 835 files for the EOB catalogue tests, written one segment per line as the inbox stores
// them, an ERA folder with its catalogue in a temporary folder, and the catalogue read back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures/TempDir.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"
#include "remittance/EobCatalogue.h"

namespace eobtest {

using Segments = std::vector<std::string>;

// The shared folder of public 835 samples, beside the source tree: QUORVANE_SOURCE_DIR +
// "/../shared/x12-samples", else found from this file's place in the tree (tests/remittance).
inline std::string SamplesFolder() {
  if (const char* source = std::getenv("QUORVANE_SOURCE_DIR"); source && *source)
    return std::string(source) + "/../shared/x12-samples";
  return (std::filesystem::path(__FILE__).parent_path() / "../../../shared/x12-samples")
      .lexically_normal()
      .string();
}

// The 835 samples: the names of the sample folder's files that begin with "835_", whatever their
// extension, sorted; none without the folder.
inline std::vector<std::string> SampleNames835() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(SamplesFolder(), ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind("835_", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The segments one per line, each ended by "~" and a line feed.
inline std::string Text(const Segments& segments) {
  std::string out;
  for (const std::string& s : segments) out += s + "~\n";
  return out;
}

inline Segments Join(std::initializer_list<Segments> parts) {
  Segments out;
  for (const Segments& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The header values of one transaction set.
struct SetSpec {
  std::string st02 = "0001";
  std::string amount = "100.00";
  std::string date = "20240115";
  std::string check = "CHK0001";
  std::string payer = "ACME INSURANCE";
  std::string payerId = "12345";
  std::string payee = "GOOD CLINIC";
  std::string payeeId = "1234567893";
};

// ST..SE with BPR, TRN, the payer and the payee, and one claim.
inline Segments Set(const SetSpec& s) {
  Segments set{
      "ST*835*" + s.st02,
      "BPR*I*" + s.amount + "*C*CHK************" + s.date,
      "TRN*1*" + s.check + "*1512345678",
      "DTM*405*20240110",
      "N1*PR*" + s.payer + "*XV*" + s.payerId,
      "N3*1 MAIN STREET",
      "N4*AUSTIN*TX*78701",
      "N1*PE*" + s.payee + "*XX*" + s.payeeId,
      "REF*TJ*741852963",
      "LX*1",
      "CLP*PC" + s.st02 + "*1*150*" + s.amount + "*0*12*CLAIM" + s.st02,
      "NM1*QC*1*DOE*JANE",
      "SVC*HC:99213*150*" + s.amount,
      "CAS*CO*45*50",
  };
  set.push_back("SE*" + std::to_string(set.size() + 1) + "*" + s.st02);
  return set;
}

// The ISA of an interchange (control: nine digits) at its standard width, and its GS.
inline Segments Envelope(const std::string& control) {
  return {"ISA*00*          *00*          *ZZ*PAYERSENDER    *ZZ*CLINICRECV     *240301*1200*^*00501*" +
              control + "*0*P*:",
          "GS*HP*PAYERSENDER*CLINICRECV*20240301*1200*1*X*005010X221A1"};
}

inline Segments Trailer(const std::string& control, int sets) {
  return {"GE*" + std::to_string(sets) + "*1", "IEA*1*" + control};
}

// One interchange holding the sets.
inline Segments Interchange(const std::string& control, const std::vector<SetSpec>& sets) {
  Segments out = Envelope(control);
  for (const SetSpec& s : sets) {
    const Segments set = Set(s);
    out.insert(out.end(), set.begin(), set.end());
  }
  const Segments t = Trailer(control, static_cast<int>(sets.size()));
  out.insert(out.end(), t.begin(), t.end());
  return out;
}

// Rows of a catalogue table in ID order (or the order given), the named columns as text (AsString: dates
// m/d/yyyy, money shortest, logicals True/False); a NULL reads "null".
using Grid = std::vector<std::vector<std::string>>;
inline Grid Catalogue(const std::string& folder, const std::vector<std::string>& columns,
                      const std::string& table = "EOBS", const std::string& order = "ID") {
  db::Connection conn(folder);
  db::Query q(&conn);
  q.SQL.Add("Select * From " + table + " Order By " + order);
  q.Open();
  Grid out;
  for (q.First(); !q.Eof(); q.Next()) {
    std::vector<std::string> row;
    for (const std::string& c : columns) {
      const db::Field f = q.FieldByName(c);
      row.push_back(f.IsNull() ? "null" : f.AsString());
    }
    out.push_back(row);
  }
  return out;
}

inline int RowCount(const std::string& folder, const std::string& table = "EOBS") {
  return static_cast<int>(Catalogue(folder, {"ID"}, table).size());
}

// The rows of a table of the folder's tables, optionally with a condition ("CAS2110 Where Apply").
inline int Count(const std::string& folder, const std::string& tableAndWhere) {
  db::Connection conn(folder);
  db::Query q(&conn);
  q.SQL.Add("Select Count(*) From " + tableAndWhere);
  q.Open();
  return static_cast<int>(q.Fields(0).AsInteger());
}

// Runs SQLite's own SQL on a folder's tables or a practice dictionary (a trigger, which the
// dialect cannot state).
inline void ExecSqlite(const std::string& path, const std::string& sql) {
  db::Connection conn(path);
  char* error = nullptr;
  if (sqlite3_exec(conn.Handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(text);
  }
}

// A practice's ERA folder with an empty catalogue, and a work folder where files arrive.
class EraFolderTest : public ::testing::Test {
 protected:
  EraFolderTest() {
    os::ForceDirectories(era);
    os::ForceDirectories(work);
    db::Connection conn(era);
    eobs::CreateCatalogueWhenMissing(conn);
  }

  // A file arriving in the work folder.
  std::string Arrive(const std::string& name, const Segments& segments) const {
    return tmp.write("work/" + name, Text(segments));
  }
  eobs::Outcome Catalogue(const std::string& file) const { return eobs::CatalogueFile(file, era, '*', '~'); }
  Grid Rows(const std::vector<std::string>& columns) const { return eobtest::Catalogue(era, columns); }

  fixtures::TempDir tmp;
  std::string era = tmp.dir() + "835/";
  std::string work = tmp.dir() + "work/";
  os::FixedClock clock{os::LocalTime{2024, 3, 1, 10, 0, 0}};
};

}  // namespace eobtest

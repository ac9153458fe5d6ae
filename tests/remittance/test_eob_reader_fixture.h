#pragma once
// The hand-written 835 files of tests/fixtures/x12/835, stored in the ERA folder and read by the
// viewer's EOB preparation, and the working tables read back by column.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "ReaderFixture.h"

namespace eobtest {

// The text of a hand-written 835 file (the folder is found from this file's place in the tree).
inline std::string HandMade(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures/x12/835" / name;
  const std::string text = fixtures::ReadAll(path.string());
  if (text.empty()) ADD_FAILURE() << "no hand-written 835 file " << path;
  return text;
}

// The text with its line (one segment with its terminator) old replaced by the line new; an
// empty new removes the line.
inline std::string Replaced(const std::string& text, const std::string& old, const std::string& now) {
  const std::string line = old + "~\n";
  const size_t at = text.find(line);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << old;
    return text;
  }
  return text.substr(0, at) + (now.empty() ? "" : now + "~\n") + text.substr(at + line.size());
}

// A row as Rows() writes it: the columns' "Name=value" joined by "|".
inline std::string Fields(std::initializer_list<std::string> fields) {
  std::string row;
  for (const std::string& f : fields) row += (row.empty() ? "" : "|") + f;
  return row;
}

class HandMadeTest : public ReaderTest {
 protected:
  // Stores the text in the ERA folder as name and prepares the EOB id: the set st02 of the
  // interchange isa13, for the carrier ACME1.
  bool ReadText(const std::string& name, const std::string& text, const std::string& isa13,
                const std::string& st02 = "0001", int64_t id = 1) {
    Store(name, text);
    return Prepare(name, st02, isa13, "ACME1", id);
  }
  // The same for a hand-written file stored under its own name.
  bool Read(const std::string& name, const std::string& isa13, const std::string& st02 = "0001",
            int64_t id = 1) {
    return ReadText(name, HandMade(name), isa13, st02, id);
  }

  // Reads office-visits.835 with its line old replaced by now into the EOB id.
  bool ReadOfficeVisitsWith(const std::string& old, const std::string& now, int64_t id) {
    return ReadText("changed.835", Replaced(HandMade("office-visits.835"), old, now), "000000101", "0001",
                    id);
  }

  // The named columns of a working table of the EOB id, a row for each row in the order it was
  // written; "null" for a null value.
  Grid Columns(const std::string& table, const std::vector<std::string>& columns, int64_t id = 1) {
    return Catalogue(Folder(id), columns, table, "rowid");
  }

  // The message the clerk gets when the EOB of the stored file name cannot be read.
  std::string Failure(const std::string& name, const std::string& why) const {
    return "The EOB could not be read from the 835 file " + EraFolder() + name + ": " + why +
           ". Nothing of this EOB was kept.";
  }
};

}  // namespace eobtest

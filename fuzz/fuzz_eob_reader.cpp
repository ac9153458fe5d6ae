// One 835 text, as a payer might send it, read by the 835 reader of the EOB preparation into
// working tables of a database in memory: the transaction set asked for is the first ISA13 and
// ST02 the text holds (found naively, so that a reading really reads a set), the EOB's carrier
// one with default posting codes. Whatever its bytes, the reading must end in the working tables
// or in its error with nothing kept, never a crash, a hang or a sanitizer report. Each input finds
// the working tables of the database in memory empty; the practice's carrier mappings and the
// code tables are files of the temporary folder (in memory where the system allows).
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "EobReaderPractice.h"
#include "SilentAnswers.h"
#include "TempInMemory.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "remittance/WorkingTables.h"

namespace fs = std::filesystem;

namespace {

struct Workstation {
  std::unique_ptr<QApplication> app;
  fuzzsupport::SilentAnswers answers;
  std::unique_ptr<bench::EobReaderPractice> practice;

  Workstation() {
    static int argc = 1;
    static char name[] = "fuzz_eob_reader";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    ui::InstallService(&answers);
    fuzzsupport::TempInMemory();
    practice = std::make_unique<bench::EobReaderPractice>("quorvane-fuzz");
    // The reading shows no progress: a window painted for every input would cost more than
    // reading it.
    delete frmProgress;
    frmProgress = nullptr;
  }
};

Workstation& TheWorkstation() {
  static Workstation* workstation = [] {
    auto* w = new Workstation;
    std::atexit([] { fs::remove_all(TheWorkstation().practice->root); });
    return w;
  }();
  return *workstation;
}

// The element n of the first segment that starts with tag and the element separator after it
// (the character after the tag), ended by that separator, a "~" or a line break; "" when the
// text holds no such segment or it is shorter.
std::string FirstElement(std::string_view text, std::string_view tag, size_t n) {
  for (size_t at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + 1)) {
    if (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r' && text[at - 1] != '~') continue;
    if (at + tag.size() >= text.size()) return "";
    const char separator = text[at + tag.size()];
    size_t start = at;
    for (size_t k = 0; k < n; ++k) {
      start = text.find(separator, start);
      if (start == std::string_view::npos) return "";
      ++start;
    }
    const size_t end = text.find_first_of(std::string{separator, '~', '\r', '\n'}, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  }
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TheWorkstation();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // One database in memory for the whole run, its working tables made once and emptied before
  // every input: each reading finds them as in a folder read before.
  db::Connection& working = frm835View->conn835Post;
  if (working.ConnectPath != ":memory:") {
    working.Disconnect();
    working.AllowCreate = true;
    working.SetConnectPath(":memory:");
    frm835View->mkAutopostTables.ExecSQL();
  }
  // Only a reading that was kept left rows: a failed one is checked below to have left none.
  static bool kept = false;
  if (kept) {
    for (const std::string& table : working::TableNames()) working.Execute("DELETE FROM " + table);
  }
  bool read = true;
  try {
    frm835View->ReadEob(text, FirstElement(text, "ST", 2), FirstElement(text, "ISA", 13),
                        bench::EobReaderPractice::kCarrier);
  } catch (const std::exception&) {
    // The reader's error is what the clerk is shown: a good outcome for a broken file.
    read = false;
  }
  // A reading keeps its rows; a failure leaves no row of this EOB (one query counts the rows of
  // every working table).
  kept = read;
  if (!read) {
    static const std::string count = [] {
      std::string sql;
      for (const std::string& table : working::TableNames())
        sql += (sql.empty() ? "Select " : " + ") + std::string("(Select Count(*) From ") + table + ")";
      return sql + " As N";
    }();
    db::Query rows(&working);
    rows.SQL.Assign({count});
    rows.Open();
    if (rows.FieldByName("N").AsInteger() != 0) std::abort();
  }
  return 0;
}

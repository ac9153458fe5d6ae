// One stored 835 file, as a payer might send it, read by the EOB preparation of the 835 viewer
// into a fresh working folder: the transaction set asked for is the first ISA13 and ST02 the
// text holds (found naively, so that a reading really reads a set), the EOB's carrier one with
// default posting codes. Whatever its bytes, the preparation must end in a reading (the working
// tables in the EOB's folder) or a message (no folder left), the stored file kept, never a
// crash, a hang or a sanitizer report. The working folder goes after every input.
#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "EobReaderPractice.h"
#include "SilentAnswers.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"
#include "remittance/WorkingTables.h"

namespace fs = std::filesystem;

namespace {

struct Workstation {
  std::unique_ptr<QApplication> app;
  fuzzsupport::SilentAnswers answers;
  std::unique_ptr<bench::EobReaderPractice> practice;
  int64_t id = 0;

  Workstation() {
    static int argc = 1;
    static char name[] = "fuzz_eob_reader";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    ui::InstallService(&answers);
    practice = std::make_unique<bench::EobReaderPractice>("quorvane-fuzz");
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
  Workstation& w = TheWorkstation();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string fileName = "FUZZ.835";
  std::ofstream(Tfrm835View::EraFolder() + fileName, std::ios::binary | std::ios::trunc)
      .write(text.data(), static_cast<std::streamsize>(text.size()));
  const int64_t id = ++w.id;
  // PrepareEob shows its own failure as a message and throws nothing.
  const bool read = frm835View->PrepareEob(id, fileName, FirstElement(text, "ISA", 13), FirstElement(text, "ST", 2),
                                           bench::EobReaderPractice::kCarrier);
  // A reading leaves the working tables in the EOB's folder, a failure no folder at all; the
  // stored file stays either way.
  const std::string folder = frm835View->EobWorkingFolder(id);
  bool holdsReading = false;
  if (fs::exists(folder)) {
    db::Connection working(folder);
    holdsReading = working::HoldsReading(working);
  }
  if (read != holdsReading || (!read && fs::exists(folder)) || !fs::exists(Tfrm835View::EraFolder() + fileName)) {
    std::abort();
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}

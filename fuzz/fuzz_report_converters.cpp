// One returned file, as a clearinghouse might send it, put into the report view of the inbox one
// line per line and turned into a readable report by one converter, as the inbox gives each file
// to one viewer: the input's first byte chooses the converter (its value modulo the number of
// converters below) and the rest is the file. The converters: the 997, the 999 (which also reads
// a TA1 alone), the 277CA with claim status code tables in a temporary code tables folder, the 27S
// for TMHP and for another partner, the clearinghouses' own reports (EBR, IBR for AVAILITY and
// CLAIMMD, DPR, RSP) and the CAREVU claim export, saved in a temporary work folder. Every file is
// also read as a sent claim file by the claim map reader of the acknowledgment rejections.
// Whatever its bytes, a converter must end in a report or its own clear error, and the map
// reader in a map, never a crash, a hang or a sanitizer report.
#include <unistd.h>

#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "SilentAnswers.h"
#include "TempInMemory.h"
#include "inbox/CodeTableLookups.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/ui/Messages.h"
#include "platform/ui/TextLines.h"
#include "remittance/EraCodeTables.h"
#include "shell/PracticeContext.h"
#include "x12/ClaimMap.h"

namespace fs = std::filesystem;

namespace {

struct Viewer {
  fs::path root;
  std::unique_ptr<QApplication> app;
  fuzzsupport::SilentAnswers answers;
  std::unique_ptr<TfrmPostTransmit> inbox;
  // What the converters read and write: a list of lines in memory, as laying their text out in
  // the window would cost far more than converting it.
  ui::LineList lines;

  Viewer() {
    fuzzsupport::TempInMemory();
    std::string tmpl = (fs::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    static int argc = 1;
    static char name[] = "fuzz_report_converters";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    ui::InstallService(&answers);
    gRootDataPath = root.string() + "/";
    gReportRoot = gRootDataPath + "Quorvane/";
    gWorkDir = gRootDataPath + "work/";
    fs::create_directories(gReportRoot);
    {
      db::Connection c(gReportRoot);
      codetables::StoreTables(c, codetables::SampleTables(), false);
    }
    inbox = std::make_unique<TfrmPostTransmit>();
    frmPostTransmit = inbox.get();
    inbox->PointCodeTables();
    inbox->reportText = &lines;
    // The tables are there; a download would mean they were lost.
    inbox->UpdateERASupport = [] { std::abort(); };
  }
};

Viewer& TheViewer() {
  static Viewer* viewer = [] {
    auto* v = new Viewer;
    std::atexit([] { fs::remove_all(TheViewer().root); });
    return v;
  }();
  return *viewer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Viewer& v = TheViewer();
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const claimmap::Entry& entry : claimmap::MapClaimText(text)) (void)claimmap::EntryText(entry);
  TfrmPostTransmit& inbox = *v.inbox;
  struct Run {
    const char* partner;
    void (TfrmPostTransmit::*convert)();
  };
  static const Run runs[] = {
      {"CLAIMMD", &TfrmPostTransmit::Convert997},           {"CLAIMMD", &TfrmPostTransmit::Convert999},
      {"CLAIMMD", &TfrmPostTransmit::Convert277CA},         {"TMHP", &TfrmPostTransmit::Convert277CA},
      {"CLAIMMD", &TfrmPostTransmit::Convert27S},           {"TMHP", &TfrmPostTransmit::Convert27S},
      {"AVAILITY", &TfrmPostTransmit::ConvertEBR},          {"AVAILITY", &TfrmPostTransmit::ConvertIBR},
      {"CLAIMMD", &TfrmPostTransmit::ConvertIBR},           {"AVAILITY", &TfrmPostTransmit::ConvertDPR},
      {"PRACTICEINSIGHT", &TfrmPostTransmit::ConvertRSPpi}, {"CAREVU", &TfrmPostTransmit::ConvertCAREVUCSV}};
  const Run& run = runs[data[0] % std::size(runs)];
  gPartner = run.partner;
  v.lines.SetText(text);
  try {
    (inbox.*run.convert)();
  } catch (const std::exception&) {
    // The loader shows a converter's error as its message: a good outcome for a broken file.
  }
  // Nothing of this input is kept for the next: an input that leaves more or fewer blocks
  // allocated than it found makes the fuzzer scan the whole heap for leaks after it.
  v.lines.Clear();
  inbox.dxMemData1.Clear();
  std::string().swap(gAvailityCustID);
  return 0;
}

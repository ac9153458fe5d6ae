// One returned file, as a clearinghouse might send it, taken in as the transfers hand files to
// the report inbox: the content test, the rewriting one segment per line, the catalogue row,
// and for an 835 the EOB cataloguing of remittance intake. Whatever its bytes, intake must end
// in a stored file, a catalogue row or a clear message, never a crash, a hang or a sanitizer
// report. The normalisers are also run on the bytes as they came.
#include <QApplication>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Messages.h"
#include "remittance/EobCatalogue.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "transfer/TransferWindow.h"
#include "x12/X12Normalize.h"
#include "SilentAnswers.h"

namespace fs = std::filesystem;

namespace {

struct Practice {
  fs::path root;
  std::unique_ptr<QApplication> app;
  fuzzsupport::SilentAnswers answers;
  std::unique_ptr<TfrmProgress> progress;
  std::unique_ptr<TfrmFtp> ftp;
  std::unique_ptr<TfrmPostTransmit> inbox;

  Practice() {
    std::string tmpl = (fs::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    root = tmpl;
    static int argc = 1;
    static char name[] = "fuzz_returned_file";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    ui::InstallService(&answers);
    gPartner = "CLAIMMD";
    gSubmitterID = "SUB001";
    gRootDataPath = root.string() + "/data/";
    gReportRoot = gRootDataPath + "Quorvane/";
    gReportDir = gReportRoot + "CLAIMMD_SUB001/";
    gWorkRoot = root.string() + "/work/";
    gWorkDir = gWorkRoot + "CLAIMMD_SUB001/";
    fs::create_directories(gWorkDir);
    fs::create_directories(gReportDir + "Archive/");
    fs::create_directories(gReportDir + "835/");
    db::Connection era(gReportDir + "835/");
    eobs::CreateCatalogueWhenMissing(era);
    progress = std::make_unique<TfrmProgress>();
    frmProgress = progress.get();
    ftp = std::make_unique<TfrmFtp>();
    frmFtp = ftp.get();
    inbox = std::make_unique<TfrmPostTransmit>();
    frmPostTransmit = inbox.get();
    inbox->AddRemittance = [](const std::string& file, const std::string& inPath, char fDel, char, char sEnd) {
      eobs::CatalogueFile(file, inPath, fDel, sEnd);
    };
    inbox->FormCreate();
  }

  // What one input left behind goes, so that every input meets the same practice.
  void Clear() {
    for (const std::string& folder : {gWorkDir, gReportDir, gReportDir + "835/", gWorkDir + "Other/"}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename() != "tables.sqlite") fs::remove(e.path(), ec);
    }
    db::Connection era(gReportDir + "835/");
    db::Query wipe(&era);
    wipe.SQL.Assign({"DELETE FROM EOBS"});
    wipe.ExecSQL();
  }
};

Practice& ThePractice() {
  static Practice* practice = [] {
    auto* p = new Practice;
    std::atexit([] { fs::remove_all(ThePractice().root); });
    return p;
  }();
  return *practice;
}

std::string Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
    // A clear error is a good outcome for a broken file.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Practice& p = ThePractice();
  Guarded([&] { NewNormalize(Write(gWorkDir + "RAW.835", data, size)); });
  Guarded([&] { StripCRLF(Write(gWorkDir + "RAW.TXT", data, size)); });
  p.Clear();
  // Intake takes the file by its name first: one name read as a report, one as an 835.
  Guarded([&] { p.inbox->AddFile(Write(gWorkDir + "REPORT.999", data, size), false, false, ""); });
  Guarded([&] { p.inbox->AddFile(Write(gWorkDir + "ERA.835", data, size), false, false, ""); });
  return 0;
}

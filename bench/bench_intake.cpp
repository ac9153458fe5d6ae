// bench_intake: how fast the report inbox takes files in, and whether the speed holds as the
// catalogue grows.
//
//   bench_intake [--files N] [ROWS ...]        (default: 5000 files; catalogues of 0 and 100000 rows)
//
// For each catalogue size a fresh receiver data folder gets a catalogue of that many rows, and N
// files wait in the work folder: one in three a small 837 claim file (X12 on one line, which
// intake rewrites one segment per line), the others text reports. The inbox's import takes them
// all in (ImportNew, as at the opening of the inbox) and the files per second are printed, with
// the time per file. Everything lives in a temporary folder that is removed at the end.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCatalogue.h"
#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "transfer/TransferWindow.h"

namespace {

namespace fs = std::filesystem;

const std::string kISA =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       "
    "*240307*0905*^*00501*000000001*0*P*:~";

// A catalogue of rows rows, written in one transaction.
void FillCatalogue(const std::string& folder, int rows) {
  db::Connection connection(folder);
  bench::FillCatalogue(connection, rows, [](int i) {
    catalogue::Row row;
    row.fileName = "OLD" + std::to_string(i) + (i % 3 ? ".RSP" : ".837");
    row.kind = i % 3 ? "RSP" : "837";
    row.type = i % 3 ? 10 : 5;
    row.date = db::Date(2020, 1, 1).AddDays(i % 1500);
    row.printed = true;
    row.processed = true;
    return row;
  });
}

int Measure(int files, int rows) {
  char pattern[] = "/tmp/benchintake-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  int result = 1;
  {
    ui::ScriptedAnswerer messages;
    ResetPracticeContext();
    gPartner = "CLAIMMD";
    gSubmitterID = "SUB001";
    gRootDataPath = (dir / "root").string() + "/";
    gReportRoot = gRootDataPath + "Quorvane/";
    gReportDir = gReportRoot + "CLAIMMD_SUB001/";
    gWorkRoot = (dir / "appdata").string() + "/Quorvane/";
    gWorkDir = gWorkRoot + "CLAIMMD_SUB001/";
    fs::create_directories(gReportDir + "Archive");
    fs::create_directories(gWorkDir);

    TfrmProgress progress;
    frmProgress = &progress;
    TfrmFtp ftp;
    frmFtp = &ftp;
    TfrmPostTransmit inbox;
    frmPostTransmit = &inbox;
    inbox.FormCreate();

    FillCatalogue(gReportDir, rows);
    for (int i = 0; i < files; ++i) {
      const std::string n = std::to_string(i);
      if (i % 3 == 0)
        os::WriteFileAtomic(gWorkDir + n + ".837", kISA + "GS*HC*S*R*20240307*0905*1*X*005010X222A1~ST*837*" +
                                                       n +
                                                       "*005010X222A1~BHT*0019*00*1*20240307*0905*CH~SE*3*" +
                                                       n + "~GE*1*1~IEA*1*000000001~");
      else
        os::WriteFileAtomic(gWorkDir + "report" + n + ".rsp", "CLAIM " + n + " ACCEPTED\r\n");
    }

    const auto start = std::chrono::steady_clock::now();
    inbox.ImportNew(gWorkDir, gReportDir);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    db::Connection check(gReportDir);
    db::Query count(&check);
    count.SQL.Add("Select Count(*) n From ediFiles");
    count.Open();
    const long long catalogued = count.FieldByName("n").AsInteger();
    std::printf("catalogue of %7d rows: %5d files in %7.2f s = %7.1f files/s (%.2f ms a file)%s\n", rows,
                files, seconds, files / seconds, 1000.0 * seconds / files,
                catalogued == rows + files ? "" : "  INCOMPLETE");
    if (!messages.Texts().empty()) std::printf("  message: %s\n", messages.Texts().front().c_str());
    result = catalogued == rows + files ? 0 : 1;
    frmPostTransmit = nullptr;
    frmFtp = nullptr;
    frmProgress = nullptr;
  }
  fs::remove_all(dir);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int files = 5000;
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--files" && i + 1 < argc)
      files = std::atoi(argv[++i]);
    else
      sizes.push_back(std::atoi(arg.c_str()));
  }
  if (sizes.empty()) sizes = {0, 100000};
  int rc = 0;
  for (int rows : sizes) rc |= Measure(files, rows);
  return rc;
}

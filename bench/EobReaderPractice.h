#pragma once
// A practice for the 835 reader, for the benchmark program and the fuzz target: in a temporary
// folder, the practice database (the schema and one carrier with its default write-off and
// deductible codes), the ERA code tables in the report root, the ERA folder, and the windows
// the EOB preparation reaches, created as start-up creates them. Needs a QApplication. Header
// only.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/medisoft/Rows.h"
#include "platform/medisoft/Schema.h"
#include "remittance/EraCodeTables.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"

namespace bench {

class EobReaderPractice {
 public:
  // The carrier of the EOBs (MWINS "Code").
  static constexpr const char* kCarrier = "ACME1";

  // Makes the temporary folder (named after prefix) and everything in it, and sets the practice
  // context. Throws std::exception when any of it fails.
  explicit EobReaderPractice(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder " + pattern);
    root = pattern;
    ResetPracticeContext();
    gRootDataPath = root.string() + "/";
    gDataDir = gRootDataPath + "practice/";
    gDataPath = gDataDir + "MWDDF.ADD";
    gReportRoot = gRootDataPath + "Quorvane/";
    gReportDir = gReportRoot + "ACME_SUB123/";
    std::filesystem::create_directories(gDataDir);
    std::filesystem::create_directories(gReportDir + "835/");
    medisoft::CreatePracticeDatabase(gDataPath);
    {
      db::Connection practice(gDataPath);
      medisoft::InsertRow(practice, "MWINS",
                          {{"Code", db::Value(kCarrier)},
                           {"Name", db::Value("ACME INSURANCE")},
                           {"Default Payment Code", db::Value("INSPAY")},
                           {"Default Write Off Code", db::Value("INSWO")},
                           {"Default Deductible Code", db::Value("DEDUCT")}});
      db::Connection codes(gReportRoot);
      codetables::StoreTables(codes, codetables::SampleTables(), false);
    }
    frmPracticeManagement = new TfrmPracticeManagement;
    frmPracticeManagement->connMedisoftPM.SetConnectPath(gDataPath);
    frmProgress = new TfrmProgress;
    frmPostTransmit = new TfrmPostTransmit;
    frm835View = new Tfrm835View;
    frm835Setup = new Tfrm835Setup;
  }

  // Deletes the windows and the module, and removes the folder.
  ~EobReaderPractice() {
    delete frm835Setup;
    delete frm835View;
    delete frmPostTransmit;
    delete frmProgress;
    delete frmPracticeManagement;
    frm835Setup = nullptr;
    frm835View = nullptr;
    frmPostTransmit = nullptr;
    frmProgress = nullptr;
    frmPracticeManagement = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  EobReaderPractice(const EobReaderPractice&) = delete;
  EobReaderPractice& operator=(const EobReaderPractice&) = delete;

  std::filesystem::path root;
};

}  // namespace bench

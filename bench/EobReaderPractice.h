#pragma once
// A practice for the 835 reader, for the benchmark program and the fuzz target: in a temporary
// folder, the practice database (the schema and one carrier with its default write-off and
// deductible codes), the ERA code tables in the report root, the ERA folder, and the windows
// the EOB preparation reaches, created as start-up creates them. Needs a QApplication. Header
// only.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "BenchServer.h"
#include "PracticeFolders.h"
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

// The service lines of each claim of the generated EOB.
inline constexpr int kLinesPerClaim = 3;

// The process's peak resident memory so far (VmHWM), in kilobytes.
inline long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

inline std::string Pad(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

// Writes the 835 to path, a segment at a time (the text is never held whole, so that the
// reading's peak memory is its own): one interchange with sets transaction sets (ST02 0001,
// 0002 ...), each of the claims. Returns the file's size in bytes.
inline long WriteRemittance(const std::string& path, int claims, int sets = 1) {
  std::ofstream out(path, std::ios::binary);
  int inSet = 0;
  auto seg = [&](const std::string& s) {
    out << s << "~\n";
    ++inSet;
  };
  seg("ISA*00*          *00*          *ZZ*PAYERSENDER    *ZZ*CLINICRECV     *240301*1200*^*00501*000000001*0*P*:");
  seg("GS*HP*PAYERSENDER*CLINICRECV*20240301*1200*1*X*005010X221A1");
  for (int s = 1; s <= sets; ++s) {
    const std::string st02 = Pad(s, 4);
    inSet = 0;
    seg("ST*835*" + st02);
    seg("BPR*I*" + std::to_string(claims * 270) +
        ".00*C*ACH*CCP*01*999999992*DA*123456*1512345678**01*999988880*DA*98765*20240301");
    seg("TRN*1*EFT" + st02 + "*1512345678");
    seg("DTM*405*20240228");
    seg("N1*PR*ACME INSURANCE*XV*87726");
    seg("N3*1 MAIN STREET");
    seg("N4*AUSTIN*TX*78701");
    seg("REF*2U*87726");
    seg("PER*BL*PROVIDER SERVICES*TE*8005551212");
    seg("N1*PE*GOOD CLINIC*XX*1234567893");
    seg("N3*22 SECOND AVENUE");
    seg("N4*AUSTIN*TX*78702");
    seg("REF*TJ*741852963");
    seg("LX*1");
    for (int c = 1; c <= claims; ++c) {
      const std::string n = Pad(c, 6);
      seg("CLP*PC" + n + "*1*360*270*90*12*CLAIM" + n + "*11*1");
      seg("NM1*QC*1*DOE*JANE*A***MI*W" + n);
      seg("NM1*82*1*SMITH*JOHN****XX*1234567893");
      if (c % 10 == 0) seg("MOA***MA01*N130");
      seg("DTM*232*20240210");
      seg("DTM*233*20240212");
      for (int l = 1; l <= kLinesPerClaim; ++l) {
        seg("SVC*HC:99213:25*120*90**1");
        seg("DTM*472*2024021" + std::to_string(l - 1));
        seg("CAS*CO*45*20");
        seg(c % 2 ? "CAS*PR*1*10" : "CAS*PR*2*10");
        seg("REF*6R*" + std::to_string(c * kLinesPerClaim + l));
        seg("AMT*B6*100");
        if (c % 7 == 0 && l == 1) seg("LQ*HE*M15");
      }
    }
    seg("SE*" + std::to_string(inSet + 1) + "*" + st02);
  }
  seg("GE*" + std::to_string(sets) + "*1");
  seg("IEA*1*000000001");
  out.close();
  return static_cast<long>(std::filesystem::file_size(path));
}

class EobReaderPractice {
 public:
  // The carrier of the EOBs (MWINS "Code").
  static constexpr const char* kCarrier = "ACME1";

  // Makes the temporary folder (named after prefix) and everything in it, and sets the practice
  // context. Throws std::exception when any of it fails.
  explicit EobReaderPractice(const char* prefix) {
    root = MakePracticeFolders(prefix, "ACME_SUB123");
    // With QUORVANE_BENCH_SERVER, every table of the practice's data is on that server.
    db::remote::SetServer(server_.ConnectionString(), gRootDataPath);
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

 private:
  ServerDatabase server_;
};

}  // namespace bench

// One acknowledgment, as a clearinghouse might send it, processed as the inbox processes a 997 and
// a 999: the batch step, then the claim step, over a practice that has sent five claims in one
// claim file of two transaction sets, stored in the receiver data folder under the control number
// the acknowledgments name. Whatever its bytes, the processing must end (with its message or its
// error shown), never crash, hang or draw a sanitizer report, and it may change nothing of a claim
// but "Claim Status 1", and that only to '1' or '3'. Each input finds every claim sent ('2'); the
// practice and the folder are files of the temporary folder (in memory where the system allows).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "PracticeFolders.h"
#include "SilentAnswers.h"
#include "TempInMemory.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/medisoft/Rows.h"
#include "platform/medisoft/Schema.h"
#include "platform/ui/Messages.h"
#include "shell/PracticeManagement.h"

namespace fs = std::filesystem;

namespace {

// The sent claim file, one segment per line as intake stores it: claims 1 to 3 in set 0001,
// 4 and 5 in set 0002, each under its subscriber HL with its CLM and REF*EA.
constexpr const char* kClaimFile =
    "ISA*00*          *00*          *ZZ*SUB001         *ZZ*CLAIMMD        *240201*0000*^*00501*603200005*1*T*:~\n"
    "GS*HC*SUB001*CLAIMMD*20240201*0000*603200005*X*005010X222A1~\n"
    "ST*837*0001*005010X222A1~\n"
    "BHT*0019*00*1*20240201*0000*CH~\n"
    "HL*1**20*1~\n"
    "HL*2*1*22*0~\n"
    "CLM*SMITHJO0-1*100***11:B:1*Y*A*Y*Y~\n"
    "REF*EA*1~\n"
    "HL*3*1*22*0~\n"
    "CLM*LEE-2*100***11:B:1*Y*A*Y*Y~\n"
    "REF*EA*2~\n"
    "HL*4*1*22*0~\n"
    "CLM*WONGAL00-3*100***11:B:1*Y*A*Y*Y~\n"
    "REF*EA*3~\n"
    "SE*13*0001~\n"
    "ST*837*0002*005010X222A1~\n"
    "BHT*0019*00*2*20240201*0000*CH~\n"
    "HL*1**20*1~\n"
    "HL*2*1*22*0~\n"
    "CLM*KIM42-4*100***11:B:1*Y*A*Y*Y~\n"
    "REF*EA*4~\n"
    "HL*3*1*22*0~\n"
    "CLM*PARKJI00-5*100***11:B:1*Y*A*Y*Y~\n"
    "REF*EA*5~\n"
    "SE*10*0002~\n"
    "GE*2*603200005~\n"
    "IEA*1*603200005~\n";

constexpr const char* kCharts[] = {"SMITHJO0", "LEE", "WONGAL00", "KIM42", "PARKJI00"};

void WriteFile(const std::string& path, const char* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// The temporary folder, removed when the run ends.
fs::path& Root() {
  static fs::path root;
  return root;
}

struct Workstation {
  fuzzsupport::SilentAnswers answers;
  std::unique_ptr<TfrmPracticeManagement> module;
  std::string ack;  // where each input is stored, as intake stores an acknowledgment

  Workstation() {
    ui::InstallService(&answers);
    fuzzsupport::TempInMemory();
    Root() = bench::MakePracticeFolders("quorvane-fuzz-acks", "CLAIMMD_SUB001");
    std::atexit([] { fs::remove_all(Root()); });
    medisoft::CreatePracticeDatabase(gDataPath);
    {
      db::Connection practice(gDataPath);
      for (int claim = 1; claim <= 5; ++claim)
        medisoft::InsertRow(practice, "MWCLA",
                            {{"Claim Number", db::Value(int64_t{claim})},
                             {"Chart Number", db::Value(kCharts[claim - 1])},
                             {"Claim Status 1", db::Value("2")},
                             {"Comment", db::Value("sent")},
                             {"User Code", db::Value("ANN")}});
    }
    const std::string claimFile(kClaimFile);
    WriteFile(gReportDir + "603200005.837", claimFile.data(), claimFile.size());
    module = std::make_unique<TfrmPracticeManagement>();
    module->connMedisoftPM.SetConnectPath(gDataPath);
    ack = gReportDir + "FUZZ.999";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made at the first input and kept for the whole run.
  static Workstation& w = *new Workstation;
  TfrmPracticeManagement& module = *w.module;
  WriteFile(w.ack, reinterpret_cast<const char*>(data), size);
  db::Connection& practice = module.connMedisoftPM;
  practice.Execute("Update MWCLA Set [Claim Status 1] = '2'");
  module.Process997BatchRej(w.ack);
  module.Process997ClaimRej(w.ack);
  module.Process999BatchRej(w.ack);
  module.Process999ClaimRej(w.ack);
  // The sent file has five claims; a map holds no more.
  if (module.ANSIFileMap.size() > 5) std::abort();
  db::Query changed(&practice);
  changed.SQL.Assign({"Select Count(*) As N From MWCLA",
                      "Where [Claim Status 1] Not In ('1', '2', '3') Or Comment <> 'sent' Or [User Code] <> 'ANN'"});
  changed.Open();
  if (changed.FieldByName("N").AsInteger() != 0) std::abort();
  return 0;
}

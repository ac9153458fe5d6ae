// bench_eob_catalogue: how fast remittance intake catalogues a large 835.
//
//   bench_eob_catalogue [SETS [CLAIMS]]        (default: 2000 sets of 40 claims, about 20 MB)
//
// Writes one interchange of SETS transaction sets (each one check with CLAIMS claims of two
// service lines, one segment per line as the inbox stores it) into the work folder of a
// temporary practice, creates the ERA folder's catalogue and catalogues the file into it
// (eobs::CatalogueFile: reading, the rows in one transaction, the file moved into the folder).
// Then the same file arrives again and is compared with the stored one, adding nothing. Prints
// megabytes per second of both runs. Everything lives in a temporary folder removed at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/db/Connection.h"
#include "remittance/EobCatalogue.h"

namespace {

namespace fs = std::filesystem;

std::string Pad(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

std::string Remittance(int sets, int claims) {
  std::string out;
  auto seg = [&out](const std::string& s) { out += s + "~\n"; };
  seg("ISA*00*          *00*          *ZZ*PAYERSENDER    *ZZ*CLINICRECV     "
      "*240301*1200*^*00501*000000001*0*P*:");
  seg("GS*HP*PAYERSENDER*CLINICRECV*20240301*1200*1*X*005010X221A1");
  for (int s = 1; s <= sets; ++s) {
    const std::string st02 = Pad(s, 4);
    int count = 0;
    auto body = [&](const std::string& x) {
      seg(x);
      ++count;
    };
    body("ST*835*" + st02);
    body("BPR*I*" + std::to_string(claims * 150) +
         ".00*C*ACH*CCP*01*999999992*DA*123456*1512345678**01*999988880*DA*98765*20240301");
    body("TRN*1*EFT" + st02 + "*1512345678");
    body("DTM*405*20240228");
    body("N1*PR*ACME HEALTH INSURANCE COMPANY*XV*87726");
    body("N3*1 MAIN STREET");
    body("N4*AUSTIN*TX*78701");
    body("REF*2U*87726");
    body("PER*BL*PROVIDER SERVICES*TE*8005551212");
    body("N1*PE*GOOD CLINIC PRACTICE*XX*1234567893");
    body("N3*22 SECOND AVENUE");
    body("N4*AUSTIN*TX*78702");
    body("REF*TJ*741852963");
    body("LX*1");
    for (int c = 1; c <= claims; ++c) {
      const std::string pc = "PC" + st02 + Pad(c, 4);
      body("CLP*" + pc + "*1*200*150*20*12*CLAIM" + pc + "*11*1");
      body("NM1*QC*1*DOE*JANE****MI*W123456789");
      body("NM1*82*1*SMITH*JOHN****XX*1234567893");
      body("DTM*232*20240210");
      body("SVC*HC:99213*120*90**1");
      body("DTM*472*20240210");
      body("CAS*CO*45*20");
      body("AMT*B6*100");
      body("SVC*HC:85025*80*60**1");
      body("DTM*472*20240210");
      body("CAS*PR*1*20");
    }
    seg("SE*" + std::to_string(count + 1) + "*" + st02);
  }
  seg("GE*" + std::to_string(sets) + "*1");
  seg("IEA*1*000000001");
  return out;
}

double Run(const std::string& file, const std::string& era, eobs::Outcome& out) {
  const auto begin = std::chrono::steady_clock::now();
  out = eobs::CatalogueFile(file, era, '*', '~');
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int sets = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int claims = argc > 2 ? std::atoi(argv[2]) : 40;
  std::string tmpl = (fs::temp_directory_path() / "bench-eob-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path root = tmpl;
  const std::string work = (root / "work").string() + "/", era = (root / "835").string() + "/";
  fs::create_directories(work);
  fs::create_directories(era);
  {
    db::Connection conn(era);
    eobs::CreateCatalogueWhenMissing(conn);
  }
  const std::string text = Remittance(sets, claims);
  const double megabytes = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  auto arrive = [&] {
    std::ofstream(work + "REMIT.835", std::ios::binary) << text;
    return work + "REMIT.835";
  };

  int status = 0;
  try {
    eobs::Outcome first, second;
    const double t1 = Run(arrive(), era, first);
    const double t2 = Run(arrive(), era, second);
    std::printf("%d sets, %.1f MB\n", sets, megabytes);
    std::printf("new file:   %d EOBs catalogued in %.3f s, %.1f MB/s\n", first.added, t1, megabytes / t1);
    std::printf("same again: %d EOBs already there, %.3f s, %.1f MB/s\n", second.alreadyCatalogued, t2,
                megabytes / t2);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}

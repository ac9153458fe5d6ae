// One returned file, as a clearinghouse might send it: whatever its bytes, reading it must end
// in a result or a clear error, never a crash, a hang or a sanitizer report.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "x12/X12Normalize.h"

namespace {

// A folder of this process for the file under test, removed at exit.
const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    std::filesystem::path p(tmpl);
    std::atexit([] { std::filesystem::remove_all(WorkFolder()); });
    return p;
  }();
  return folder;
}

std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (WorkFolder() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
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
  Guarded([&] { NormalizeANSIFile(WriteInput("REPORT.999", data, size)); });
  Guarded([&] { NewNormalize(WriteInput("REPORT.835", data, size)); });
  Guarded([&] { StripCRLF(WriteInput("REPORT.TXT", data, size)); });
  return 0;
}

// A second workstation's remittance intake, for the tests that catalogue into one ERA folder
// from two processes at once. Waits until the start file exists (so that both workstations
// begin together), then catalogues every file of the work folder into the ERA folder, in name
// order, as the intake does. Failures are written to stderr; the exit code is the number of
// files that failed (at most 100).
//
// Usage: eob_intake_worker <ERA folder> <work folder> <start file>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Files.h"
#include "remittance/EobCatalogue.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: eob_intake_worker <ERA folder> <work folder> <start file>\n");
    return 100;
  }
  const std::string era = argv[1], work = argv[2], start = argv[3];
  // The test creates the start file right after starting both workers; a test that died
  // first leaves this worker to give up after a while.
  for (int i = 0; i < 6000 && !os::FileExists(start); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  std::vector<std::string> files;
  for (const os::DirEntry& e : os::FindEntries(work + "*")) {
    if (!e.isFolder) files.push_back(e.name);
  }
  std::sort(files.begin(), files.end());
  int failed = 0;
  for (const std::string& name : files) {
    try {
      eobs::CatalogueFile(work + name, era, '*', '~');
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
      ++failed;
    }
  }
  return std::min(failed, 100);
}

#pragma once
// The demo practice's claim traffic: two of its claim files sent as the Electronic Claims dialog
// sends them, and what the clearinghouse and the payer return for them waiting in the work
// folder, so that the report inbox, the 835 Viewer and posting have something to show at once.
#include <string>
#include <vector>

namespace demo {

// What the traffic left: the claim files sent and the returned files, all in the work folder.
struct ClaimTraffic {
  std::string workDir;
  std::vector<std::string> sentFiles;      // the accepted file first, then the rejected one
  std::vector<std::string> returnedFiles;  // the two 999s, the 277CA and the 835
};

// On the practice of the registry stand-in (its current practice and receiver), as the program
// starts on it: builds one claim file of the first three claims and one of the fourth with the
// program's 837P builder, records each in the batch index and marks its claims billed. Then
// writes into the work folder a 999 accepting the first file and one rejecting the claim of the
// second, a 277CA accepting the claims of the first, and an 835 paying them, a transaction set
// (one check) for each payer: each line 80% of its charge, the rest a contractual adjustment
// (CO 45). Throws std::runtime_error naming what failed.
ClaimTraffic SendDemoClaims();

}  // namespace demo

#pragma once
// One claim of the claim map of a sent claim file (the practice database module's
// ANSIFileMap): where the claim lies in its transaction set, and whether an acknowledgment
// error points into it.
#include <cstdint>
#include <string>

namespace claimmap {

struct Entry {
  std::string transactionSet;  // ST02 of the set that holds the claim
  std::string claimNumber;     // REF02 of the set's last REF*EA before the entry was added
  std::string chartNumber;     // the chart of the set's last CLM01 before the entry was added
  int64_t firstPosition = 0;   // the claim's subscriber HL (ST is position 1)
  int64_t lastPosition = 0;    // the segment before the next subscriber HL, or before SE
  bool marked = false;         // an acknowledgment error points into the claim
};

}  // namespace claimmap

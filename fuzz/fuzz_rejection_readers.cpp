// One returned file read by the rejection readers as each kind of report it could be: the IBR
// (with and without the rejecting "3e" severity), EBR, DPR and CAREVU response report readers of
// the clearinghouse report rejections, and the claim map reader of the acknowledgment rejections
// as if it were a sent claim file. Whatever its bytes, each reader must end in its list, never a
// crash, a hang or a sanitizer report. The readers are pure text work: nothing here touches a
// database or a window.
#include <cstdint>
#include <string>
#include <string_view>

#include "inbox/ReportRejectionReaders.h"
#include "x12/ClaimMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool severity : {false, true}) rejections::ReadIbr(text, "FUZZ.IBR", severity);
  rejections::ReadEbr(text, "FUZZ.EBR");
  rejections::ReadDpr(text, "FUZZ.DPR");
  rejections::ReadCareVuReport(text, "/reports/FUZZ.RSP");
  for (const claimmap::Entry& entry : claimmap::MapClaimText(text)) claimmap::EntryText(entry);
  return 0;
}

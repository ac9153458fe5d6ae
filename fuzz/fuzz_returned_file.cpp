// One returned file, as a clearinghouse might send it, read as intake reads it, in memory: the
// X12 test, the rewriting one segment per line by both normalisers and the stripping of line
// breaks, the report kind of the rewritten text, and for an 835 the reading of its transaction
// sets into catalogue rows. Whatever its bytes, each step must end in its result or its clear
// error, never a crash, a hang or a sanitizer report. Nothing touches a disk or a window.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "inbox/ReportCatalogue.h"
#include "platform/db/Date.h"
#include "remittance/EobCatalogue.h"
#include "x12/X12Normalize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)StripCRLFText(bytes);
  char element = 0, component = 0, terminator = 0;
  try {
    (void)NewNormalizeText(bytes, "RAW.835", element, component, terminator);
  } catch (const X12FormatError&) {
    // A clear error is a good outcome for a broken file.
  }
  if (!BeginsWithISA(bytes)) return 0;
  std::string text;
  try {
    text = NormalizeANSIText(bytes, "ERA.835", element, component, terminator);
  } catch (const X12FormatError&) {
    return 0;
  }
  // Intake passes a line break that ends the segments on as NUL: the lines end them.
  if (terminator == '\r' || terminator == '\n') terminator = '\0';
  if (catalogue::KindOfX12(text, element, terminator) == "835") {
    const eobs::FileReading reading = eobs::ReadTransactionSets(text, element, terminator, db::Date(2024, 3, 1));
    for (const eobs::Eob& eob : reading.eobs) {
      if (eob.paymentDate && !eob.paymentDate->IsValid()) std::abort();
    }
  }
  return 0;
}

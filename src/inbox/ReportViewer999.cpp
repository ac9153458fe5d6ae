// The 999 implementation acknowledgment (and a file of a TA1 alone) as a readable report, with
// the texts of the implementation error codes.
#include <map>
#include <string>
#include <vector>

#include "inbox/ReportInboxWindow.h"
#include "inbox/ReportLines.h"
#include "x12/X12Text.h"

using namespace reportlines;

namespace {

using CodeTexts = std::map<std::string, std::string>;

// Built from here into the segment and element tables below. Objects of one file are initialised
// in the order they stand, so this string has to stay above those tables.
const std::string kNotUsed = "\"Not Used\"";

// Segment syntax errors (IK304).
const CodeTexts kSegmentErrors = {
    {"1", "  Reason: Unrecognized segment ID"},
    {"2", "  Reason: Unexpected segment"},
    {"3", "  Reason: Required segment missing"},
    {"4", "  Reason: Loop occurs over maximum times"},
    {"5", "  Reason: Segment exceeds maximum use"},
    {"6", "  Reason: Segment not in defined transaction set"},
    {"7", "  Reason: Segment not in proper sequence"},
    {"8", "  Reason: Segment has data element errors"},
    {"I4", "  Reason: Implementation " + kNotUsed + " segment present"},
    {"I6", "  Reason: Implementation dependent segment missing"},
    {"I7", "  Reason: Implementation loop occurs under minimum times"},
    {"I8", "  Reason: Implementation segment below minimum use"},
    {"I9", "  Reason: Implementation dependent " + kNotUsed + " segment present"},
};

// Element syntax errors (IK403).
const CodeTexts kElementErrors = {
    {"1", "  Reason: Required data element missing"},
    {"2", "  Reason: Conditional required data element missing"},
    {"3", "  Reason: Too many data elements"},
    {"4", "  Reason: Data element too short"},
    {"5", "  Reason: Data element too long"},
    {"6", "  Reason: Invalid character in data element"},
    {"7", "  Reason: Invalid code value"},
    {"8", "  Reason: Invalid date"},
    {"9", "  Reason: Invalid time"},
    {"10", "  Reason: Exclusion condition violated"},
    {"12", "  Reason: Too many repetitions"},
    {"13", "  Reason: Too many components"},
    {"I10", "  Reason: Implementation " + kNotUsed + " data element present"},
    {"I11", "  Reason: Implementation too few repetitions"},
    {"I12", "  Reason: Implementation pattern match failure"},
    {"I13", "  Reason: Implementation dependent " + kNotUsed + " data element present"},
    {"I6", "  Reason: Code value not used in implementation"},
    {"I9", "  Reason: Implementation dependent data element missing"},
};

// Transaction set syntax errors (IK502).
const CodeTexts kSetErrors = {
    {"1", "  Reason: Transaction set not supported"},
    {"2", "  Reason: Transaction set trailer missing"},
    {"3", "  Reason: Transaction set control number in header and trailer do not match"},
    {"4", "  Reason: Number of included segments does not match actual count"},
    {"5", "  Reason: One or more segments in error"},
    {"6", "  Reason: Missing or invalid transaction set identifier"},
    {"7", "  Reason: Missing or invalid transaction set control number"},
    {"8", "  Reason: Authentication key name unknown"},
    {"9", "  Reason: Encryption key name unknown"},
    {"10", "  Reason: Requested service (authentication or encrypted) not available"},
    {"11", "  Reason: Unknown security recipient"},
    {"12", "  Reason: Incorrect message length (Encryption Only)"},
    {"13", "  Reason: Message authentication code failed"},
    {"15", "  Reason: Unknown security originator"},
    {"16", "  Reason: Syntax error in decrypted text"},
    {"17", "  Reason: Security not supported"},
    {"18", "  Reason: Transaction set not in functional group"},
    {"19", "  Reason: Invalid transaction set implementation convention reference"},
    {"23", "  Reason: Transaction set control number not unique within the functional group"},
    {"24", "  Reason: S3E security end segment missing for S3S security start segment"},
    {"25", "  Reason: S3S security start segment missing for S3E security end segment"},
    {"26", "  Reason: S4E security end segment missing for S4S security start segment"},
    {"27", "  Reason: S4S security start missing for S4E security end segment"},
    {"I5", "  Reason: Implementation one or mor segments in error"},
    {"I6", "  Reason: Implementation convention not supported"},
};

// The text of a code, compared exactly; "" for a code the table does not know.
std::string TextOf(const CodeTexts& texts, const std::string& code) {
  // An unknown code gives "" and no exception, so the caller's line is still written. For an IK3
  // or IK4 the code then goes unmentioned, while an IK5 with code 99 still reads "Error: 99",
  // because that branch writes the code itself.
  const auto found = texts.find(code);
  return found == texts.end() ? std::string() : found->second;
}

}  // namespace

// Handles the segments one at a time: the lambda gets a segment's elements with its ID in e[0] and
// ignores the IDs it doesn't name. Status texts go through ack, while the IK3, CTX and IK4 details
// are added straight to reportText, so they appear in the order the segments are handled.
void TfrmPostTransmit::Convert999() {
  Acknowledgment ack(*reportText);
  // Shared by the CTX and IK4 branches; each splits its own first element into it before reading.
  std::vector<std::string> parts;
  ack.Convert("\t\t\t999 5010 Acknowledgment", [&](const std::vector<std::string>& e, const Separators& sep) {
    const std::string& id = e[0];
    if (id == "TA1") {
      // Only R counts as a rejection; with any other code FileStatus gets an empty text, and the
      // note code is not read.
      const bool rejected = Needed(e, 4) == "R";
      ack.FileStatus(e, rejected ? "File Status: REJECTED  Note Code: " + Needed(e, 5) : "");
    } else if (id == "IK3") {
      // Segment ID, position, loop and error code make one line. IK3*CLM*22*2300*8 becomes "
      // Segment: CLM  Pos: 22  Loop: 2300  Reason: Segment has data element errors". The added
      // pieces bring their own leading spaces.
      std::string text = " Segment: " + Needed(e, 1);
      if (Has(e, 2)) text += "  Pos: " + e[2];
      if (Has(e, 3)) text += "  Loop: " + e[3];
      if (Has(e, 4)) text += TextOf(kSegmentErrors, e[4]);
      reportText->Add(text);
    } else if (id == "CTX") {
      // The first element may be a composite: CLM01:A77 gives " Claim Identifier: A77", and CLM01
      // without a second part leaves the identifier empty. Any other context is shown whole, its
      // component separators included.
      SplitByChar(Needed(e, 1), sep.component, parts);
      if (parts[0] == "CLM01")
        reportText->Add(" Claim Identifier: " + (parts.size() > 1 ? parts[1] : std::string()));
      else
        reportText->Add("Context: " + e[1]);
      // One label for each of the elements 2 to 6, found at i - 2; the loop's upper bound and this
      // list must change together.
      static const char* const kContextParts[] = {" Segment: ", " Position in Tran Set: ", " Loop: ",
                                                  " Element: ", " Reference: "};
      std::string where;
      // Ends at the first element that Has does not find, so later ones are left out as well. With
      // CLM and 43 in elements 2 and 3 the line is " Segment: CLM Position in Tran Set: 43".
      for (std::size_t i = 2; i <= 6 && Has(e, i); ++i) where += kContextParts[i - 2] + e[i];
      // Added even when empty: a CTX with nothing after its first element leaves a blank line
      // here.
      reportText->Add(where);
    } else if (id == "IK4") {
      // The position is a composite of element, component and repetition, of which the last two
      // may be missing: 5:3 gives " Pos: 5 Sub-Pos: 3".
      SplitByChar(Needed(e, 1), sep.component, parts);
      std::string text = " Pos: " + parts[0];
      if (parts.size() > 1) text += " Sub-Pos: " + parts[1];
      if (parts.size() > 2) text += " Repeat: " + parts[2];
      // The error code is element 3; element 2, the data element's reference number, is not shown.
      if (Has(e, 3)) text += TextOf(kElementErrors, e[3]);
      reportText->Add(text);
      if (Has(e, 4)) reportText->Add("   Bad Data: " + e[4]);
    } else if (id == "IK5") {
      // The set's first error with its text, on a line of its own below the status.
      ack.BatchStatus(e, Has(e, 2) ? "Error: " + e[2] + TextOf(kSetErrors, e[2]) : "");
    }
  });
}

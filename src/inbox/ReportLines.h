#pragma once
// What the converters of the report view share: reading a segment's elements from an untrusted
// file (an element a line needs throws when the segment is too short, never reads past it), the
// date texts of the X12 envelopes, the colour signal of acknowledgments, and the report lines
// that the 997 and 999 acknowledgments have in common.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/TextLines.h"

namespace reportlines {

// count characters of s from pos (from 0), fewer where s ends.
std::string Mid(const std::string& s, std::size_t pos, std::size_t count);

// The element of a segment that its report line needs; throws std::runtime_error when the
// segment is shorter.
const std::string& Needed(const std::vector<std::string>& segment, std::size_t index);

// An element that is shown only when the segment has it.
inline bool Has(const std::vector<std::string>& segment, std::size_t index) { return index < segment.size(); }

// The lines the view holds, one per line; the view is left as it was.
std::vector<std::string> LinesOf(const ui::TextLines& view);

// The separators an ISA line gives: the element separator is its 4th character. The ISA has a
// fixed width: a line of exactly the segment ends with the component separator and the
// terminator; any other line lost its terminator (none: the last element of a segment runs to the
// end of its line) and ends with the component separator.
struct Separators {
  char element = 0, component = 0, terminator = 0;
};
Separators IsaSeparators(const std::string& line);

// An interchange's date and time (ISA09 YYMMDD, ISA10 HHMM) as "MM-DD-YY : HH:MM".
// Throws when the ISA is too short for them.
std::string InterchangeDate(const std::vector<std::string>& isa);

// An interchange's date and time (ISA09 YYMMDD, ISA10 HHMM) as "MM-DD-YY : HH:MM".
std::string InterchangeDate(const std::string& yymmdd, const std::string& hhmm);
// A CCYYMMDD date as "MM-DD-CCYY".
std::string MonthDayYear(const std::string& ccyymmdd);

// A rejection ("R") turns the whole report red; a partial acceptance (any code but "A" and
// "R") turns it blue, unless something was already rejected.
void SignalAcceptance(ui::TextLines& view, const std::string& code);

// The walk of a 997 or 999 acknowledgment: what it keeps between segments and the segments
// whose report lines both acknowledgments show alike.
class Acknowledgment {
 public:
  explicit Acknowledgment(ui::TextLines& view) : view_(view) {}

  // The segment handler of one kind of acknowledgment, for the segments Common does not show.
  using Segment = std::function<void(const std::vector<std::string>& e, const Separators& sep)>;
  // Turns the lines the view holds into the report: an empty line, the title at each ISA, the
  // common lines, and every other segment handed to other. Lines before the first ISA mean
  // nothing, and so does white space after a terminator (SegmentOfLine). Throws when a segment
  // lacks an element its line needs; the lines written stay.
  void Convert(const std::string& title, const Segment& other);
  // Adds the lines of a GS, AK1, AK2, AK3, AK4 or AK9 and returns true; false for any other
  // segment. Throws when the segment lacks an element its line needs.
  bool Common(const std::vector<std::string>& e);
  // A TA1: the file's status, rejectedText for TA104 "R"; signals the colour.
  void FileStatus(const std::vector<std::string>& e, const std::string& rejectedText);
  // An AK5 or IK5: the set's status, the line of its first error (errorLine, when not empty)
  // and its further errors (elements 3 to 6); signals the colour.
  void BatchStatus(const std::vector<std::string>& e, const std::string& errorLine);

 private:
  ui::TextLines& view_;
  std::string reportDate_, sender_, receiver_;
};

}  // namespace reportlines
